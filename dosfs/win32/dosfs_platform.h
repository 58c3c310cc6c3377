// Layout of the file services on Windows, where every name is kept in UTF-8
// and reaches the system as UTF-16.
#pragma once

#include <string.h>

namespace dosfs {

// A found name is at most 259 UTF-16 units (MAX_PATH less its NUL), and a
// unit takes at most 3 bytes of UTF-8 (a surrogate pair takes 4 for 2 units).
inline constexpr int name_max = 3 * 259;

// The longest current directory Windows can report is 32,767 UTF-16 units.
inline constexpr int directory_answer_size = 3 * 32767 + 1;

// The limit on a path counts UTF-16 units, each of which takes at most 3
// bytes of UTF-8 (a surrogate pair, 2 units, takes 4). Names may hold blanks,
// which the command line's splitting cuts an unquoted path at.
inline constexpr int bytes_per_unit = 3;
inline constexpr bool names_hold_blanks = true;

// The character of a path after the one at c: UTF-8 never holds a
// separator's code inside a character, so each byte is read as one.
constexpr const char* after_character(const char* c)
{
    return c + 1;
}

// Every Win32 path takes a doubled separator as one, so the path is copied
// as typed; here, where the caller's buffer is in sight, so that the C
// library checks its size.
inline void merge_separators(char* to, const char* from)
{
    strcpy(to, from);
}

// A search keeps its find handle (nullptr once the search has ended), the
// attributes it was asked for, the directory it lists as the exact "\\?\"
// path it resolved (ending in '\') and the found entry: its name as the
// system gave it, in UTF-16, and as UTF-8, and its attributes. The handle is a
// HANDLE, kept as void* so that programs never see <windows.h>; the directory
// holds the longest path Windows has.
struct SearchRecord {
    void* handle;
    unsigned char attributes;
    unsigned long found_attributes;
    int directory_length;
    wchar_t directory[32768];
    wchar_t wide_name[260];
    char name[name_max + 1];
};

using TransferArea = SearchRecord*;

} // namespace dosfs
