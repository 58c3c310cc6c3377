/*
 * Both functions run to the NUL; strcpy copies it too, needing strlen(source) + 1 bytes.
 */
#include <string.h>

size_t strlen(const char* s)
{
    size_t length = 0;
    while (s[length] != '\0')
        ++length;
    return length;
}

char* strcpy(char* destination, const char* source)
{
    char* out = destination;
    while ((*out++ = *source++) != '\0') {
    }
    return destination;
}
