// Zapdir's one-line messages.
#pragma once

// Prints format with name in place of its one "%s", if it has one. A control
// character in name is shown as '?', so that a name cannot forge a second
// line of output.
void print_message(const char* format, const char* name);

// Prints that path is refused, why ("too long\n" or "not valid\n", the end of
// the line) and ends the program with status 6.
[[noreturn]] void refuse_path(const char* path, const char* why);
