// Standard output: a buffer written to handle 1 when full and at the end.
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

struct FILE {
    uint16_t used;
    char buffer[128];
};

namespace {

FILE standard_output;

constexpr uint16_t standard_output_handle = 1;

// 40h: AH = 40h, BX = handle, CX = count, DS:DX = bytes. Returns carry set
// on failure, else AX = bytes written.
bool dos_write(uint16_t handle, const char* bytes, uint16_t count)
{
    bool failed;
    uint16_t written;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "=a"(written)
                 : "a"(0x4000), "b"(handle), "c"(count), "d"(bytes)
                 : "memory");
    return !failed && written == count;
}

void put_byte(char c)
{
    if (standard_output.used == sizeof standard_output.buffer)
        fflush(stdout);
    standard_output.buffer[standard_output.used++] = c;
}

// Text mode: a line feed reaches the console or file as CR LF.
void put_character(char c)
{
    if (c == '\n')
        put_byte('\r');
    put_byte(c);
}

} // namespace

FILE* const stdout = &standard_output;

int printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int written = 0;
    for (const char* f = format; *f != '\0'; ++f) {
        if (f[0] == '%' && f[1] == 's') {
            for (const char* text = va_arg(arguments, const char*); *text != '\0'; ++text) {
                put_character(*text);
                ++written;
            }
            ++f;
        } else {
            put_character(*f);
            ++written;
        }
    }
    va_end(arguments);
    return written;
}

int fflush(FILE* stream)
{
    bool complete = dos_write(standard_output_handle, stream->buffer, stream->used);
    stream->used = 0;
    return complete ? 0 : -1;
}
