// The Wine tests' console helper: prints the output code page of the console
// it runs at, as GetConsoleOutputCP reads it, so that a test sees whether a
// program left the console as it found it.
//
// Usage: codepage
// prints "code page N" and ends with status 0, or status 1 where there is no
// console.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>

int main()
{
    UINT code_page = GetConsoleOutputCP();
    if (code_page == 0)
        return 1;
    printf("code page %u\n", code_page);
    return 0;
}
