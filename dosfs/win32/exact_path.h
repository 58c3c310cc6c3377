// How the Windows file services read a typed path, without the system: where
// it begins, which colons it may hold, and the exact "\\?\" path made of the
// start as Win32 resolved it and every component after it as typed.
//
// Plain C++ without <windows.h>, so that it builds and is tested on any host;
// the one Win32 call it needs, GetFullPathNameW for the start, is made by the
// caller, which passes the answer in.
#pragma once

#include "path.h"

#include <stddef.h>

namespace dosfs {

// The longest path Windows has, in UTF-16 units with its NUL.
inline constexpr size_t longest_host_path = 32768;

// A buffer of wide characters and the number it holds, so that no function
// writes into one whose room is only implied.
struct WideBuffer {
    wchar_t* text;
    size_t size;

    template <size_t N> constexpr WideBuffer(wchar_t (&buffer)[N]) : text(buffer), size(N)
    {
    }
};

// Whether every colon of path is a drive designator's: at index 1, or at
// index 5 after "\\?\" or "\\.\". Any other names a stream of a file
// ("a.txt:s", "OBJ::$DATA") or, on NTFS, the directory itself
// ("OBJ::$INDEX_ALLOCATION"), never a plain name. The prefix is ASCII, so
// UTF-8 and UTF-16 agree on the index.
template <class Char> constexpr bool colons_are_drives(const Char* path)
{
    bool device = is_separator(path[0]) && is_separator(path[1]) &&
                  (path[2] == '?' || path[2] == '.') && is_separator(path[3]);
    size_t drive = device ? 5 : 1;
    for (size_t i = 0; path[i] != 0; ++i) {
        if (path[i] == ':' && i != drive)
            return false;
    }
    return true;
}

// The drive of a path that begins "X:\", 0 meaning A, or -1 for any other
// form (a UNC path, a device path).
int drive_of(const wchar_t* path);

// How much of a typed path says where it begins: a share ("\\server\share"),
// a device path's prefix and volume ("\\?\C:", "\\.\C:",
// "\\?\UNC\server\share"), a drive's root ("C:\"), a drive's current
// directory ("C:"), the current drive's root ("\"), or nothing, for the
// current directory.
size_t start_length(const wchar_t* path);

// Writes to start what Win32 is to resolve for the start of path: the start
// as typed, "." where it names a current directory, and ending in a
// separator. Fails when start has no room for it.
bool resolution_start(const wchar_t* path, WideBuffer start);

// Writes to device the "\\?\" path made of resolved, Win32's full path of
// the start, and rest, what was typed after the start, and returns the
// length of its root (which ends in '\'), or 0 when device has no room for
// it. Each component of rest is taken as typed, "." and ".." by their text
// and never above the root, as Win32 would drop a trailing blank or dot from
// a component and so name another directory than the one typed ("D \" and
// "D.\" both become "D"). A "\\.\" path becomes a "\\?\" one, since Win32
// reads the rest of a "\\.\" path by the same rules.
size_t exact_path(const wchar_t* resolved, const wchar_t* rest, WideBuffer device);

// The index of the separator before the last component of a device path
// whose root ends at index root, or root less one (its '\') when the path is
// the root itself.
size_t last_separator(const wchar_t* device, size_t root);

// The length of the device path as Win32 reads it: its last component's
// trailing dots and blanks dropped, unless they are all it holds.
size_t read_by_win32(const wchar_t* device, size_t root);

} // namespace dosfs
