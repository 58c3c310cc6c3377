// Layout of the file services on a POSIX host, where drive Z: is the root.
#pragma once

#include <dirent.h>
#include <limits.h>

namespace dosfs {

// Host names are used whole, so a search may return up to NAME_MAX bytes.
inline constexpr int name_max = 255;

// Room for the longest current directory the host reports (PATH_MAX).
inline constexpr int directory_answer_size = 4096;

// A search keeps its open directory, whether that is the root, and the host
// form of the pattern's directory part; the found name points into the
// directory stream's own entry.
struct SearchRecord {
    DIR* directory;
    const char* name;
    unsigned char attributes;
    bool in_root;
    char directory_part[PATH_MAX];
};

using TransferArea = SearchRecord*;

} // namespace dosfs
