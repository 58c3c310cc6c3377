/*
 * Writes a format to standard output byte by byte, substituting a name.
 */
#include "display.h"

#include <stdio.h>

void print_message(const char* format, const char* name)
{
    for (char c; (c = *format++) != '\0';) {
        if (c != '%' || *format != 's') {
            putchar(c);
            continue;
        }
        ++format;
        // Without the cast, bytes above 127 could be negative and print as '?'.
        while ((c = *name++) != '\0')
            putchar(static_cast<unsigned char>(c) < ' ' || c == 0x7f ? '?' : c);
    }
}
