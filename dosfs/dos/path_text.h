// How the DOS services read a path's text, without DOS: the code page's
// double-byte characters, and the root that a directory part names by its
// text alone.
//
// Plain C++ without an int 21h call, so that it builds and is tested on any
// host; the one call it needs, 6300h for the lead bytes, is made by
// load_lead_bytes with the other calls, which marks what DOS answers here.
#pragma once

#include <stdint.h>

namespace dosfs {

// A double-byte code page (Japanese DOS's 932) writes a character as a lead
// byte and the byte after it, and that byte may be 5Ch, the code of '\':
// 表 is 95 5C. Whether c is a lead byte; none is until some are marked.
bool is_lead_byte(char c);

// Marks the bytes first to last as lead bytes, one range of DOS's answer.
void mark_lead_bytes(unsigned char first, unsigned char last);

// Asks DOS for its lead bytes (6300h) and marks each range it answers; a DOS
// without the call or without double-byte characters leaves none. Defined
// with the int 21h calls.
void load_lead_bytes();

// Whether the directory part of path, its first p characters, names a
// drive's root by its text: an optional drive, a leading separator, then
// components that end where they began ("." stays, ".." climbs, and never
// above the root). DOS 2.0 answers the probe of a damaged root with "." and
// ".." entries, so where the text tells, no answer of DOS is asked.
bool names_root(const char* path, int16_t p);

} // namespace dosfs
