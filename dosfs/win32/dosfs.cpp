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
#include "exact_path.h"
#include "utf8.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stddef.h>
#include <string.h>
#include <wchar.h>

// The host's root under Wine, which its "\\?\unix\" paths reach, as a host
// path. A test build names a scratch host folder instead, so that the rule
// can be tried without touching the machine's own root.
#ifndef DOSFS_HOST_ROOT
#define DOSFS_HOST_ROOT "\\"
#endif

namespace dosfs {
namespace {

constexpr const wchar_t* host_root = L"\\\\?\\unix" DOSFS_HOST_ROOT;

// Every path buffer here holds the longest path Windows has, each one a
// local of the service that uses it.
using HostPath = wchar_t[longest_host_path];

// Windows' wchar_t is the codec's char16_t in all but name.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

bool to_wide(const char* text, HostPath& out)
{
    return utf8_to_utf16(text, reinterpret_cast<char16_t*>(out), longest_host_path);
}

bool to_utf8(const wchar_t* text, char* out, size_t size)
{
    return utf16_to_utf8(reinterpret_cast<const char16_t*>(text), out, size);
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
    static_assert(sizeof record.wide_name == sizeof entry.cFileName);
    while (found) {
        if (wanted(entry, record.attributes) &&
            to_utf8(entry.cFileName, record.name, sizeof record.name)) {
            record.found_attributes = entry.dwFileAttributes;
            wcscpy(record.wide_name, entry.cFileName);
            return Search::found;
        }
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

// Whether the last call failed because its path names nothing that could be
// a directory: none there, a file in the place of one, a character that no
// name holds, or more characters than any path. Any other failure leaves the
// question open.
bool names_no_directory()
{
    DWORD error = GetLastError();
    return not_there() || error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME ||
           error == ERROR_FILENAME_EXCED_RANGE;
}

// Writes to device the "\\?\" path of path and returns the length of its
// root (which ends in '\'), or 0 when it has none. Only the start of path is
// resolved by Win32's rules; the rest is taken as typed. On failure the last
// error says why: a path past the longest one the system takes fails as the
// system would.
size_t device_path(const wchar_t* path, HostPath& device)
{
    HostPath start;
    if (!resolution_start(path, start)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    // Wine answers junk for another drive's current directory when given
    // room for 32,768 characters.
    HostPath resolved;
    DWORD length = GetFullPathNameW(start, longest_host_path - 1, resolved, nullptr);
    if (length == 0)
        return 0;
    size_t root = length < longest_host_path - 1
                      ? exact_path(resolved, path + start_length(path), device)
                      : 0;
    if (root == 0)
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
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

// What a search may take from a directory.
enum class Listing : signed char { unknown = -1, nothing = 0, entries = 1 };

// What the listed directory may give beside one of the system's own folders:
// nothing when it is that folder, its entries when it is not, and no listing
// when the folder's identity cannot be read, unless it is a folder that a
// system may lack and it is not there.
Listing listing_beside(const BY_HANDLE_FILE_INFORMATION& listed, const wchar_t* folder,
                       bool may_be_absent)
{
    BY_HANDLE_FILE_INFORMATION own;
    if (!identify(folder, own, true))
        return may_be_absent && names_no_directory() ? Listing::entries : Listing::unknown;
    return same_file(listed, own) ? Listing::nothing : Listing::entries;
}

// The Windows directory, the system directory, SysWOW64 with the 32-bit
// system, the root of the drive that holds them and, under Wine, the host's
// root hold only the system's own files: their entries are never found. Each
// is known by identity, whatever spelling or link reaches it (Wine's Z:
// reaches drive C:'s folder too), and is looked up afresh on each search.
// The Windows directory is the system's shared one, not the private one that
// a Remote Desktop session host may give each user. A system without 32-bit
// programs has no SysWOW64 and says so; on Windows "\\?\unix\" opens nothing.
Listing system_folders_listing(const BY_HANDLE_FILE_INFORMATION& listed)
{
    HostPath windows;
    UINT length = GetSystemWindowsDirectoryW(windows, longest_host_path);
    int drive = length > 0 && length < longest_host_path ? drive_of(windows) : -1;
    HostPath system;
    length = GetSystemDirectoryW(system, longest_host_path);
    if (drive < 0 || length == 0 || length >= longest_host_path)
        return Listing::unknown;
    HostPath wow64;
    length = GetSystemWow64DirectoryW(wow64, longest_host_path);
    if (length >= longest_host_path ||
        (length == 0 && GetLastError() != ERROR_CALL_NOT_IMPLEMENTED))
        return Listing::unknown;
    wchar_t drive_root[] = L"\\\\?\\C:\\";
    drive_root[4] = static_cast<wchar_t>(L'A' + drive);
    struct Folder {
        const wchar_t* path;
        bool may_be_absent;
    };
    const Folder folders[] = {{windows, false},
                              {drive_root, false},
                              {system, false},
                              {length > 0 ? wow64 : nullptr, true},
                              {host_root, true}};
    for (const Folder& folder : folders) {
        Listing listing = folder.path == nullptr
                              ? Listing::entries
                              : listing_beside(listed, folder.path, folder.may_be_absent);
        if (listing != Listing::entries)
            return listing;
    }
    return Listing::entries;
}

// What a search for the device path's last component may take from its
// directory (the path's root ending at index root), which is kept in the
// record, ending in '\', for the deletions: nothing from a directory that is
// not there, or from one of the system's own folders; where either cannot be
// told, no listing, so that an unchecked folder is never cleared.
Listing directory_listing(const wchar_t* device, size_t root, SearchRecord& record)
{
    static_assert(sizeof record.directory == sizeof(HostPath));
    size_t end = last_separator(device, root);
    for (size_t i = 0; i <= end; ++i)
        record.directory[i] = device[i];
    // A directory below the root is opened by its name alone.
    record.directory[end < root ? end + 1 : end] = 0;
    BY_HANDLE_FILE_INFORMATION listed;
    bool known = identify(record.directory, listed, true);
    record.directory[end] = L'\\';
    record.directory[end + 1] = 0;
    record.directory_length = static_cast<int>(end + 1);
    if (!known)
        return names_no_directory() ? Listing::nothing : Listing::unknown;
    return system_folders_listing(listed);
}

// Whether the directory that device names is there after its removal was
// reported: on a read-only file system Wine reports success while the
// directory stays. One that still opens is still there; one that another
// program holds open answers access denied until that program is done, and
// then goes.
bool still_there(const wchar_t* device)
{
    HANDLE handle = CreateFileW(
        device, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return !not_there() && GetLastError() != ERROR_ACCESS_DENIED;
    CloseHandle(handle);
    return true;
}

// What device names exactly. A link to a directory (a reparse point) carries
// the directory attribute too, so it counts.
Entry exact_kind(const wchar_t* device)
{
    DWORD kind = GetFileAttributesW(device);
    if (kind == INVALID_FILE_ATTRIBUTES)
        return names_no_directory() ? Entry::none : Entry::unknown;
    return (kind & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Entry::directory : Entry::file;
}

} // namespace

// A current directory without a drive letter (UNC) has no drive: -1, which
// makes the default drive (0) what current_directory is then asked about.
int current_drive()
{
    HostPath directory;
    DWORD length = GetCurrentDirectoryW(longest_host_path, directory);
    return length == 0 || length >= longest_host_path ? -1 : drive_of(directory);
}

// Only the current drive is known here: drive 0 or its own number names it,
// and any other drive fails, as Telcwd never asks about one. The directory
// must begin with its drive's "X:\": a UNC directory has no drive to report,
// so it fails rather than invent one.
bool current_directory(int drive, char* answer)
{
    HostPath directory;
    DWORD length = GetCurrentDirectoryW(longest_host_path, directory);
    if (length == 0 || length >= longest_host_path)
        return false;
    int current = drive_of(directory);
    return current >= 0 && (drive == 0 || drive == current + 1) &&
           to_utf8(directory + 3, answer, directory_answer_size);
}

// The pattern's directory part names exactly the directory typed. A
// directory that does not exist, or that no name could give (a file in its
// place, a character no name holds), is an empty search; one that exists but
// cannot be listed, or whose identity cannot be told, is not.
Search find_first(const char* pattern, unsigned char attributes)
{
    SearchRecord& record = *transfer_area();
    record.handle = nullptr;
    record.attributes = attributes;
    record.directory_length = 0;
    HostPath wide;
    HostPath device;
    if (!to_wide(pattern, wide))
        return Search::none;
    size_t root = device_path(wide, device);
    if (root == 0)
        return Search::none;
    Listing listing = directory_listing(device, root, record);
    if (listing != Listing::entries)
        return listing == Listing::nothing ? Search::none : Search::unreadable;
    WIN32_FIND_DATAW entry;
    HANDLE handle = FindFirstFileExW(device, FindExInfoBasic, &entry, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (handle == INVALID_HANDLE_VALUE)
        return names_no_directory() ? Search::none : Search::unreadable;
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

// The found entry is deleted in the directory that its search resolved, by
// the name the system gave, with one call: the path is not resolved again,
// and read-only is known from the search, as on DOS. A junction swapped into
// the typed path since the search still sends the deletion elsewhere, as
// Windows has no deletion relative to an open directory short of NT's own
// calls. A symbolic link is deleted as a link, as DeleteFileW does on
// Windows. A file that is gone before its turn (another program deleted it)
// is as good as deleted. Where Wine reports a deletion that did not happen
// (a read-only file system), the next pass finds the same file first.
bool delete_file(const char*, SearchRecord& found)
{
    if (found.directory_length == 0 ||
        (found.found_attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return false;
    size_t end = static_cast<size_t>(found.directory_length);
    if (end + wcslen(found.wide_name) >= longest_host_path)
        return false;
    wcscpy(found.directory + end, found.wide_name);
    bool deleted = DeleteFileW(found.directory) != 0 || not_there();
    found.directory[end] = 0;
    return deleted;
}

// A link to a directory (a reparse point) is not a directory to remove, and
// neither a drive's root nor the current directory is ever removed, as DOS
// refuses them (Wine would remove the host folder behind either). A
// directory that cannot be told apart from the current one is kept too.
bool remove_directory(const char* path)
{
    HostPath wide;
    HostPath device;
    if (!to_wide(path, wide))
        return false;
    size_t root = device_path(wide, device);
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
    if (!identify(device, target) || !identify(L".", current) || same_file(current, target))
        return false;
    return RemoveDirectoryW(device) != 0 && !still_there(device);
}

// A directory's name counts as typed and as Win32 reads it, a trailing dot
// or blank dropped: every other Windows tool takes "OBJ." and "OBJ " for
// OBJ, so a directory named either way is named. A name that is dots and
// blanks alone Win32 reads as its directory part, which is what is cleared
// anyway. Text that is not UTF-8, or longer than any path, names nothing; a
// path whose start cannot be resolved leaves the question open.
Entry entry_kind(const char* path)
{
    HostPath wide;
    HostPath device;
    if (!to_wide(path, wide))
        return Entry::none;
    size_t root = device_path(wide, device);
    if (root == 0)
        return names_no_directory() ? Entry::none : Entry::unknown;
    Entry exact = exact_kind(device);
    size_t kept = read_by_win32(device, root);
    if (exact == Entry::directory || device[kept] == 0)
        return exact;
    device[kept] = 0;
    Entry read = exact_kind(device);
    if (read == Entry::directory)
        return read;
    if (read == Entry::unknown || exact == Entry::unknown)
        return Entry::unknown;
    return read == Entry::file ? read : exact;
}

// UTF-16 units, as Windows counts a name; text that is not UTF-8 names
// nothing here and is counted in bytes, which are never fewer.
int path_length(const char* path)
{
    HostPath wide;
    if (!to_wide(path, wide))
        return static_cast<int>(strlen(path));
    return static_cast<int>(wcslen(wide));
}

// A double quote left in an argument is a quoting slip, never part of a name,
// and a colon that is no drive's names a stream or, on NTFS, a directory
// itself: Wine answers "not found" for OBJ::$INDEX_ALLOCATION, which would
// clear OBJ's parent.
bool valid_path(const char* path)
{
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '"')
            return false;
    }
    return colons_are_drives(path);
}

// Windows hands over the whole command line, however long.
bool command_line_cut()
{
    return false;
}

} // namespace dosfs
