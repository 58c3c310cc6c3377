// The file services on DOS: each is one int 21h call, read as success or
// failure through the carry flag.
//
// The program's segment holds code, data and stack (CS = DS = ES = SS), so a
// near pointer is the offset part of every DS:DX or DS:SI that DOS reads.
// Each stub loads the function number into AH itself: the compiler would
// load a constant into all of EAX, with a longer instruction.
#include "dosfs.h"

#include <stdint.h>

namespace dosfs {
namespace {

// AH = function, DS:DX = a NUL-terminated path. Returns carry set on
// failure and AX = error code.
template <uint8_t function> bool dos_path_call(const char* path)
{
    bool failed;
    uint16_t error;
    asm volatile("movb %[function], %%ah\n\t"
                 "int $0x21"
                 : "=@ccc"(failed), "=a"(error)
                 : [function] "i"(function), "d"(path)
                 : "memory");
    return !failed;
}

// AX = 4300h, DS:DX = path. Returns carry set on failure, else CX = the
// attributes; AX changes either way.
bool dos_attributes(const char* path, uint16_t& attributes)
{
    bool failed;
    uint16_t ax;
    asm volatile("movw $0x4300, %%ax\n\t"
                 "int $0x21"
                 : "=@ccc"(failed), "=a"(ax), "=c"(attributes)
                 : "d"(path)
                 : "memory");
    return !failed;
}

// AX = 4E00h, CX = attributes, DS:DX = pattern; a resident APPEND reads AL.
// Returns carry set on failure and AX = error code; the transfer area gets
// the record.
bool dos_find_first(const char* pattern, unsigned char attributes)
{
    bool failed;
    uint16_t error;
    asm volatile("movw $0x4e00, %%ax\n\t"
                 "int $0x21"
                 : "=@ccc"(failed), "=a"(error)
                 : "c"(static_cast<uint16_t>(attributes)), "d"(pattern)
                 : "memory");
    return !failed;
}

} // namespace

// AH = 19h. Returns AL = drive, 0 meaning A.
int current_drive()
{
    uint16_t ax;
    asm volatile("movb $0x19, %%ah\n\t"
                 "int $0x21"
                 : "=a"(ax));
    return ax & 0xff;
}

// AH = 47h, DL = drive (1 meaning A), DS:SI = answer. Returns carry set on
// failure and AX = error code.
bool current_directory(int drive, char* answer)
{
    bool failed;
    uint16_t ax;
    asm volatile("movb $0x47, %%ah\n\t"
                 "int $0x21"
                 : "=@ccc"(failed), "=a"(ax)
                 : "d"(drive), "S"(answer)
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
                 "movb $0x2f, %%ah\n\t"
                 "int $0x21\n\t"
                 "mov %%es, %%cx\n\t"
                 "popw %%es"
                 : "=a"(ax), "=b"(area.offset), "=c"(area.segment));
    return area;
}

// AH = 1Ah, DS:DX = transfer area. DS holds the far address's segment for
// the call alone, as the compiled code relies on DS throughout.
void set_transfer_area(TransferArea area)
{
    uint16_t ax;
    asm volatile("pushw %%ds\n\t"
                 "mov %w[segment], %%ds\n\t"
                 "movb $0x1a, %%ah\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 : "=a"(ax)
                 : "d"(area.offset), [segment] "r"(area.segment)
                 : "memory");
}

// AH = 1Ah, DS:DX = the record, which lies in the program's own segment.
void set_transfer_area(SearchRecord& record)
{
    uint16_t ax;
    asm volatile("movb $0x1a, %%ah\n\t"
                 "int $0x21"
                 : "=a"(ax)
                 : "d"(&record)
                 : "memory");
}

Search find_first(const char* pattern, unsigned char attributes)
{
    return dos_find_first(pattern, attributes) ? Search::found : Search::none;
}

// AH = 4Fh. Returns carry set on failure and AX = error code; the transfer
// area gets the next entry.
Search find_next()
{
    bool failed;
    uint16_t error;
    asm volatile("movb $0x4f, %%ah\n\t"
                 "int $0x21"
                 : "=@ccc"(failed), "=a"(error)
                 :
                 : "memory");
    return failed ? Search::none : Search::found;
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
    return dos_path_call<0x41>(name);
}

bool remove_directory(const char* path)
{
    return dos_path_call<0x3a>(path);
}

// The record of its own keeps the search of the clearing loop, and the
// transfer area, as they were.
bool is_directory(const char* path)
{
    SearchRecord record;
    TransferArea saved = transfer_area();
    set_transfer_area(record);
    bool found = dos_find_first(path, directories | hidden | system_files);
    set_transfer_area(saved);
    return found && (record.attribute & directories) != 0;
}

// A wildcard before a separator (or a drive's colon) would make the directory
// part a pattern, which the emulator's disk images match against directory
// names: the files of a directory nobody named would go.
bool valid_path(const char* path)
{
    bool wildcard = false;
    for (char c; (c = *path) != '\0'; ++path) {
        if (c == '"' || (wildcard && (c == '\\' || c == '/' || c == ':')))
            return false;
        if (c == '*' || c == '?')
            wildcard = true;
    }
    return true;
}

// The tail's length byte at PSP:80h and its text after it, still as DOS left
// them: the programs read this before their first find call, which writes
// its record over them. A shell that does not cut a long line (FreeDOS's)
// gives its real length, up to 253, with the first 127 bytes in the PSP and no
// carriage return: the rest is lost, and the byte the length points at lies
// in the program's own image, so it is never read.
bool command_line_cut()
{
    const unsigned char length = *reinterpret_cast<const volatile unsigned char*>(0x80);
    if (length != 126)
        return length > 126;
    const char last = *reinterpret_cast<const volatile char*>(0xfe);
    return last != ' ' && last != '\t';
}

} // namespace dosfs
