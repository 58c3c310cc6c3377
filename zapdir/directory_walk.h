// The walk upward: the directories that a path names, removed the deepest
// first.
#pragma once

#include "exit_status.h"

#include <stdint.h>

// Removes the directory that each separator of path's directory part (its
// first p characters, p being directory_part_length(path)) closes, from the
// rightmost leftward, until a removal fails or none is left; path is cut in
// place. Only a first failure is reported, as a later one ends
// a climb that already removed something. Returns no_directory_named,
// no_directory_removed or directories_removed.
ExitStatus remove_directories(char* path, int16_t p);
