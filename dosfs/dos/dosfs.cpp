// The file services on DOS: each is one int 21h call, read as success or
// failure through the carry flag.
//
// The program's segment holds code, data and stack (CS = DS = ES = SS), so a
// near pointer is the offset part of every DS:DX or DS:SI that DOS reads;
// only the environment lies in a segment of its own.
// Each stub loads the function number into AH itself: the compiler would
// load a constant into all of EAX, with a longer instruction.
#include "dosfs.h"
#include "path.h"
#include "path_text.h"
#include "root_answers.h"

#include <stdint.h>
#include <string.h>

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

// FS = segment, BX = offset. Returns the byte there in a byte register. No
// DOS call: the compiled code never uses FS, so it is loaded for each read
// and left as it is, and the far byte is no memory the compiler knows.
char far_byte(uint16_t segment, uint16_t offset)
{
    char byte;
    asm volatile("mov %w[segment], %%fs\n\t"
                 "movb %%fs:(%%bx), %[byte]"
                 : [byte] "=q"(byte)
                 : [segment] "r"(segment), "b"(offset));
    return byte;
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

namespace {

// A find in a record of its own keeps the search of the clearing loop, and
// the transfer area, as they were. Returns the name found, or nullptr.
const char* find_apart(const char* pattern, SearchRecord& record)
{
    TransferArea saved = transfer_area();
    set_transfer_area(record);
    bool found = dos_find_first(pattern, directories | hidden | system_files);
    set_transfer_area(saved);
    return found ? record.name : nullptr;
}

// The drive, in capitals, that COMSPEC names in the environment: the system
// starts its shell from there. The environment is NUL-terminated strings
// ending with an empty one, in at most 32 KiB, read here in one pass that
// counts how much of "COMSPEC=" each string begins with (-1: it does not).
// No environment, no end within 32 KiB, no COMSPEC or one without a drive
// leave current. Called once, it stays a function of its own all the same:
// inlined, its loop takes registers from the search around it, which then
// keeps more of its values on the stack.
[[gnu::noinline]] char system_drive(char current)
{
    const uint16_t environment = *reinterpret_cast<const volatile uint16_t*>(0x2c);
    int8_t matched = 0;
    for (uint16_t at = 0; environment != 0 && at < 0x8000; ++at) {
        char c = far_byte(environment, at);
        if (matched == 8) {
            char letter = static_cast<char>(c & ~0x20);
            if (letter >= 'A' && letter <= 'Z' && far_byte(environment, at + 1) == ':')
                return letter;
            break;
        }
        if (c != '\0')
            matched = matched >= 0 && c == "COMSPEC="[matched] ? matched + 1 : -1;
        else if (matched == 0)
            break;
        else
            matched = 0;
    }
    return current;
}

// AX = 3305h, DL = 0. Returns DL = the drive DOS started from (1 meaning A).
// DOS before 4.0 has no such answer: it returns AL = FFh and leaves DL as it
// was. Without an answer the letter is one no drive has.
char boot_drive()
{
    uint8_t al;
    uint8_t dl;
    asm volatile("movw $0x3305, %%ax\n\t"
                 "movb $0, %%dl\n\t"
                 "int $0x21"
                 : "=a"(al), "=d"(dl));
    if (al == 0xff)
        dl = 0;
    return static_cast<char>('A' - 1 + dl);
}

// Whether the directory part of pattern is the root of a system's drive:
// COMSPEC's, or the one DOS started from, which keeps the start-up files
// when the shell runs from elsewhere. The text tells a root where it can
// (names_root); elsewhere (a relative path, a drive alone) the directory
// followed by "." and by ".." does (answers_mark_root), and a pattern too
// long to probe, through which no DOS can search, counts as one. The attributes are those of
// entry_kind, so that a hidden directory is not taken for a root.
bool in_system_root(const char* pattern)
{
    char current = static_cast<char>('A' + current_drive());
    char drive = pattern[1] == ':' ? static_cast<char>(pattern[0] & ~0x20) : current;
    if (drive != system_drive(current) && drive != boot_drive())
        return false;
    int16_t end = directory_part_length(pattern);
    if (names_root(pattern, end))
        return true;
    char probe[129];
    for (int16_t i = 0; (probe[i] = pattern[i]) != '\0'; ++i) {
        if (i == static_cast<int16_t>(sizeof probe) - 3)
            return true;
    }
    probe[end] = '.';
    probe[end + 1] = '.';
    probe[end + 2] = '\0';
    SearchRecord dot;
    SearchRecord dot_dot;
    const char* dot_dot_name = find_apart(probe, dot_dot);
    probe[end + 1] = '\0';
    return answers_mark_root(find_apart(probe, dot), dot_dot_name);
}

} // namespace

// The root of the system's drive holds only system files, whatever their
// attributes: a stray path there would delete the shell and the start-up files.
Search find_first(const char* pattern, unsigned char attributes)
{
    if (in_system_root(pattern) || !dos_find_first(pattern, attributes))
        return Search::none;
    return Search::found;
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
// attribute is checked first. A found entry's attribute byte is in its
// search record, and nothing has changed it since on a single-tasking
// system: one look-up of the name, by 41h itself, instead of two.
bool delete_file(const char* name, SearchRecord& found)
{
    if ((found.attribute & read_only) != 0)
        return false;
    return dos_path_call<0x41>(name);
}

bool remove_directory(const char* path)
{
    return dos_path_call<0x3a>(path);
}

// The raw find: the root rule is about the entries a root holds, and a
// directory there is still one.
Entry entry_kind(const char* path)
{
    SearchRecord record;
    if (find_apart(path, record) == nullptr)
        return Entry::none;
    return (record.attribute & directories) != 0 ? Entry::directory : Entry::file;
}

int path_length(const char* path)
{
    return static_cast<int>(strlen(path));
}

// The tail's length byte at PSP:80h and its text after it, as DOS left them:
// PSP:80h is also the default transfer area, where a find call would write
// its record, and the programs' finds go to records of their own. A shell
// that does not cut a long line (FreeDOS's) gives its real length, up to
// 253, with the first 127 bytes in the PSP and no carriage return: the rest
// is lost, and the byte the length points at lies in the program's own
// image, so it is never read.
bool command_line_cut()
{
    const unsigned char length = *reinterpret_cast<const volatile unsigned char*>(0x80);
    if (length != 126)
        return length > 126;
    const char last = *reinterpret_cast<const volatile char*>(0xfe);
    return last != ' ' && last != '\t';
}

} // namespace dosfs
