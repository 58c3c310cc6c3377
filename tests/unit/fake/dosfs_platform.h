// A scripted stand-in for the file services, laid out as DOS lays them out,
// so that the search operations meet DOS's 12-character names on the host.
// Its names hold blanks, as a host's do, so that every argument rule is
// reached.
#pragma once

namespace dosfs {

inline constexpr int name_max = 12;
inline constexpr int directory_answer_size = 64;
inline constexpr int bytes_per_unit = 1;
inline constexpr bool names_hold_blanks = true;

// The character of a path after the one at c: the stand-in reads a path a
// byte a character, as a host does.
constexpr const char* after_character(const char* c)
{
    return c + 1;
}

enum class Entry : signed char;

// A path and what entry_kind answers for it.
struct KindAnswer {
    const char* path;
    Entry entry;
};

struct SearchRecord {
    int position;
    char name[name_max + 1];
};

using TransferArea = SearchRecord*;

// What the script answers and what it saw.
struct Script {
    const char* const* names; // found names of at most name_max, ending with nullptr
    bool unreadable;          // the listing breaks off after the names instead of ending
    bool deletions_stay;      // a deletion succeeds but leaves its name to be found again
    int made_names;           // instead of names: each of the first searches finds names
                              // that no search found before, one or two by turns
    int aliases;              // where names is nullptr: that many files, listed by alias as
                              // the emulator's host folders list long names ("LONG~1"...),
                              // the next file taking a deleted file's alias
    bool gone[8];             // the names deleted, which no later search finds
    int searches;             // find_first calls
    int deletions;            // delete_file calls
    const KindAnswer* kinds;  // ending with a nullptr path; any other path is no entry
    int lookups;              // entry_kind calls
    bool line_cut;            // what command_line_cut answers
    SearchRecord* area_during_find;
    int removals_that_succeed; // the removal after that many fails
    int removals;              // removals asked for, each path kept in removed
    char removed[8][132];
};
extern Script script;

} // namespace dosfs
