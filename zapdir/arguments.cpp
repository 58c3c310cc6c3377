#include "arguments.h"

#include "dosfs.h"
#include "message.h"
#include "path.h"
#include "path_limits.h"

namespace {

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
Request asked_by(const char* argument)
{
    char kind = argument[0];
    if (kind == '/' && argument[1] != '\0' && argument[2] == '\0')
        return usage_asked;
    bool named = same_word(argument, kind == '-' ? "--version" : "/help");
    if (kind == '-')
        return named ? version_asked : usage_asked;
    return named ? usage_asked : path_given;
}

// A shell splits an unquoted path at its blanks ("My Build/obj/") and
// expands its wildcards, and the first argument alone would then name another
// directory, whose files nobody named. What the disk holds cannot tell a
// split path from one that is whole, so the text alone decides: only a
// switch, an option or an empty argument may follow the path, as a DEL
// habit's "/Y" or an unset variable leaves them, and those are ignored.
bool followed_by_other_arguments(int argc, char** argv)
{
    for (int i = 2; i < argc; ++i) {
        if (argv[i][0] != '\0' && asked_by(argv[i]) == path_given)
            return true;
    }
    return false;
}

} // namespace

Request request(int argc, char** argv)
{
    return argc < 2 ? usage_asked : asked_by(argv[1]);
}

// Only the last argument can have lost its end.
const char* argument_refusal(int argc, char** argv)
{
    const char* path = argv[1];
    if (dosfs::path_length(path) > longest_path_units || (argc == 2 && dosfs::command_line_cut()))
        return path_too_long;
    if (path[0] == '\0' || !dosfs::valid_path(path))
        return path_not_valid;
    if (dosfs::names_hold_blanks && followed_by_other_arguments(argc, argv))
        return path_followed;
    return nullptr;
}

// What the last component names, the way every other tool reads a
// directory's name: taken for a file name, a directory's name would clear the
// parent, whose files nobody named. "." and ".." count by their text, as DOS
// finds neither at a root; a wildcard names no one entry. A name that cannot
// be looked up may be a directory as well.
const char* name_refusal(const char* path)
{
    const char* last = path + directory_part_length(path);
    if (last[0] == '.' && (last[1] == '\0' || (last[1] == '.' && last[2] == '\0')))
        return path_names_directory;
    for (const char* c = last; *c != '\0'; ++c) {
        if (*c == '*' || *c == '?')
            return nullptr;
    }
    dosfs::Entry named = *last == '\0' ? dosfs::Entry::none : dosfs::entry_kind(path);
    if (named == dosfs::Entry::directory)
        return path_names_directory;
    return named == dosfs::Entry::unknown ? path_not_checked : nullptr;
}
