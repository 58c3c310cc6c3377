// Layout of the file services under DOS, where each call is an int 21h.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace dosfs {

// DOS names are 8.3: at most 12 characters with the dot.
inline constexpr int name_max = 12;

// DOS writes at most 64 bytes for 47h; the emulator writes up to 79. The
// answer is sized so that neither can write past it.
inline constexpr int directory_answer_size = 128;

// A character of a path is a byte. DOS names hold no blanks and the command
// line reaches the program whole, so no path is ever split into arguments.
inline constexpr int bytes_per_unit = 1;
inline constexpr bool names_hold_blanks = false;

// The character of a path after the one at c: a lead byte of the code page's
// double-byte characters and the byte after it are one (path_text.h).
const char* after_character(const char* c);

// The record that 4Eh and 4Fh fill in the transfer area. The leading bytes
// keep DOS's search state between the calls and must not be touched.
struct SearchRecord {
    uint8_t search_state[21];
    uint8_t attribute;
    uint8_t time[2];
    uint8_t date[2];
    uint8_t size[4];
    char name[13];
};

static_assert(sizeof(SearchRecord) == 43);
static_assert(offsetof(SearchRecord, name) == 30);

// A far address, as 2Fh returns it in ES:BX.
struct TransferArea {
    uint16_t offset;
    uint16_t segment;
};

} // namespace dosfs
