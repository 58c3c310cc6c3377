#include "command_line.h"

#include "path_text.h"

#include <stdint.h>

namespace command_line {
namespace {

constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Between arguments, inside one, or inside one within double quotes: quotes
// open only inside an argument, so one small state holds both facts.
enum Place : unsigned char { between, inside, quoted };

} // namespace

// One pass, one character at a time. A backslash is copied as it comes, as
// only a double quote after a run changes what the run means; the text then
// gives back the backslashes that do not count. The byte after a lead byte
// belongs to its double-byte character, and is neither a backslash of a run
// nor a blank or a quote.
void split(const char* tail, unsigned char length, char* program, Arguments& arguments)
{
    const char* end = tail + (length < tail_max ? length : tail_max);
    char* out = arguments.text;
    char** next = arguments.vector;
    *next++ = program;
    Place place = between;
    int8_t run = 0;
    for (const char* in = tail; in != end; ++in) {
        char c = *in;
        if (run < 0) {
            run = 0;
        } else {
            if (place != quoted && is_blank(c)) {
                if (place == inside)
                    *out++ = '\0';
                place = between;
                continue;
            }
            if (place == between) {
                *next++ = out;
                place = inside;
                run = 0;
            }
            if (c == '"') {
                out -= (run + 1) / 2;
                if (run % 2 == 0) {
                    place = place == quoted ? inside : quoted;
                    run = 0;
                    continue;
                }
            }
            run = c == '\\' ? run + 1 : dosfs::is_lead_byte(c) ? -1 : 0;
        }
        *out++ = c;
    }
    if (place != between)
        *out++ = '\0';
    *next = nullptr;
    arguments.count = static_cast<int>(next - arguments.vector);
}

} // namespace command_line
