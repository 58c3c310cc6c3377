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
    const char* in = tail;
    const char* end = tail + (length < tail_max ? length : tail_max);
    char* out = arguments.text;
    char** next = arguments.vector;
    *next++ = program;
    for (;;) {
        while (in != end && is_blank(*in))
            ++in;
        if (in == end)
            break;
        *next++ = out;
        bool quoted = false;
        while (in != end && (quoted || !is_blank(*in))) {
            char c = *in++;
            if (c == '"') {
                quoted = !quoted;
            } else if (c != '\\') {
                *out++ = c;
            } else {
                int run = 1;
                for (; in != end && *in == '\\'; ++in)
                    ++run;
                bool at_quote = in != end && *in == '"';
                for (int kept = at_quote ? run / 2 : run; kept > 0; --kept)
                    *out++ = '\\';
                if (at_quote && run % 2 == 1)
                    *out++ = *in++;
            }
        }
        *out++ = '\0';
    }
    *next = nullptr;
    arguments.count = static_cast<int>(next - arguments.vector);
}

} // namespace command_line
