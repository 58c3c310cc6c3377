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

// As in C: the rest of the count, past the end of source, is filled with NULs.
char* strncpy(char* destination, const char* source, size_t count)
{
    size_t i = 0;
    for (; i < count && source[i] != '\0'; ++i)
        destination[i] = source[i];
    for (; i < count; ++i)
        destination[i] = '\0';
    return destination;
}
