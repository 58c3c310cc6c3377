/*
 * Answers searches, lookups and removals from one global script and counts the calls there for the
 * tests. A search resets the position in the current transfer area, which must point to a record,
 * and further steps resume from it. Deletions change what later steps list.
 */
#include "dosfs.h"

#include <stdio.h>
#include <string.h>

namespace dosfs {

Script script;

namespace {

Search take_name()
{
    SearchRecord& record = *transfer_area();
    script.area_during_find = transfer_area();
    if (script.made_names > 0) {
        // The count is raised beforehand: search 1 finds F1A.TXT and F1B.TXT, search 2 only
        // F2A.TXT.
        int made = script.searches > script.made_names ? 0 : 1 + script.searches % 2;
        if (record.position >= made)
            return Search::none;
        snprintf(record.name, sizeof record.name, "F%d%c.TXT", script.searches % 100,
                 'A' + record.position++);
        return Search::found;
    }
    if (script.names == nullptr) {
        // Deletions lower aliases as position grows: of three files deleted as found, the second
        // leaves position 2 and aliases 1, ending the search with one file left.
        if (record.position >= script.aliases)
            return Search::none;
        snprintf(record.name, sizeof record.name, "LONG~%d", ++record.position % 1000);
        return Search::found;
    }
    while (script.names[record.position] != nullptr && record.position < 8 &&
           script.gone[record.position])
        ++record.position;
    const char* name = script.names[record.position];
    if (name == nullptr)
        return script.unreadable ? Search::unreadable : Search::none;
    ++record.position;
    // strncpy adds no terminator to a name that fills all twelve places.
    strncpy(record.name, name, name_max);
    record.name[name_max] = '\0';
    return Search::found;
}

} // namespace

Search find_first(const char*, unsigned char)
{
    ++script.searches;
    transfer_area()->position = 0;
    return take_name();
}

Search find_next()
{
    return take_name();
}

const char* found_name(const SearchRecord& record)
{
    return record.name;
}

Entry entry_kind(const char* path)
{
    ++script.lookups;
    for (const KindAnswer* k = script.kinds; k != nullptr && k->path != nullptr; ++k) {
        if (strcmp(k->path, path) == 0)
            return k->entry;
    }
    return Entry::none;
}

int path_length(const char* path)
{
    return static_cast<int>(strlen(path));
}

// As on DOS and Windows, whose names never hold a double quote.
bool valid_path(const char* path)
{
    return strchr(path, '"') == nullptr;
}

bool command_line_cut()
{
    return script.line_cut;
}

// The entry the record found last goes, unless deletions stay.
bool delete_file(const char*, SearchRecord& found)
{
    ++script.deletions;
    // The position is already one past the found name, hence the index less one.
    if (script.names == nullptr)
        --script.aliases;
    else if (!script.deletions_stay && script.made_names == 0 && found.position <= 8)
        script.gone[found.position - 1] = true;
    return true;
}

bool remove_directory(const char* path)
{
    if (script.removals < 8) {
        strncpy(script.removed[script.removals], path, sizeof script.removed[0] - 1);
        script.removed[script.removals][sizeof script.removed[0] - 1] = '\0';
    }
    // The count before this call decides: with one success allowed, 0 < 1 succeeds, then 1 < 1
    // fails.
    return script.removals++ < script.removals_that_succeed;
}

} // namespace dosfs
