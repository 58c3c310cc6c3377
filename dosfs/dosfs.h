// The DOS file services: the only way the programs reach the file system.
//
// Most services mirror one int 21h function; the last few answer what a
// program must know of the platform before it touches anything (what a path
// names, whether it could be a name at all, how long it counts, whether the
// command line lost its end). Every service reads as success or failure, or
// as one of a few answers; no error code ever reaches a program. Paths are
// DOS paths on every platform: '\' or '/' between components, a drive letter
// and colon first or not. Names and answers are bytes as the system gives
// them; the programs alone decide how to show them.
//
// The build picks one backend, whose dosfs_platform.h lays out the search
// record and the transfer address and sets the platform's constants: name_max
// (the longest name a search returns), directory_answer_size,
// bytes_per_unit (the most bytes one unit of path_length takes) and
// names_hold_blanks (whether a shell may split a path into arguments).
// Every backend keeps each guarantee written below.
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

// 19h: the current drive, 0 meaning A; -1 where the current directory has no
// drive (a Windows share).
int current_drive();

// 47h: the current directory of drive (1 meaning A),
// without drive and without leading separator, '\' between its components,
// empty at the root, NUL-terminated in an answer area of
// directory_answer_size bytes, which it always fits. The name is the
// system's own, whatever bytes it holds. Fails, and makes nothing up, where
// the system cannot name the directory (removed while in use, too long, on
// a share or a drive that a host does not have).
bool current_directory(int drive, char* answer);

// 2Fh and 1Ah: the process's disk transfer area, which find calls fill. A
// find writes into the record the transfer area points at, and nowhere else.
TransferArea transfer_area();
void set_transfer_area(SearchRecord& record);
void set_transfer_area(TransferArea saved);

// What a find call gives: an entry; none, for a directory that does not
// exist, an empty one and the end of the listing alike; or a listing that
// could not be read to its end. DOS never reports the last (a failed find is
// simply none), a host does, so that files it could not list are not taken
// for files deleted.
enum class Search : signed char { unreadable = -1, none = 0, found = 1 };

// 4Eh and 4Fh: the first and the next entry matching pattern (a directory
// part and "*.*") and attributes, written into the search record that the
// transfer area points at. No plain file of a system's root (the root of the
// drive the system runs from, whatever path reaches it) is ever found:
// deleting one would leave a system that no longer starts. Nor is one of a
// directory that cannot be told from such a root: on a host its search is
// unreadable, so that the run says its files stay.
Search find_first(const char* pattern, unsigned char attributes);
Search find_next();

// The name of the entry a successful find left in the record, NUL-terminated,
// at most name_max characters.
const char* found_name(const SearchRecord& record);

// 41h and 3Ah. A read-only file is never deleted, nor a directory. A file
// gone before its turn (another program deleted it) counts as deleted; DOS
// runs no other program between the find and the deletion. A directory that
// still holds entries is never removed, nor the program's current directory
// (a shell left in a removed directory cannot name where it is), nor a
// drive's root.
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

// Copies the path from into to (which may be from itself), making each run of
// separators that does not begin it a single separator, where the system
// would refuse a doubled one (DOS 2.0 fails every call on "D\\X"); elsewhere
// the copy is the path as typed. The copy is never longer than from.
void merge_separators(char* to, const char* from);

// Whether path could name a file here at all: DOS and Windows names never
// hold a double quote, which a quoting slip leaves in an argument. On DOS a
// wildcard in the directory part makes the path not valid too.
bool valid_path(const char* path);

// Whether the command line may have lost its end: DOS keeps at most 126
// characters of it, so the argument that runs to the last character of a
// full line may have been cut there. Never on a host.
bool command_line_cut();

} // namespace dosfs
