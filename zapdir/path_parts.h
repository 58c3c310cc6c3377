// How Zapdir cuts a DOS path: into its directory part, and, walking leftward,
// into the directories that the path names.
#pragma once

#include <stdint.h>

constexpr bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

constexpr bool is_drive_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Characters up to and including the last separator. Without one, a drive
// designator ("A:name") is the directory part, so that every name built from
// it stays on the drive the user named.
constexpr int16_t directory_part_length(const char* path)
{
    const char* part_end = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (is_separator(*c))
            part_end = c + 1;
    }
    if (part_end == path && is_drive_letter(path[0]) && path[1] == ':')
        part_end = path + 2;
    return static_cast<int16_t>(part_end - path);
}

// The separator at or left of c that closes the next directory to remove, or
// 0 when none is left; index 0 is never examined, as it closes no directory.
constexpr int16_t closing_separator(const char* path, int16_t c)
{
    for (; c > 0; --c) {
        if (is_separator(path[c]))
            return c;
    }
    return 0;
}
