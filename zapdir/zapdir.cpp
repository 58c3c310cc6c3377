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

// The limit counts what dosfs::path_length counts; the pattern holds the
// longest such path in bytes, then the wildcard and its NUL, rounded up.
constexpr int16_t longest_path = 127;
constexpr int16_t pattern_size = dosfs::longest_path_bytes + 5;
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

// What the last component names, the way every other tool reads a
// directory's name: taken for a file name, a directory's name would clear the
// parent, whose files nobody named. "." and ".." count by their text, as DOS
// finds neither at a root; a wildcard names no one entry. A name that cannot
// be looked up may be a directory as well.
dosfs::Entry last_component(const char* path)
{
    const char* last = path + directory_part_length(path);
    if (last[0] == '.' && (last[1] == '\0' || (last[1] == '.' && last[2] == '\0')))
        return dosfs::Entry::directory;
    for (const char* c = last; *c != '\0'; ++c) {
        if (*c == '*' || *c == '?')
            return dosfs::Entry::none;
    }
    return *last == '\0' ? dosfs::Entry::none : dosfs::entry_kind(path);
}

// A shell splits an unquoted path at its blanks ("My Build/obj/"), and the
// first argument alone would name another directory, whose files nobody
// named. The arguments joined again tell it: they name an entry, or their
// directory part reaches past the first argument and names a directory. Any
// other further arguments are ignored, as a DEL habit's "/Y" after the path.
// Joined text longer than any path the system takes names nothing. Returns
// the message that refuses joined, or nullptr.
const char* split_path(int argc, char** argv, char (&joined)[dosfs::path_size])
{
    size_t n = 0;
    for (int i = 1; i < argc; ++i) {
        size_t length = strlen(argv[i]);
        if (n + (i > 1) + length >= sizeof joined)
            return nullptr;
        if (i > 1)
            joined[n++] = ' ';
        memcpy(joined + n, argv[i], length);
        n += length;
    }
    joined[n] = '\0';
    dosfs::Entry whole = dosfs::entry_kind(joined);
    size_t part = 0;
    for (size_t i = 0; i < n; ++i) {
        if (is_separator(joined[i]))
            part = i + 1;
    }
    dosfs::Entry directory = dosfs::Entry::none;
    if (whole == dosfs::Entry::none && part > strlen(argv[1])) {
        char kept = joined[part];
        joined[part] = '\0';
        directory = dosfs::entry_kind(joined);
        joined[part] = kept;
    }
    if (whole == dosfs::Entry::unknown || directory == dosfs::Entry::unknown)
        return path_not_checked;
    if (whole != dosfs::Entry::none || directory == dosfs::Entry::directory)
        return path_split;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    Request asked = argc < 2 ? usage_asked : request(argv[1]);
    if (asked == version_asked) {
        print_message("Zapdir " ZAPDIR_VERSION "\n", "");
        return usage_shown;
    }
    if (asked == usage_asked) {
        show_usage();
        return usage_shown;
    }
    // Only the last argument can have lost its end, and only the first counts.
    const char* argument = argv[1];
    if (dosfs::path_length(argument) > longest_path || (argc == 2 && dosfs::command_line_cut()))
        refuse_path(path_too_long, argument);
    if (argument[0] == '\0' || !dosfs::valid_path(argument))
        refuse_path(path_not_valid, argument);
    if (dosfs::names_hold_blanks && argc > 2) {
        char joined[dosfs::path_size];
        if (const char* refusal = split_path(argc, argv, joined))
            refuse_path(refusal, joined);
    }

    char pattern[pattern_size];
    strcpy(pattern, argument);
    dosfs::merge_separators(pattern);
    dosfs::Entry named = last_component(pattern);
    if (named == dosfs::Entry::directory)
        refuse_path(path_names_directory, pattern);
    if (dosfs::lookups_can_fail && named == dosfs::Entry::unknown)
        refuse_path(path_not_checked, pattern);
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
            if (found < 0 || !dosfs::delete_file(name, record)) {
                print_message(file_not_deleted_text, found < 0 ? pattern : name);
                return file_not_deleted;
            }
            deleted = true;
        }
    }

    return remove_directories(pattern, p);
}
