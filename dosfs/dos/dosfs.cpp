// The file services on DOS: each is one int 21h call, read as success or
// failure through the carry flag.
//
// The program's segment holds code, data and stack (CS = DS = ES = SS), so a
// near pointer is the offset part of every DS:DX or DS:SI that DOS reads.
#include "dosfs.h"

#include <stdint.h>

namespace dosfs {
namespace {

constexpr uint16_t read_only = 0x01;

// AH = function, DS:DX = a NUL-terminated path. Returns carry set on
// failure and AX = error code.
bool dos_path_call(uint16_t function, const char* path)
{
    bool failed;
    uint16_t error;
    asm volatile("int $0x21" : "=@ccc"(failed), "=a"(error) : "a"(function), "d"(path) : "memory");
    return !failed;
}

// AH = 4Eh, CX = attributes, DS:DX = pattern; or AH = 4Fh. Returns carry
// set on failure and AX = error code; the transfer area gets the record.
bool dos_find_call(uint16_t function, uint16_t attributes, const char* pattern)
{
    bool failed;
    uint16_t error;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "=a"(error)
                 : "a"(function), "c"(attributes), "d"(pattern)
                 : "memory");
    return !failed;
}

// AX = 4300h, DS:DX = path. Returns carry set on failure, else CX = the
// attributes; AX changes either way.
bool dos_attributes(const char* path, uint16_t& attributes)
{
    bool failed;
    uint16_t ax;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "=a"(ax), "=c"(attributes)
                 : "a"(0x4300), "d"(path)
                 : "memory");
    return !failed;
}

} // namespace

// AH = 19h. Returns AL = drive, 0 meaning A.
int current_drive()
{
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"(0x1900));
    return ax & 0xff;
}

// AH = 47h, DL = drive (1 meaning A), DS:SI = answer. Returns carry set on
// failure and AX = error code.
bool current_directory(int drive, char* answer)
{
    bool failed;
    uint16_t ax;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "=a"(ax)
                 : "a"(0x4700), "d"(drive), "S"(answer)
                 : "memory");
    return !failed;
}

// AH = 2Fh. Returns ES:BX = transfer area. ES is the compiler's own
// segment register for string instructions, so it is restored at once.
TransferArea transfer_area()
{
    uint16_t ax;
    TransferArea area;
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "mov %%es, %%cx\n\t"
                 "popw %%es"
                 : "=a"(ax), "=b"(area.offset), "=c"(area.segment)
                 : "a"(0x2f00));
    return area;
}

// AH = 1Ah, DS:DX = transfer area. DS holds the far address's segment for
// the call alone, as the compiled code relies on DS throughout.
void set_transfer_area(TransferArea area)
{
    asm volatile("pushw %%ds\n\t"
                 "mov %w2, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 :
                 : "a"(0x1a00), "d"(area.offset), "r"(area.segment)
                 : "memory");
}

void set_transfer_area(SearchRecord& record)
{
    uint16_t segment;
    asm("mov %%ds, %w0" : "=r"(segment));
    set_transfer_area(
        TransferArea{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&record)), segment});
}

bool find_first(const char* pattern, unsigned char attributes)
{
    return dos_find_call(0x4e00, attributes, pattern);
}

bool find_next()
{
    return dos_find_call(0x4f00, 0, nullptr);
}

const char* found_name(const SearchRecord& record)
{
    return record.name;
}

// DOS refuses to delete a read-only file; the emulator does not, so the
// attribute is checked first.
bool delete_file(const char* name)
{
    uint16_t attributes;
    if (!dos_attributes(name, attributes) || (attributes & read_only) != 0)
        return false;
    return dos_path_call(0x4100, name);
}

bool remove_directory(const char* path)
{
    return dos_path_call(0x3a00, path);
}

} // namespace dosfs
