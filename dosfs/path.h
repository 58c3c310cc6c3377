// How every part of the system reads a path's text: its characters, its
// separators, a drive designator, and where its directory part ends. Each
// rule is a template over the character type, so that the bytes the programs
// hold and the UTF-16 units of the Win32 services are read alike. A path is
// shorter than 32,768 characters on every system, so an int16_t holds any
// index into one.
#pragma once

#include "dosfs_platform.h"

#include <stdint.h>

// The character after the one at c, which is not the NUL. A platform whose
// code page has double-byte characters steps over both bytes of one
// (dosfs::after_character); UTF-8 and UTF-16 never hold a separator's code
// inside a character, so elsewhere each unit is read as one.
template <typename Char> constexpr const Char* next_character(const Char* c)
{
    if constexpr (sizeof(Char) == 1)
        return dosfs::after_character(c);
    else
        return c + 1;
}

template <typename Char> constexpr bool is_separator(Char c)
{
    return c == '\\' || c == '/';
}

template <typename Char> constexpr bool is_drive_letter(Char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Characters up to and including the last separator, found by reading the
// path forward, as the byte before a separator may end a double-byte
// character. Without one, a drive designator ("A:name") is the directory
// part, so that every name built from it stays on the drive the user named.
// The length comes back as an int, which a caller that adds it to a pointer
// uses as it is, where an int16_t would first be widened (on DOS, at each
// call); it fits an int16_t all the same.
template <typename Char> constexpr int directory_part_length(const Char* path)
{
    const Char* part_end = path;
    for (const Char* c = path; *c != 0; c = next_character(c)) {
        if (is_separator(*c))
            part_end = c + 1;
    }
    if (part_end == path && is_drive_letter(path[0]) && path[1] == ':')
        part_end = path + 2;
    return static_cast<int>(part_end - path);
}
