// The DOS file services: the only way the programs reach the file system.
//
// Most services mirror one int 21h function; the last few answer what a
// program must know of the platform before it touches anything (whether a
// path is a directory or could be a name at all, whether the command line
// lost its end). Every service reads as success or failure; no error code
// ever reaches a program. The build picks one backend, whose
// dosfs_platform.h lays out the search record, the transfer address and the
// longest name a search can return.
#pragma once

#include "dosfs_platform.h"

namespace dosfs {

// Attribute masks for the find calls. Plain files alone: no hidden, system,
// label or directory entry; a mask that adds one of the others finds those
// entries as well.
inline constexpr unsigned char plain_files = 0;
inline constexpr unsigned char read_only = 0x01;
inline constexpr unsigned char hidden = 0x02;
inline constexpr unsigned char system_files = 0x04;
inline constexpr unsigned char directories = 0x10;

// 19h: the current drive, 0 meaning A.
int current_drive();

// 47h: the current directory of drive (1 meaning A), without drive and
// without leading separator, empty at the root, in an answer area of
// directory_answer_size bytes, which it always fits. The name is the
// system's own, whatever bytes it holds: the program shows it.
bool current_directory(int drive, char* answer);

// 2Fh and 1Ah: the process's disk transfer area, which find calls fill.
TransferArea transfer_area();
void set_transfer_area(SearchRecord& record);
void set_transfer_area(TransferArea saved);

// What a find call gives: an entry; none, for a directory that does not
// exist, an empty one and the end of the listing alike; or a listing that
// could not be read to its end. DOS never reports the last (a failed find is
// simply none), a host does, so that files it could not list are not taken
// for files deleted.
enum class Search : signed char { unreadable = -1, none = 0, found = 1 };

// 4Eh and 4Fh: the first and the next entry matching pattern and attributes,
// written into the search record that the transfer area points at.
Search find_first(const char* pattern, unsigned char attributes);
Search find_next();

// The name of the entry a successful find left in the record, NUL-terminated,
// at most name_max characters.
const char* found_name(const SearchRecord& record);

// 41h and 3Ah. A read-only file is never deleted and a directory that still
// holds entries is never removed.
//
// found is the record of the search that has just returned name (the
// pattern's directory part followed by found_name). What the search found
// goes with the name, so that no backend has to recognise the name again: on
// DOS its attribute byte tells read-only without a second look-up of the
// name; on POSIX the entry is deleted relative to the directory the search
// holds open, which spares a second walk down the path and keeps a component
// of the path swapped for a link since the search from sending the deletion
// to another file.
bool delete_file(const char* name, SearchRecord& found);
bool remove_directory(const char* path);

// What a path names: nothing (no such entry, or a directory on its path that
// does not exist), a directory (hidden and system ones and links to
// directories included), any other entry, or unknown when the system could
// not tell (access denied, a failing disk; never on DOS, where a failed find
// is simply no entry). On DOS it is a find for path itself with the
// directory, hidden and system attributes.
enum class Entry : signed char { unknown = -1, none = 0, file = 1, directory = 2 };
Entry entry_kind(const char* path);

// The length that the limit on a path's length counts: UTF-16 units on
// Windows, where a name is UTF-16 and the argument UTF-8, and bytes elsewhere.
// Each unit takes at most bytes_per_unit bytes of the path.
int path_length(const char* path);

// Makes each run of separators that does not begin the path a single
// separator, where the system would refuse a doubled one (DOS 2.0 fails every
// call on "D\\X"); elsewhere the path stays as typed. The path only shrinks.
void merge_separators(char* path);

// Whether path could name a file here at all: DOS and Windows names never
// hold a double quote, which a quoting slip leaves in an argument. On DOS a
// wildcard in the directory part makes the path not valid too.
bool valid_path(const char* path);

// Whether the command line may have lost its end: DOS keeps at most 126
// characters of it, so the argument that runs to the last character of a
// full line may have been cut there. Never on a host.
bool command_line_cut();

} // namespace dosfs
