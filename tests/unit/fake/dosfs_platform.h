// A scripted stand-in for the file services, laid out as DOS lays them out,
// so that the search operations meet DOS's 12-character names on the host.
#pragma once

namespace dosfs {

inline constexpr int name_max = 12;
inline constexpr int directory_answer_size = 64;

struct SearchRecord {
    int position;
    char name[name_max + 1];
};

using TransferArea = SearchRecord*;

// What the script answers and what it saw.
struct Script {
    const char* const* names; // found names of at most name_max, ending with nullptr
    bool unreadable;          // the listing breaks off after the names instead of ending
    SearchRecord* area_during_find;
    int removals_that_succeed; // the removal after that many fails
    int removals;              // removals asked for, each path kept in removed
    char removed[8][132];
};
extern Script script;

} // namespace dosfs
