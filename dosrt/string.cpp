/*
 * Finds a string's length by scanning for its NUL.
 */
#include <string.h>

size_t strlen(const char* s)
{
    size_t length = 0;
    // An empty string gives 0.
    while (s[length] != '\0')
        ++length;
    return length;
}
