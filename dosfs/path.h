// How every part of the system reads a path's text: its separators, a drive
// designator, and where its directory part ends. Each rule is a template over
// the character type, so that the bytes the programs hold and the UTF-16
// units of the Win32 services are read alike. A path is shorter than 32,768
// characters on every system, so an int16_t holds any index into one.
#pragma once

#include <stdint.h>

template <typename Char> constexpr bool is_separator(Char c)
{
    return c == '\\' || c == '/';
}

template <typename Char> constexpr bool is_drive_letter(Char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Characters up to and including the last separator. Without one, a drive
// designator ("A:name") is the directory part, so that every name built from
// it stays on the drive the user named.
template <typename Char> constexpr int16_t directory_part_length(const Char* path)
{
    const Char* part_end = path;
    for (const Char* c = path; *c != 0; ++c) {
        if (is_separator(*c))
            part_end = c + 1;
    }
    if (part_end == path && is_drive_letter(path[0]) && path[1] == ':')
        part_end = path + 2;
    return static_cast<int16_t>(part_end - path);
}
