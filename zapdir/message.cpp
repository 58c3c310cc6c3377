#include "message.h"

#include "exit_status.h"

#include <stdio.h>
#include <stdlib.h>

void print_message(const char* format, const char* name)
{
    for (; *format != '\0'; ++format) {
        if (format[0] == '%' && format[1] == 's') {
            for (const char* c = name; *c != '\0'; ++c) {
                unsigned char byte = static_cast<unsigned char>(*c);
                putchar(byte < ' ' || byte == 0x7f ? '?' : byte);
            }
            ++format;
        } else {
            putchar(*format);
        }
    }
}

void refuse_path(const char* path, const char* why)
{
    print_message("Zapdir: supplied path '%s' is ", path);
    print_message(why, "");
    exit(path_refused);
}
