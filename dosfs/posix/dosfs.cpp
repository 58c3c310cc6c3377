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
// are treated like system files.
bool wanted_kind(const SearchRecord& record, const dirent& entry, unsigned char attributes)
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
    if (type == DT_REG || type == DT_LNK)
        return true;
    if (type == DT_DIR)
        return (attributes & directories) != 0;
    return (attributes & system_entries) != 0;
}

// A name holding a backslash is never returned: in a DOS path it would name
// another file.
bool find_entry(SearchRecord& record)
{
    unsigned char attributes = record.attributes;
    if (record.directory == nullptr)
        return false;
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
        return true;
    }
    closedir(record.directory);
    record.directory = nullptr;
    return false;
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

bool find_first(const char* pattern, unsigned char attributes)
{
    SearchRecord& record = *current_area;
    record.directory = nullptr;
    char host[PATH_MAX];
    if (!host_path(pattern, host))
        return false;
    char* wildcard = strrchr(host, '/');
    const char* directory = host;
    if (wildcard == nullptr) {
        wildcard = host;
        directory = ".";
    } else if (wildcard == host) {
        ++wildcard;
        directory = "/";
    } else {
        *wildcard++ = '\0';
    }
    if (strlen(wildcard) > static_cast<size_t>(name_max))
        return false;
    strcpy(record.wildcard, wildcard);
    record.attributes = attributes;
    record.directory = opendir(directory);
    return find_entry(record);
}

bool find_next()
{
    return find_entry(*current_area);
}

const char* found_name(const SearchRecord& record)
{
    return record.name;
}

// Root may write anything, so read-only is the file's own mode, not access(2).
bool delete_file(const char* name)
{
    char host[PATH_MAX];
    struct stat status;
    if (!host_path(name, host) || lstat(host, &status) != 0 || S_ISDIR(status.st_mode))
        return false;
    if (S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return unlink(host) == 0;
}

bool remove_directory(const char* path)
{
    char host[PATH_MAX];
    return host_path(path, host) && rmdir(host) == 0;
}

} // namespace dosfs
