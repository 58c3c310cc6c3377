// The file services on Windows, on the wide-character Win32 API.
//
// Programs hand over and get back UTF-8. The executables carry a manifest
// that makes UTF-8 the process's ANSI code page (Windows 10 1903 and later),
// so the C runtime builds argv in UTF-8 as well. Every name is converted here,
// both ways, by one pair of functions, so a found name always converts back
// to the entry that was found; UTF-16 that is not well formed (a lone
// surrogate, which NTFS allows) travels as its own three bytes, as in WTF-8.
//
// Where a path the user typed begins keeps its Win32 meaning: a drive letter,
// '\' or '/', the current directory of each drive, a UNC share. Every
// component after that, and a found file's name, is appended verbatim to a
// "\\?\" path, ".." and "." taken by their text, since Win32's own rules
// would strip a trailing dot or blank (and so name another directory or
// file), take NUL or CON.TXT for a device, and stop at MAX_PATH.
#include "dosfs.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stddef.h>
#include <string.h>
#include <wchar.h>

namespace dosfs {
namespace {

// The longest path Windows has, in UTF-16 units with its NUL.
constexpr DWORD longest_path = 32768;

// One service runs at a time, so they share these buffers.
wchar_t wide[longest_path];
wchar_t directory[longest_path];
wchar_t start[longest_path];
wchar_t resolved[longest_path];
wchar_t device[longest_path];

// Decodes UTF-8, and the three-byte form of a lone surrogate; fails on
// anything malformed and on a result without room in size units.
bool to_wide(const char* text, wchar_t* out, size_t size)
{
    constexpr unsigned char lead_bits[] = {0x7f, 0x1f, 0x0f, 0x07};
    constexpr unsigned int smallest[] = {0, 0x80, 0x800, 0x10000};
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    size_t n = 0;
    while (*s != 0) {
        unsigned int c = *s++;
        int more = c < 0x80 ? 0 : c < 0xc2 ? -1 : c < 0xe0 ? 1 : c < 0xf0 ? 2 : c < 0xf5 ? 3 : -1;
        if (more < 0)
            return false;
        c &= lead_bits[more];
        for (int i = 0; i < more; ++i) {
            if ((*s & 0xc0) != 0x80)
                return false;
            c = c << 6 | (*s++ & 0x3f);
        }
        if (c < smallest[more] || c > 0x10ffff || n + 1 + (c >= 0x10000) >= size)
            return false;
        if (c >= 0x10000) {
            out[n++] = static_cast<wchar_t>(0xd800 + ((c - 0x10000) >> 10));
            c = 0xdc00 + (c & 0x3ff);
        }
        out[n++] = static_cast<wchar_t>(c);
    }
    out[n] = 0;
    return true;
}

// Encodes UTF-16 as UTF-8, a lone surrogate as its own three bytes; fails on
// a result without room in size bytes.
bool to_utf8(const wchar_t* text, char* out, size_t size)
{
    constexpr unsigned char lead[] = {0x00, 0xc0, 0xe0, 0xf0};
    size_t n = 0;
    for (size_t i = 0; text[i] != 0; ++i) {
        unsigned int c = text[i];
        if (c >= 0xd800 && c < 0xdc00 && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00);
        int more = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        if (n + more + 1 >= size)
            return false;
        out[n++] = static_cast<char>(lead[more] | c >> (6 * more));
        for (int k = more - 1; k >= 0; --k)
            out[n++] = static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3f));
    }
    out[n] = 0;
    return true;
}

bool is_separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// The drive of a path that begins "X:\", 0 meaning A, or -1 for any other
// form (a UNC path, a device path).
int drive_of(const wchar_t* path)
{
    wchar_t letter = path[0] >= L'a' && path[0] <= L'z' ? path[0] - L'a' + L'A' : path[0];
    if (letter < L'A' || letter > L'Z' || path[1] != L':' || path[2] != L'\\')
        return -1;
    return letter - L'A';
}

// A name holding a separator is never returned (Wine shows host names that
// hold a backslash): in a path it would name another file.
bool wanted(const WIN32_FIND_DATAW& entry, unsigned char attributes)
{
    const wchar_t* name = entry.cFileName;
    if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
        return false;
    for (const wchar_t* c = name; *c != 0; ++c) {
        if (is_separator(*c))
            return false;
    }
    DWORD kind = entry.dwFileAttributes;
    return !((kind & FILE_ATTRIBUTE_HIDDEN) && !(attributes & hidden)) &&
           !((kind & FILE_ATTRIBUTE_SYSTEM) && !(attributes & system_files)) &&
           !((kind & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & directories));
}

// Goes on from entry, which a find call filled when found is true, to the
// first wanted entry; the search is closed when none is left. A find that
// fails before the end of the listing makes the search unreadable, so that
// the entries it did not reach are not taken for none.
Search take_entry(SearchRecord& record, WIN32_FIND_DATAW& entry, bool found)
{
    while (found) {
        if (wanted(entry, record.attributes) &&
            to_utf8(entry.cFileName, record.name, sizeof record.name))
            return Search::found;
        found = FindNextFileW(record.handle, &entry) != 0;
    }
    Search end = GetLastError() == ERROR_NO_MORE_FILES ? Search::none : Search::unreadable;
    FindClose(record.handle);
    record.handle = nullptr;
    return end;
}

// Whether the last call failed because its file, or a directory on its path,
// does not exist.
bool not_there()
{
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool append(size_t& n, const wchar_t* text, size_t count)
{
    if (n + count >= longest_path)
        return false;
    for (size_t i = 0; i < count; ++i)
        device[n++] = text[i];
    device[n] = 0;
    return true;
}

// The index just past the count-th component of path after start, each
// component's leading separators skipped.
size_t past_components(const wchar_t* path, size_t start, int count)
{
    size_t i = start;
    for (; count > 0; --count) {
        while (is_separator(path[i]))
            ++i;
        while (path[i] != 0 && !is_separator(path[i]))
            ++i;
    }
    return i;
}

bool is_unc_device(const wchar_t* path)
{
    return path[4] == L'U' && path[5] == L'N' && path[6] == L'C' && is_separator(path[7]);
}

// How much of a typed path says where it begins: a share ("\\server\share"),
// a device path's prefix and volume ("\\?\C:", "\\?\UNC\server\share"), a
// drive's root ("C:\"), a drive's current directory ("C:"), the current
// drive's root ("\"), or nothing, for the current directory.
size_t start_length(const wchar_t* path)
{
    if (is_separator(path[0]) && is_separator(path[1])) {
        if ((path[2] == L'?' || path[2] == L'.') && is_separator(path[3]))
            return past_components(path, 4, is_unc_device(path) ? 3 : 1);
        return past_components(path, 2, 2);
    }
    if (path[0] != 0 && path[1] == L':')
        return is_separator(path[2]) ? 3 : 2;
    return is_separator(path[0]) ? 1 : 0;
}

// Writes to device the "\\?\" path of path and returns the length of its
// root (which ends in '\'), or 0 when it has none. Only the start of path is
// resolved by Win32's rules; each component after it is taken as typed, "."
// and ".." by their text and never above the root, as Win32 would drop a
// trailing blank or dot from a component and so name another directory than
// the one typed ("D \" and "D.\" both become "D").
size_t exact_path(const wchar_t* path)
{
    size_t typed = start_length(path);
    for (size_t i = 0; i < typed; ++i)
        start[i] = path[i];
    size_t s = typed;
    if (typed == 0 || (typed == 2 && path[1] == L':'))
        start[s++] = L'.';
    else if (!is_separator(start[s - 1]))
        start[s++] = L'\\';
    start[s] = 0;
    // Wine answers junk for another drive's current directory when given
    // room for 32,768 characters.
    DWORD length = GetFullPathNameW(start, longest_path - 1, resolved, nullptr);
    if (length == 0 || length >= longest_path - 1)
        return 0;
    const wchar_t* prefix = L"\\\\?\\";
    const wchar_t* rest = resolved;
    if (resolved[0] == L'\\' && resolved[1] == L'\\') {
        if ((resolved[2] == L'?' || resolved[2] == L'.') && resolved[3] == L'\\') {
            prefix = L"";
        } else {
            prefix = L"\\\\?\\UNC\\";
            rest = resolved + 2;
        }
    }
    size_t n = 0;
    if (!append(n, prefix, wcslen(prefix)) || !append(n, rest, wcslen(rest)))
        return 0;
    size_t root = past_components(device, 4, is_unc_device(device) ? 3 : 1);
    if (root == n && !append(n, L"\\", 1))
        return 0;
    ++root;
    while (n > root && device[n - 1] == L'\\')
        device[--n] = 0;
    for (const wchar_t* c = path + typed; *c != 0;) {
        while (is_separator(*c))
            ++c;
        size_t count = 0;
        while (c[count] != 0 && !is_separator(c[count]))
            ++count;
        if (count == 2 && c[0] == L'.' && c[1] == L'.') {
            while (n > root && device[n - 1] != L'\\')
                --n;
            if (n > root)
                --n;
            device[n] = 0;
        } else if (count > 1 || (count == 1 && c[0] != L'.')) {
            if ((device[n - 1] != L'\\' && !append(n, L"\\", 1)) || !append(n, c, count))
                return 0;
        }
        c += count;
    }
    return root;
}

// Names an existing file or directory by volume and file index, whatever
// path reached it: a link itself, or with follow what it leads to.
bool identify(const wchar_t* path, BY_HANDLE_FILE_INFORMATION& info, bool follow = false)
{
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE handle = CreateFileW(path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return known;
}

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// The root of the drive that holds the Windows directory, looked up once.
struct SystemRoot {
    bool looked;
    bool found;
    BY_HANDLE_FILE_INFORMATION info;
} system_root;

// Whether the directory of the device path's last component (the path's
// root ending at index root) is the root of the system's drive, which holds
// only the system's own files, as the host's root does: its entries are
// never found. It is known by identity, as the search follows a link to it,
// and Wine's Z: reaches drive C:'s folder too.
bool in_system_root(size_t root)
{
    if (!system_root.looked) {
        system_root.looked = true;
        UINT length = GetWindowsDirectoryW(start, longest_path);
        wchar_t drive_root[] = L"\\\\?\\C:\\";
        int drive = length > 0 && length < longest_path ? drive_of(start) : -1;
        drive_root[4] = static_cast<wchar_t>(L'A' + drive);
        system_root.found = drive >= 0 && identify(drive_root, system_root.info, true);
    }
    if (!system_root.found)
        return false;
    size_t end = wcslen(device);
    while (end > root && device[end - 1] != L'\\')
        --end;
    if (end > root)
        --end;
    wchar_t last = device[end];
    device[end] = 0;
    BY_HANDLE_FILE_INFORMATION listed;
    bool in_root = identify(device, listed, true) && same_file(listed, system_root.info);
    device[end] = last;
    return in_root;
}

// Whether the file or directory that device names is there after its
// deletion was reported: on a read-only file system Wine reports success
// while the entry stays. One that still opens is still there; one that
// another program holds open answers access denied until that program is
// done, and then goes.
bool still_there()
{
    HANDLE handle = CreateFileW(
        device, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return !not_there() && GetLastError() != ERROR_ACCESS_DENIED;
    CloseHandle(handle);
    return true;
}

} // namespace

// A current directory without a drive letter (UNC) has no drive: -1, which
// makes the default drive (0) what current_directory is then asked about.
int current_drive()
{
    DWORD length = GetCurrentDirectoryW(longest_path, directory);
    return length == 0 || length >= longest_path ? -1 : drive_of(directory);
}

// Only the current drive is known here: drive 0 or its own number names it,
// and any other drive fails, as Telcwd never asks about one. The directory
// must begin with its drive's "X:\": a UNC directory has no drive to report,
// so it fails rather than invent one. NTFS names may hold control characters,
// which DOS names never do; each is answered as '?', as Zapdir's messages
// show them, so that the answer prints as one line.
bool current_directory(int drive, char* answer)
{
    DWORD length = GetCurrentDirectoryW(longest_path, directory);
    if (length == 0 || length >= longest_path)
        return false;
    int current = drive_of(directory);
    if (current < 0 || (drive != 0 && drive != current + 1) ||
        !to_utf8(directory + 3, answer, directory_answer_size))
        return false;
    for (char* c = answer; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f)
            *c = '?';
    }
    return true;
}

// The pattern's directory part names exactly the directory typed.
Search find_first(const char* pattern, unsigned char attributes)
{
    SearchRecord& record = *transfer_area();
    record.handle = nullptr;
    record.attributes = attributes;
    record.deletion_confirmed = false;
    if (!to_wide(pattern, wide, longest_path))
        return Search::none;
    size_t root = exact_path(wide);
    if (root == 0 || in_system_root(root))
        return Search::none;
    WIN32_FIND_DATAW entry;
    HANDLE handle = FindFirstFileExW(device, FindExInfoBasic, &entry, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // A directory that does not exist, or that no name could give (a file in
    // its place, a character no name holds), is an empty search; one that
    // exists but cannot be listed is not.
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return not_there() || error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME
                   ? Search::none
                   : Search::unreadable;
    }
    record.handle = handle;
    return take_entry(record, entry, true);
}

Search find_next()
{
    SearchRecord& record = *transfer_area();
    if (record.handle == nullptr)
        return Search::none;
    WIN32_FIND_DATAW entry;
    return take_entry(record, entry, FindNextFileW(record.handle, &entry) != 0);
}

const char* found_name(const SearchRecord& record)
{
    return record.name;
}

// The name is taken exactly, its directory part as typed and its last
// component the found name. A symbolic link is deleted as a link, as
// DeleteFileW does on Windows. A file that is gone before its turn (another
// program deleted it) is as good as deleted. A reported deletion is looked at
// again once a search, as Wine answers the look for a name that is gone by
// reading the whole directory: looking after every file would make clearing
// a large directory take time that grows with its square, and the lie it
// tells (a read-only file system) is the same for every file of a directory.
bool delete_file(const char* name, SearchRecord& found)
{
    if (!to_wide(name, wide, longest_path) || exact_path(wide) == 0)
        return false;
    DWORD kind = GetFileAttributesW(device);
    if (kind == INVALID_FILE_ATTRIBUTES)
        return not_there();
    if ((kind & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return false;
    if (!DeleteFileW(device))
        return not_there();
    if (found.deletion_confirmed)
        return true;
    found.deletion_confirmed = !still_there();
    return found.deletion_confirmed;
}

// A link to a directory (a reparse point) is not a directory to remove, and
// neither a drive's root nor the current directory is ever removed, as DOS
// refuses them (Wine would remove the host folder behind either).
bool remove_directory(const char* path)
{
    if (!to_wide(path, wide, longest_path))
        return false;
    size_t root = exact_path(wide);
    if (root == 0 || device[root] == 0)
        return false;
    // The attributes come from the path, not from a handle: Wine opens the
    // target of a link even when asked for the link itself.
    DWORD kind = GetFileAttributesW(device);
    if (kind == INVALID_FILE_ATTRIBUTES ||
        (kind & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            FILE_ATTRIBUTE_DIRECTORY)
        return false;
    BY_HANDLE_FILE_INFORMATION target;
    BY_HANDLE_FILE_INFORMATION current;
    if (!identify(device, target))
        return false;
    if (identify(L".", current) && same_file(current, target))
        return false;
    return RemoveDirectoryW(device) != 0 && !still_there();
}

// A link to a directory (a reparse point) carries the directory attribute
// too, so it counts. What find_first reads as no directory is nothing here
// too; any other failure leaves the question open.
Entry entry_kind(const char* path)
{
    if (!to_wide(path, wide, longest_path) || exact_path(wide) == 0)
        return Entry::none;
    DWORD kind = GetFileAttributesW(device);
    if (kind == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return not_there() || error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME
                   ? Entry::none
                   : Entry::unknown;
    }
    return (kind & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Entry::directory : Entry::file;
}

// UTF-16 units, as Windows counts a name; text that is not UTF-8 names
// nothing here and is counted in bytes, which are never fewer.
int path_length(const char* path)
{
    if (!to_wide(path, wide, longest_path))
        return static_cast<int>(strlen(path));
    return static_cast<int>(wcslen(wide));
}

// Every Win32 path takes a doubled separator as one.
void merge_separators(char*)
{
}

// A double quote left in an argument is a quoting slip, never part of a name.
bool valid_path(const char* path)
{
    for (; *path != '\0'; ++path) {
        if (*path == '"')
            return false;
    }
    return true;
}

// Windows hands over the whole command line, however long.
bool command_line_cut()
{
    return false;
}

} // namespace dosfs
