// Zapdir's one-line messages, used by their names wherever they are printed
// with print_message: the refusals of a path, each printed after their common
// opening by refuse_path, and the failures, each a whole format with one "%s".
#pragma once

#include "display.h"

// Every refusal of a path opens with the same words and the path; what
// follows says why, and is kept apart so that the opening is stored once.
inline constexpr char path_refused_opening[] = "Zapdir: supplied path '%s' ";
inline constexpr char path_too_long[] = "is too long\n";
inline constexpr char path_not_valid[] = "is not valid\n";
inline constexpr char path_followed[] =
    "is followed by other arguments; quote a path that holds blanks\n";
inline constexpr char path_names_directory[] = "names a directory; end it with a separator\n";
inline constexpr char path_not_checked[] = "could not be checked\n";
inline constexpr char file_not_deleted_text[] = "Failed to delete file '%s'\n";
inline constexpr char directory_not_removed_text[] = "Failed to remove directory '%s'\n";

// Prints the opening with path, then one of the refusals above, and ends the
// program with status 6. Both go through the one output buffer, so the line
// reaches the output in the same writes as one whole format would. It stays
// one function, which each refusal calls: a call is shorter than the print
// and the exit at every place that refuses.
[[noreturn, gnu::noinline]] void refuse_path(const char* reason, const char* path);
