// Zapdir: deletes the plain files of the directory that a path names, then
// removes the directories of that path upward, the deepest first.
//
// Usage: Zapdir path   (the last component of path is a file name, ignored)
#include "arguments.h"
#include "directory_walk.h"
#include "dosfs.h"
#include "exit_status.h"
#include "file_search.h"
#include "message.h"
#include "path_limits.h"
#include "path.h"

#include <stdint.h>
#include <string.h>

namespace {

// A directory that another program keeps filling cannot hold the run longer.
constexpr int16_t most_passes = 32;

// Three pieces: the program, its exit statuses, the requests that are no
// path. The text holds no conversion.
void show_usage()
{
    print_message("Usage:  Zapdir path\n"
                  "               Remove all files in the indicated directory,\n"
                  "               and remove all directories on the path.\n"
                  "\n"
                  "    Note:      Any filename specified in 'path' is ignored:\n"
                  "               removes ALL files in the given directory.\n"
                  "\n"
                  "Exit status:   0: no file or directory specified.\n"
                  "               1: files deleted but no directory specified.\n"
                  "               2: files deleted but no directories removed.\n"
                  "               3: files and at least one directory removed.\n"
                  "               4: failed to delete all files in directory.\n"
                  "               6: error in supplied path.\n"
                  "\n"
                  "Switches (/?) and options (-h, --version) touch no file; dir -x is ./-x/\n",
                  "");
}

// Each file is deleted as soon as it is found, so no list of names is kept.
// A pass that deleted something is followed by a fresh search, as where
// entries are renumbered while others go (the emulator's host folders) one
// pass skips some. A listing that cannot be read may hide files that stay,
// so it fails as a deletion does.
bool files_cleared(const char* pattern)
{
    dosfs::SearchRecord record;
    char name[name_capacity];
    bool deleted = true;
    for (int16_t pass = 0; deleted && pass < most_passes; ++pass) {
        deleted = false;
        for (int16_t found =
                 first_file_name(pattern, dosfs::plain_files, record, name_capacity, name);
             found != 0; found = next_file_name(pattern, record, name_capacity, name)) {
            if (found < 0 || !dosfs::delete_file(name, record)) {
                print_message(file_not_deleted_text, found < 0 ? pattern : name);
                return false;
            }
            deleted = true;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Request asked = request(argc, argv);
    if (asked == version_asked) {
        print_message("Zapdir " PROJECT_VERSION "\n", "");
        return usage_shown;
    }
    if (asked == usage_asked) {
        show_usage();
        return usage_shown;
    }
    const char* path = argv[1];
    if (const char* refusal = argument_refusal(argc, argv))
        refuse_path(refusal, path);
    char pattern[pattern_size];
    strcpy(pattern, path);
    dosfs::merge_separators(pattern);
    if (const char* refusal = name_refusal(pattern))
        refuse_path(refusal, pattern);

    int16_t p = directory_part_length(pattern);
    char* wildcard = pattern + p;
    wildcard[0] = '*';
    wildcard[1] = '.';
    wildcard[2] = '*';
    wildcard[3] = '\0';
    if (!files_cleared(pattern))
        return file_not_deleted;
    return remove_directories(pattern, p);
}
