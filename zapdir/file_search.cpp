#include "file_search.h"

#include "message.h"
#include "path.h"

#include <string.h>

namespace {

// Both operations run the same steps and differ only in the find service. The
// transfer area points at the caller's record for the find call alone, so
// that between calls it is what it was before.
int16_t search(bool first, const char* pattern, unsigned char attributes,
               dosfs::SearchRecord& record, int16_t capacity, char* name)
{
    int16_t p = directory_part_length(pattern);
    if (p + dosfs::name_max + 1 > capacity)
        refuse_path(path_too_long, pattern);
    strncpy(name, pattern, capacity);
    name[p] = '\0';

    dosfs::TransferArea saved = dosfs::transfer_area();
    dosfs::set_transfer_area(record);
    dosfs::Search found = first ? dosfs::find_first(pattern, attributes) : dosfs::find_next();
    dosfs::set_transfer_area(saved);
    if (found != dosfs::Search::found)
        return static_cast<int16_t>(found);

    const char* entry = dosfs::found_name(record);
    int16_t i = 0;
    for (; entry[i] != '\0' && i < dosfs::name_max; ++i)
        name[p + i] = entry[i];
    name[p + i] = '\0';
    return 1;
}

} // namespace

int16_t first_file_name(const char* pattern, unsigned char attributes, dosfs::SearchRecord& record,
                        int16_t capacity, char* name)
{
    return search(true, pattern, attributes, record, capacity, name);
}

int16_t next_file_name(const char* pattern, dosfs::SearchRecord& record, int16_t capacity,
                       char* name)
{
    return search(false, pattern, 0, record, capacity, name);
}
