// The UTF-8 codec of the Windows file services: names are UTF-8 for the
// programs and UTF-16 for the system. UTF-16 that is not well formed (a lone
// surrogate, which NTFS allows) travels as its own three bytes, as in WTF-8,
// so that every name the system gives converts back to the same name.
//
// Plain C++ with char16_t, so that it builds and is tested on any host.
#pragma once

#include <stddef.h>

namespace dosfs {

// Decodes UTF-8, and the three-byte form of a lone surrogate, into out,
// which holds size units; fails on anything malformed (an overlong form, a
// code point past U+10FFFF, a missing or stray continuation byte) and on a
// result without room for its NUL.
bool utf8_to_utf16(const char* text, char16_t* out, size_t size);

// Encodes UTF-16 as UTF-8 into out, which holds size bytes, a lone surrogate
// as its own three bytes; fails on a result without room for its NUL.
bool utf16_to_utf8(const char16_t* text, char* out, size_t size);

} // namespace dosfs
