/*
 * Each direction makes one pass, building a whole code point before it writes the units or bytes.
 * Room for the closing NUL is checked at every character, and a failed call may leave out partly
 * written and unterminated.
 */
#include "utf8.h"

namespace dosfs {

bool utf8_to_utf16(const char* text, char16_t* out, size_t size)
{
    constexpr unsigned char lead_bits[] = {0x7f, 0x1f, 0x0f, 0x07};
    constexpr unsigned int smallest[] = {0, 0x80, 0x800, 0x10000};
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    size_t n = 0;
    while (*s != 0) {
        unsigned int c = *s++;
        // 0xc0 and 0xc1 could only start overlong forms, so they fail along with stray
        // continuation bytes, 0x80 to 0xbf.
        int more = c < 0x80 ? 0 : c < 0xc2 ? -1 : c < 0xe0 ? 1 : c < 0xf0 ? 2 : c < 0xf5 ? 3 : -1;
        if (more < 0)
            return false;
        c &= lead_bits[more];
        for (int i = 0; i < more; ++i) {
            // The closing NUL fails this test too, so a cut-off sequence never reads past the
            // text.
            if ((*s & 0xc0) != 0x80)
                return false;
            c = c << 6 | (*s++ & 0x3f);
        }
        if (c < smallest[more] || c > 0x10ffff || n + 1 + (c >= 0x10000) >= size)
            return false;
        if (c >= 0x10000) {
            // U+1F600 gives 0xd83d here, then 0xde00.
            out[n++] = static_cast<char16_t>(0xd800 + ((c - 0x10000) >> 10));
            c = 0xdc00 + (c & 0x3ff);
        }
        out[n++] = static_cast<char16_t>(c);
    }
    out[n] = 0;
    return true;
}

bool utf16_to_utf8(const char16_t* text, char* out, size_t size)
{
    constexpr unsigned char lead[] = {0x00, 0xc0, 0xe0, 0xf0};
    size_t n = 0;
    for (size_t i = 0; text[i] != 0; ++i) {
        unsigned int c = text[i];
        // text[i + 1] is at worst the NUL, which leaves a final high surrogate unpaired.
        if (c >= 0xd800 && c < 0xdc00 && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00);
        int more = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        if (n + more + 1 >= size)
            return false;
        out[n++] = static_cast<char>(lead[more] | c >> (6 * more));
        for (int k = more - 1; k >= 0; --k)
            out[n++] = static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3f));
    }
    out[n] = 0;
    return true;
}

} // namespace dosfs
