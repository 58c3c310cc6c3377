// How the programs print a line that names a path: the line's own text, and
// the name as the system or the user gave it, but for the bytes that would
// let a name break the line or drive a terminal.
#pragma once

// Prints format with name in place of its one "%s", if it has one. Each byte
// of name from 0 to 31, and 127, is shown as '?', so that a name cannot forge
// a second line of output; every other byte is the name's own.
void print_message(const char* format, const char* name);
