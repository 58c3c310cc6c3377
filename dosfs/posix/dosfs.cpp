// The file services on a POSIX host.
//
// The host's root is drive Z:; any other drive letter names a drive that does
// not exist, so every service fails on it. Backslashes become slashes before
// the system sees a path. A directory listing stands in for the DOS search:
// plain files are regular files and symbolic links, and a name that begins
// with a dot is hidden. The only wildcard is "*.*", which names every entry:
// the programs never search for anything else, and a search for any other
// last component finds nothing rather than too much.
#include "dosfs.h"
#include "path.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// The directory whose entries are the system's own. A test build names a
// scratch directory instead, so that the rule can be tried without a chroot.
#ifndef DOSFS_SYSTEM_ROOT
#define DOSFS_SYSTEM_ROOT "/"
#endif

namespace dosfs {
namespace {

// Turns a DOS path into a host path; fails on a drive other than Z:.
bool host_path(const char* path, char (&host)[PATH_MAX])
{
    if (is_drive_letter(path[0]) && path[1] == ':') {
        if (path[0] != 'Z' && path[0] != 'z')
            return false;
        path += 2;
    }
    size_t length = strlen(path);
    if (length >= sizeof host)
        return false;
    for (size_t i = 0; i <= length; ++i)
        host[i] = path[i] == '\\' ? '/' : path[i];
    return true;
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Root : signed char { unknown = -1, no = 0, yes = 1 };

// Whether directory is the root, however the path reached it: the links that
// a merged /usr puts there (/bin, /lib) are plain files to a listing, and
// deleting them would leave a system that no longer starts. The root is the
// directory that is its own "..", found by climbing from directory itself
// with relative look-ups alone, as qemu-user's -L prefix answers the
// absolute "/" with another directory; a bind mount of the root has a parent,
// but the device and inode of the top of that climb. A directory that is not
// the top is also compared with "/" (in a test build, the scratch directory
// that stands for it). A climb or a comparison that fails (an ancestor that
// may not be searched, a failing disk) leaves the question open.
Root system_root(DIR* directory)
{
    int listed_fd = dirfd(directory);
    struct stat listed;
    if (fstat(listed_fd, &listed) != 0)
        return Root::unknown;
    struct stat here = listed;
    int here_fd = listed_fd;
    Root answer = Root::unknown;
    for (;;) {
        struct stat parent;
        if (fstatat(here_fd, "..", &parent, 0) != 0)
            break;
        if (same_file(here, parent)) {
            struct stat root;
            answer = same_file(listed, here)               ? Root::yes
                     : stat(DOSFS_SYSTEM_ROOT, &root) != 0 ? Root::unknown
                     : same_file(listed, root)             ? Root::yes
                                                           : Root::no;
            break;
        }
        int parent_fd = openat(here_fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (here_fd != listed_fd)
            close(here_fd);
        here_fd = parent_fd;
        if (here_fd < 0 || fstat(here_fd, &here) != 0)
            break;
    }
    if (here_fd >= 0 && here_fd != listed_fd)
        close(here_fd);
    return answer;
}

// Kinds that DOS has no plain-file counterpart for (FIFOs, sockets, devices)
// are treated like system files, and so is every entry of the root.
bool wanted_kind(const SearchRecord& record, const dirent& entry)
{
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat status;
        if (fstatat(dirfd(record.directory), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        type = S_ISREG(status.st_mode)   ? DT_REG
               : S_ISLNK(status.st_mode) ? DT_LNK
               : S_ISDIR(status.st_mode) ? DT_DIR
                                         : DT_FIFO;
    }
    if (type == DT_DIR)
        return (record.attributes & directories) != 0;
    if ((type == DT_REG || type == DT_LNK) && !record.in_root)
        return true;
    return (record.attributes & system_files) != 0;
}

// A name holding a backslash is never returned: in a DOS path it would name
// another file. A read error ends the search as unreadable, so that the
// entries it did not reach are not taken for none.
Search find_entry(SearchRecord& record)
{
    unsigned char attributes = record.attributes;
    if (record.directory == nullptr)
        return Search::none;
    // Only errno tells the end of a listing from a failed read.
    for (errno = 0; const dirent* entry = readdir(record.directory); errno = 0) {
        const char* name = entry->d_name;
        if (name[0] == '.' &&
            ((attributes & hidden) == 0 || strcmp(name, ".") == 0 || strcmp(name, "..") == 0))
            continue;
        if (strchr(name, '\\') != nullptr || !wanted_kind(record, *entry))
            continue;
        record.name = name;
        return Search::found;
    }
    Search end = errno == 0 ? Search::none : Search::unreadable;
    closedir(record.directory);
    record.directory = nullptr;
    return end;
}

} // namespace

int current_drive()
{
    return 'Z' - 'A';
}

// The answer is the host's, moved over its leading slash, with the slashes
// that a DOS path writes as backslashes.
bool current_directory(int drive, char* answer)
{
    if (drive != 'Z' - 'A' + 1 || getcwd(answer, directory_answer_size) == nullptr ||
        answer[0] != '/')
        return false;
    size_t i = 0;
    for (; answer[i + 1] != '\0'; ++i)
        answer[i] = answer[i + 1] == '/' ? '\\' : answer[i + 1];
    answer[i] = '\0';
    return true;
}

// A directory that does not exist is an empty search; one that exists but
// cannot be listed, or that cannot be told from the root, is not: its files
// stay, and the run fails as for a listing that cannot be read.
Search find_first(const char* pattern, unsigned char attributes)
{
    SearchRecord& record = *transfer_area();
    record.directory = nullptr;
    char host[PATH_MAX];
    if (!host_path(pattern, host))
        return Search::none;
    char* wildcard = strrchr(host, '/');
    wildcard = wildcard == nullptr ? host : wildcard + 1;
    if (strcmp(wildcard, "*.*") != 0)
        return Search::none;
    // The directory part keeps its closing slash, which opendir accepts.
    *wildcard = '\0';
    record.attributes = attributes;
    record.directory = opendir(wildcard == host ? "." : host);
    if (record.directory == nullptr)
        return errno == ENOENT || errno == ENOTDIR ? Search::none : Search::unreadable;
    Root root = system_root(record.directory);
    if (root == Root::unknown) {
        closedir(record.directory);
        record.directory = nullptr;
        return Search::unreadable;
    }
    record.in_root = root == Root::yes;
    return find_entry(record);
}

Search find_next()
{
    return find_entry(*transfer_area());
}

const char* found_name(const SearchRecord& record)
{
    return record.name;
}

// The entry is looked at again when its turn comes, since another program
// may have put another kind in its place since the search: only a regular
// file or a symbolic link is deleted, never a FIFO, socket, device or
// directory. Root may write anything, so read-only is the file's own mode,
// not access(2); a link has no mode of its own. A file that is gone before
// its turn (another program deleted it) is as good as deleted.
bool delete_file(const char*, SearchRecord& found)
{
    if (found.directory == nullptr)
        return false;
    int directory = dirfd(found.directory);
    const char* entry = found.name;
    struct stat status;
    if (fstatat(directory, entry, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    bool writable_file =
        S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    if (!writable_file && !S_ISLNK(status.st_mode))
        return false;
    return unlinkat(directory, entry, 0) == 0 || errno == ENOENT;
}

// The current directory is never removed, as DOS and Windows refuse it: a
// shell left in a removed directory can no longer name where it is. The
// current directory is looked at by itself, not as ".", whose look-up needs
// the search permission that it may have lost (a "chmod -R 644" over a
// tree), nor as /proc/self/cwd, which a chroot may lack. A directory that
// cannot be compared with it is kept.
bool remove_directory(const char* path)
{
    char host[PATH_MAX];
    if (!host_path(path, host))
        return false;
    struct stat target;
    struct stat current;
    if (stat(host, &target) != 0 || fstatat(AT_FDCWD, "", &current, AT_EMPTY_PATH) != 0 ||
        same_file(target, current))
        return false;
    return rmdir(host) == 0;
}

// The system resolves the whole path, so a link to a directory is one. Only
// a missing entry, or a file where a directory should be on the way, is
// nothing: any other failure leaves the question open.
Entry entry_kind(const char* path)
{
    char host[PATH_MAX];
    struct stat status;
    if (!host_path(path, host))
        return Entry::none;
    if (stat(host, &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Entry::none : Entry::unknown;
    return S_ISDIR(status.st_mode) ? Entry::directory : Entry::file;
}

int path_length(const char* path)
{
    return static_cast<int>(strlen(path));
}

// A POSIX name may hold any byte but the slash.
bool valid_path(const char*)
{
    return true;
}

// The system hands over every argument whole.
bool command_line_cut()
{
    return false;
}

} // namespace dosfs
