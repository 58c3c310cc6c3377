// The file services on a POSIX host.
//
// The host's root is drive Z:; any other drive letter names a drive that does
// not exist, so every service fails on it. Backslashes become slashes before
// the system sees a path. A directory listing stands in for the DOS search:
// plain files are regular files and symbolic links, and a name that begins
// with a dot is hidden.
#include "dosfs.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dosfs {
namespace {

constexpr unsigned char hidden = 0x02;
constexpr unsigned char system_entries = 0x04;
constexpr unsigned char directories = 0x10;

// The default transfer area, as DOS gives each process one of its own.
SearchRecord default_area;
TransferArea current_area = &default_area;

// The search whose find call succeeded last: deleting the entry it found, by
// the full name built from it, then needs no second walk down the path.
const SearchRecord* last_found = nullptr;

// Turns a DOS path into a host path; fails on a drive other than Z:.
bool host_path(const char* path, char (&host)[PATH_MAX])
{
    if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
        path[1] == ':') {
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

// DOS's "*.*" and "*" name every entry, with a dot or without.
bool matches(const char* wildcard, const char* name)
{
    if (strcmp(wildcard, "*.*") == 0 || strcmp(wildcard, "*") == 0)
        return true;
    return fnmatch(wildcard, name, 0) == 0;
}

// Kinds that DOS has no plain-file counterpart for (FIFOs, sockets, devices)
// are treated like system files. The kind stays in the record for the
// deletion that usually follows.
bool wanted_kind(SearchRecord& record, const dirent& entry, unsigned char attributes)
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
    record.type = type;
    if (type == DT_REG || type == DT_LNK)
        return true;
    if (type == DT_DIR)
        return (attributes & directories) != 0;
    return (attributes & system_entries) != 0;
}

// A name holding a backslash is never returned: in a DOS path it would name
// another file.
Search find_entry(SearchRecord& record)
{
    unsigned char attributes = record.attributes;
    if (record.directory == nullptr)
        return Search::none;
    while (const dirent* entry = readdir(record.directory)) {
        const char* name = entry->d_name;
        if (name[0] == '.' &&
            ((attributes & hidden) == 0 || strcmp(name, ".") == 0 || strcmp(name, "..") == 0))
            continue;
        if (strchr(name, '\\') != nullptr || !matches(record.wildcard, name))
            continue;
        if (!wanted_kind(record, *entry, attributes))
            continue;
        record.name = name;
        last_found = &record;
        return Search::found;
    }
    closedir(record.directory);
    record.directory = nullptr;
    return Search::none;
}

// The search whose last found entry host names, if it is still open: host is
// exactly its directory part followed by that entry's name.
const SearchRecord* search_that_found(const char* host)
{
    const SearchRecord* found = last_found;
    if (found == nullptr || found->directory == nullptr)
        return nullptr;
    size_t part = strlen(found->directory_part);
    if (strncmp(host, found->directory_part, part) != 0 || strcmp(host + part, found->name) != 0)
        return nullptr;
    return found;
}

} // namespace

int current_drive()
{
    return 'Z' - 'A';
}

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

TransferArea transfer_area()
{
    return current_area;
}

void set_transfer_area(SearchRecord& record)
{
    current_area = &record;
}

void set_transfer_area(TransferArea saved)
{
    current_area = saved;
}

Search find_first(const char* pattern, unsigned char attributes)
{
    SearchRecord& record = *current_area;
    record.directory = nullptr;
    char host[PATH_MAX];
    if (!host_path(pattern, host))
        return Search::none;
    char* wildcard = strrchr(host, '/');
    wildcard = wildcard == nullptr ? host : wildcard + 1;
    if (strlen(wildcard) > static_cast<size_t>(name_max))
        return Search::none;
    strcpy(record.wildcard, wildcard);
    // The directory part keeps its closing slash, which opendir accepts, so
    // that it and a found name make the entry's full host path.
    size_t part = static_cast<size_t>(wildcard - host);
    memcpy(record.directory_part, host, part);
    record.directory_part[part] = '\0';
    record.attributes = attributes;
    record.directory = opendir(part == 0 ? "." : record.directory_part);
    return find_entry(record);
}

Search find_next()
{
    return find_entry(*current_area);
}

const char* found_name(const SearchRecord& record)
{
    return record.name;
}

// Root may write anything, so read-only is the file's own mode, not access(2).
// The entry a search has just found is deleted relative to its open
// directory; a symbolic link is never read-only, and unlinkat refuses a
// directory that has taken its place, so a link needs no look at its mode.
bool delete_file(const char* name)
{
    char host[PATH_MAX];
    if (!host_path(name, host))
        return false;
    int directory = AT_FDCWD;
    const char* entry = host;
    bool is_link = false;
    if (const SearchRecord* found = search_that_found(host)) {
        directory = dirfd(found->directory);
        entry = found->name;
        is_link = found->type == DT_LNK;
    }
    if (!is_link) {
        struct stat status;
        if (fstatat(directory, entry, &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(status.st_mode))
            return false;
        if (S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return false;
    }
    return unlinkat(directory, entry, 0) == 0;
}

bool remove_directory(const char* path)
{
    char host[PATH_MAX];
    return host_path(path, host) && rmdir(host) == 0;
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
