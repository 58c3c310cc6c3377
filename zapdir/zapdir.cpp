// Zapdir: deletes the plain files of the directory that a path names, then
// removes the directories of that path upward, the deepest first.
//
// Usage: Zapdir path   (the last component of path is a file name, ignored)
#include "directory_walk.h"
#include "dosfs.h"
#include "exit_status.h"
#include "file_search.h"
#include "message.h"
#include "path_parts.h"

#include <stdint.h>
#include <string.h>

namespace {

constexpr int16_t longest_path = 127;
constexpr int16_t pattern_size = 132;
constexpr int16_t name_capacity = pattern_size + dosfs::name_max;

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
                  "Switches (/?) and options (-h, --version) touch no file; name -x as ./-x\n",
                  "");
}

enum Request : unsigned char { path_given, usage_asked, version_asked };

// Whether text is word, made of lower-case letters, '-' and '/', in any case.
// Setting bit 5 makes a capital letter small and leaves the rest of word's
// characters as they are; the NUL it turns into a blank, which no word holds.
bool same_word(const char* text, const char* word)
{
    while ((*text | 0x20) == *word) {
        ++text;
        ++word;
    }
    return *text == '\0' && *word == '\0';
}

// A switch ('/' and one character, or /HELP) and an option (anything after
// '-') are habits from other programs, never paths: taken as paths, "/Y"
// would clear the root directory and "-rf" the current one.
Request request(const char* argument)
{
    char kind = argument[0];
    if (kind == '/' && argument[1] != '\0' && argument[2] == '\0')
        return usage_asked;
    bool named = same_word(argument, kind == '-' ? "--version" : "/help");
    if (kind == '-')
        return named ? version_asked : usage_asked;
    return named ? usage_asked : path_given;
}

// Whether the last component names a directory, the way every other tool
// reads a directory's name: taken for a file name, it would clear the parent,
// whose files nobody named. "." and ".." count by their text, as DOS finds
// neither at a root; a wildcard names no one entry.
bool names_directory(const char* path)
{
    const char* last = path + directory_part_length(path);
    if (last[0] == '.' && (last[1] == '\0' || (last[1] == '.' && last[2] == '\0')))
        return true;
    for (const char* c = last; *c != '\0'; ++c) {
        if (*c == '*' || *c == '?')
            return false;
    }
    return *last != '\0' && dosfs::is_directory(path);
}

} // namespace

int main(int argc, char** argv)
{
    Request asked = argc < 2 ? usage_asked : request(argv[1]);
    if (asked == version_asked) {
        print_message("Zapdir " PROJECT_VERSION "\n", "");
        return usage_shown;
    }
    if (asked == usage_asked) {
        show_usage();
        return usage_shown;
    }
    // Only the last argument can have lost its end, and only the first counts.
    const char* argument = argv[1];
    if (strlen(argument) > longest_path || (argc == 2 && dosfs::command_line_cut()))
        refuse_path(path_too_long, argument);
    if (argument[0] == '\0' || !dosfs::valid_path(argument))
        refuse_path(path_not_valid, argument);
    if (names_directory(argument))
        refuse_path(path_names_directory, argument);

    char pattern[pattern_size];
    strcpy(pattern, argument);
    int16_t p = directory_part_length(pattern);
    char* wildcard = pattern + p;
    wildcard[0] = '*';
    wildcard[1] = '.';
    wildcard[2] = '*';
    wildcard[3] = '\0';

    // Each file is deleted as soon as it is found, so no list of names is
    // kept. A pass that deleted something is followed by a fresh search, as
    // where entries are renumbered while others go (the emulator's host
    // folders) one pass skips some. A listing that cannot be read may hide
    // files that stay, so it fails as a deletion does.
    dosfs::SearchRecord record;
    char name[name_capacity];
    bool deleted = true;
    for (int16_t pass = 0; deleted && pass < most_passes; ++pass) {
        deleted = false;
        for (int16_t found =
                 first_file_name(pattern, dosfs::plain_files, record, name_capacity, name);
             found != 0; found = next_file_name(pattern, record, name_capacity, name)) {
            if (found < 0 || !dosfs::delete_file(name, &record)) {
                print_message(file_not_deleted_text, found < 0 ? pattern : name);
                return file_not_deleted;
            }
            deleted = true;
        }
    }

    return remove_directories(pattern, p);
}
