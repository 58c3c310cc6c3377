#include "dosfs.h"

#include <string.h>

namespace dosfs {

Script script;

namespace {

SearchRecord default_area;
TransferArea current_area = &default_area;

bool take_name()
{
    SearchRecord& record = *current_area;
    script.area_during_find = current_area;
    const char* name = script.names[record.position];
    if (name == nullptr)
        return false;
    ++record.position;
    strncpy(record.name, name, sizeof record.name - 1);
    record.name[sizeof record.name - 1] = '\0';
    return true;
}

} // namespace

TransferArea transfer_area()
{
    return current_area;
}

void set_transfer_area(SearchRecord& record)
{
    current_area = &record;
}

void set_transfer_area(TransferArea saved)
{
    current_area = saved;
}

bool find_first(const char* pattern, unsigned char)
{
    script.last_pattern = pattern;
    current_area->position = 0;
    return !script.fail_first && take_name();
}

bool find_next()
{
    return take_name();
}

const char* found_name(const SearchRecord& record)
{
    return record.name;
}

} // namespace dosfs
