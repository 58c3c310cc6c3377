// Zapdir's one-line messages, each a whole format with one "%s", used by its
// name wherever it is printed.
#pragma once

inline constexpr char path_too_long[] = "Zapdir: supplied path '%s' is too long\n";
inline constexpr char path_not_valid[] = "Zapdir: supplied path '%s' is not valid\n";
inline constexpr char path_names_directory[] =
    "Zapdir: supplied path '%s' names a directory; end it with a separator\n";
inline constexpr char path_not_checked[] = "Zapdir: supplied path '%s' could not be checked\n";
inline constexpr char path_split[] =
    "Zapdir: supplied path '%s' was split at its blanks; quote it\n";
inline constexpr char file_not_deleted_text[] = "Failed to delete file '%s'\n";
inline constexpr char directory_not_removed_text[] = "Failed to remove directory '%s'\n";

// Prints format with name in place of its one "%s", if it has one. A control
// character in name is shown as '?', so that a name cannot forge a second
// line of output.
void print_message(const char* format, const char* name);

// Prints one of the path messages above with path and ends the program with
// status 6.
[[noreturn]] void refuse_path(const char* format, const char* path);
