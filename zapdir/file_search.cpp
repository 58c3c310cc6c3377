#include "file_search.h"

#include "message.h"
#include "path.h"

namespace {

// Both operations run the same steps and differ only in the find service. The
// transfer area points at the caller's record for the find call alone, so
// that between calls it is what it was before.
int16_t search(bool first, const char* pattern, FileNames& names)
{
    char* name = names.name;
    int16_t p = directory_part_length(pattern);
    if (p + dosfs::name_max + 1 > names.capacity)
        refuse_path(path_too_long, pattern);
    int16_t end = 0;
    for (; end < p; ++end)
        name[end] = pattern[end];
    name[end] = '\0';

    dosfs::TransferArea saved = dosfs::transfer_area();
    dosfs::set_transfer_area(names.record);
    dosfs::Search found =
        first ? dosfs::find_first(pattern, dosfs::plain_files) : dosfs::find_next();
    dosfs::set_transfer_area(saved);
    if (found != dosfs::Search::found)
        return static_cast<int16_t>(found);

    for (const char* entry = dosfs::found_name(names.record);
         *entry != '\0' && end < p + dosfs::name_max; ++entry)
        name[end++] = *entry;
    name[end] = '\0';
    return 1;
}

} // namespace

int16_t first_file_name(const char* pattern, FileNames& names)
{
    return search(true, pattern, names);
}

int16_t next_file_name(const char* pattern, FileNames& names)
{
    return search(false, pattern, names);
}
