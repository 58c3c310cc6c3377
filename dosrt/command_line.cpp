#include "command_line.h"

namespace command_line {
namespace {

constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void split(const char* tail, int length, char* program, Arguments& arguments)
{
    if (length > tail_max)
        length = tail_max;
    int count = 0;
    arguments.vector[count++] = program;
    char* out = arguments.text;
    int i = 0;
    for (;;) {
        while (i < length && is_blank(tail[i]))
            ++i;
        if (i == length)
            break;
        arguments.vector[count++] = out;
        bool quoted = false;
        while (i < length && (quoted || !is_blank(tail[i]))) {
            int backslashes = 0;
            while (i < length && tail[i] == '\\') {
                ++backslashes;
                ++i;
            }
            bool at_quote = i < length && tail[i] == '"';
            for (int kept = at_quote ? backslashes / 2 : backslashes; kept > 0; --kept)
                *out++ = '\\';
            if (at_quote) {
                if (backslashes % 2 == 1)
                    *out++ = '"';
                else
                    quoted = !quoted;
                ++i;
            } else if (i < length && (quoted || !is_blank(tail[i]))) {
                *out++ = tail[i++];
            }
        }
        *out++ = '\0';
    }
    arguments.vector[count] = nullptr;
    arguments.count = count;
}

} // namespace command_line
