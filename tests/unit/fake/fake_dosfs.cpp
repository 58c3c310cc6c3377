#include "dosfs.h"

#include <string.h>

namespace dosfs {

Script script;

namespace {

Search take_name()
{
    SearchRecord& record = *transfer_area();
    script.area_during_find = transfer_area();
    const char* name = script.names[record.position];
    if (name == nullptr)
        return script.unreadable ? Search::unreadable : Search::none;
    ++record.position;
    strncpy(record.name, name, name_max);
    record.name[name_max] = '\0';
    return Search::found;
}

} // namespace

Search find_first(const char*, unsigned char)
{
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

bool remove_directory(const char* path)
{
    if (script.removals < 8) {
        strncpy(script.removed[script.removals], path, sizeof script.removed[0] - 1);
        script.removed[script.removals][sizeof script.removed[0] - 1] = '\0';
    }
    return script.removals++ < script.removals_that_succeed;
}

} // namespace dosfs
