// How the DOS services read a path's text, without DOS: the code page's
// double-byte characters, and the root that a directory part names by its
// text alone.
//
// Plain C++ without an int 21h call, so that it builds and is tested on any
// host; the one call it needs, 6300h for the lead bytes, is made by the
// start-up code, which marks what DOS answers in the table here.
#pragma once

#include <stdint.h>

// A double-byte code page (Japanese DOS's 932) writes a character as a lead
// byte and the byte after it, and that byte may be 5Ch, the code of '\':
// 表 is 95 5C. The start-up code of a program that takes arguments marks
// here each byte of the ranges that 6300h answers, before the command line
// is split; a DOS without the call or without double-byte characters leaves
// none. One flag a byte, so that any number of ranges fits; entry 0 is never
// marked, as a 0 ends the ranges.
extern "C" bool lead_bytes[256];

namespace dosfs {

// Whether c is a lead byte.
bool is_lead_byte(char c);

// Whether the directory part of path, its first p characters, names a
// drive's root by its text: an optional drive, a leading separator, then
// nothing but dots and separators, as "." and ".." never leave a root. DOS
// 2.0 answers the probe of a damaged root with "." and ".." entries, so
// where the text tells, no answer of DOS is asked.
bool names_root(const char* path, int16_t p);

} // namespace dosfs
