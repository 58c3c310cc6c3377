// Showargs: prints each argument that the DOS start-up code gives main, one
// a line between brackets, so that the emulator run of the command-tail table
// sees the whole argument vector.
#include <stdio.h>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        printf("[%s]\n", argv[i]);
    if (argv[argc] != nullptr)
        printf("argv[argc] is not a null pointer\n");
    return 0;
}
