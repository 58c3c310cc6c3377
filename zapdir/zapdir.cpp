// Zapdir: deletes the plain files of the directory that a path names, then
// removes the directories of that path upward, the deepest first.
//
// Usage: Zapdir path   (the last component of path is a file name, ignored)
#include "arguments.h"
#include "clearing.h"
#include "directory_walk.h"
#include "dosfs.h"
#include "exit_status.h"
#include "message.h"
#include "path.h"
#include "path_limits.h"

#include <stdint.h>

namespace {

// Three pieces: the program, its exit statuses, the requests that are no
// path. The text holds no conversion.
constexpr char usage_text[] =
    "Usage:  Zapdir path\n"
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
    "Switches (/?) and options (-h, --version) touch no file; dir -x is ./-x/\n";

} // namespace

int main(int argc, char** argv)
{
    Request asked = request(argc, argv);
    if (asked != path_given) {
        print_message(asked == version_asked ? "Zapdir " ZAPDIR_VERSION "\n" : usage_text, "");
        return usage_shown;
    }
    const char* path = argv[1];
    if (const char* refusal = argument_refusal(argc, argv))
        refuse_path(refusal, path);
    char pattern[pattern_size];
    dosfs::merge_separators(pattern, path);
    if (const char* refusal = name_refusal(pattern))
        refuse_path(refusal, pattern);

    int16_t p = directory_part_length(pattern);
    char* wildcard = pattern + p;
    wildcard[0] = '*';
    wildcard[1] = '.';
    wildcard[2] = '*';
    wildcard[3] = '\0';
    if (!clear_files(pattern))
        return file_not_deleted;
    return remove_directories(pattern, p);
}
