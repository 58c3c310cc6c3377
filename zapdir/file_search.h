// Walks the plain files of a directory that match a wildcard pattern and
// hands each back as a full name: the pattern's directory part, then the
// entry's name. The caller owns the pattern, the search record and the name
// buffer.
#pragma once

#include "dosfs.h"

#include <stdint.h>

// One walk's state: the record the find calls fill between the first search
// and the next, and the buffer of capacity bytes that receives each full
// name. The record is left as it is, as the first find writes it whole.
struct FileNames {
    FileNames(char* buffer, int16_t room) : name(buffer), capacity(room)
    {
    }
    dosfs::SearchRecord record;
    char* name;
    int16_t capacity;
};

// Each returns 1 with the full name in names.name, or 0 with the directory
// part alone there; -1, also with the directory part alone, when the listing
// could not be read to its end (never on DOS). A capacity without room for
// the longest name ends the program: the path is too long.
int16_t first_file_name(const char* pattern, FileNames& names);
int16_t next_file_name(const char* pattern, FileNames& names);
