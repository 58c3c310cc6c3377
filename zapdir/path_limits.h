// Zapdir's limits, the same on every platform in what they count, and the
// buffers they size.
#pragma once

#include "dosfs.h"

#include <stdint.h>

// The longest path Zapdir takes, in the units that dosfs::path_length counts:
// what a DOS path can be at all, kept on every platform so that a batch file
// behaves alike everywhere.
inline constexpr int16_t longest_path_units = 127;

// The pattern holds the longest such path in bytes, then the wildcard that
// takes the place of its last component and the NUL, rounded up; a full name
// is the pattern's directory part and the longest name a search returns.
inline constexpr int16_t pattern_size = longest_path_units * dosfs::bytes_per_unit + 5;
inline constexpr int16_t name_capacity = pattern_size + dosfs::name_max;
