// Layout of the file services on a POSIX host, where drive Z: is the root.
#pragma once

#include <dirent.h>
#include <string.h>

namespace dosfs {

// Host names are used whole, so a search may return up to NAME_MAX bytes.
inline constexpr int name_max = 255;

// Room for the longest current directory the host reports (PATH_MAX).
inline constexpr int directory_answer_size = 4096;

// The limit on a path counts its bytes. Host names may hold blanks, which a
// shell splits an unquoted path at.
inline constexpr int bytes_per_unit = 1;
inline constexpr bool names_hold_blanks = true;

// The character of a path after the one at c: UTF-8 never holds a
// separator's code inside a character, so each byte is read as one.
constexpr const char* after_character(const char* c)
{
    return c + 1;
}

// The system reads a doubled separator as one, so the path is copied
// as typed; here, where the caller's buffer is in sight, so that the C
// library checks its size.
inline void merge_separators(char* to, const char* from)
{
    strcpy(to, from);
}

// A search keeps its open directory, relative to which its entries are
// deleted, and whether that is the root; the found name points into the
// directory stream's own entry.
struct SearchRecord {
    DIR* directory;
    const char* name;
    unsigned char attributes;
    bool in_root;
};

using TransferArea = SearchRecord*;

} // namespace dosfs
