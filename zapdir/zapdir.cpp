// Zapdir: deletes the plain files of the directory that a path names, then
// removes the directories of that path upward, the deepest first.
//
// Usage: Zapdir path   (the last component of path is a file name, ignored)
#include "dosfs.h"
#include "exit_status.h"
#include "file_search.h"
#include "path_parts.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr int16_t longest_path = 127;
constexpr int16_t pattern_size = 132;
constexpr int16_t name_capacity = pattern_size + dosfs::name_max;

// Three pieces: the program, its exit statuses, the help request. The text
// holds no conversion, so it is its own format.
void show_usage()
{
    printf("Usage:  Zapdir path\n"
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
           "Zapdir /? (or -?, -h, --help) shows this text and touches no file.\n");
}

constexpr char lower_case(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "/?" is how DOS users ask any program for help; taken as a path it would
// clear the root directory.
bool is_help_request(const char* argument)
{
    // End to end in one string, each ended by its NUL: no table of pointers.
    static constexpr char requests[] = "/?\0-?\0-h\0--help";
    for (const char* request = requests; request != requests + sizeof requests;) {
        const char* a = argument;
        while (lower_case(*a) == *request) {
            if (*request == '\0')
                return true;
            ++a;
            ++request;
        }
        while (*request++ != '\0') {
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || is_help_request(argv[1])) {
        show_usage();
        return usage_shown;
    }
    if (strlen(argv[1]) > longest_path)
        refuse_path(argv[1]);

    char pattern[pattern_size];
    strcpy(pattern, argv[1]);
    int16_t p = directory_part_length(pattern);
    char* wildcard = pattern + p;
    wildcard[0] = '*';
    wildcard[1] = '.';
    wildcard[2] = '*';
    wildcard[3] = '\0';

    // Each file is deleted as soon as it is found, so no list of names is kept.
    dosfs::SearchRecord record;
    char name[name_capacity];
    for (int16_t found = first_file_name(pattern, dosfs::plain_files, record, name_capacity, name);
         found; found = next_file_name(pattern, record, name_capacity, name)) {
        if (!dosfs::delete_file(name)) {
            printf("Failed to delete file '%s'\n", name);
            return file_not_deleted;
        }
    }

    // Only the first failed removal is reported: later ones end a climb that
    // already removed something.
    ExitStatus status = no_directory_named;
    for (int16_t c = p - 1; (c = closing_separator(pattern, c)) > 0;) {
        pattern[c] = '\0';
        if (!dosfs::remove_directory(pattern)) {
            if (status == no_directory_named) {
                printf("Failed to remove directory '%s'\n", pattern);
                status = no_directory_removed;
            }
            break;
        }
        status = directories_removed;
    }
    return status;
}
