// The disk transfer area where there is no DOS to keep one: the host
// backends and the unit tests' stand-in keep the address of the record that
// find calls fill, starting, as DOS gives each process, with one of its own.
#include "dosfs.h"

namespace dosfs {
namespace {

SearchRecord default_area;
TransferArea current_area = &default_area;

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

} // namespace dosfs
