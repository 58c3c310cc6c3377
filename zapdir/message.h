// Zapdir's one-line messages, each a whole format with one "%s", used by its
// name wherever it is printed with print_message.
#pragma once

#include "display.h"

inline constexpr char path_too_long[] = "Zapdir: supplied path '%s' is too long\n";
inline constexpr char path_not_valid[] = "Zapdir: supplied path '%s' is not valid\n";
inline constexpr char path_followed[] = "Zapdir: supplied path '%s' is followed by other "
                                        "arguments; quote a path that holds blanks\n";
inline constexpr char path_names_directory[] =
    "Zapdir: supplied path '%s' names a directory; end it with a separator\n";
inline constexpr char path_not_checked[] = "Zapdir: supplied path '%s' could not be checked\n";
inline constexpr char file_not_deleted_text[] = "Failed to delete file '%s'\n";
inline constexpr char directory_not_removed_text[] = "Failed to remove directory '%s'\n";

// Prints one of the path messages above with path and ends the program with
// status 6. It stays one function, which each refusal calls: a call is
// shorter than the print and the exit at every place that refuses.
[[noreturn, gnu::noinline]] void refuse_path(const char* format, const char* path);
