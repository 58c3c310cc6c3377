// Splits a DOS command tail into the argument vector that main receives.
//
// Blanks and tabs separate arguments; double quotes group blanks into an
// argument and are removed. Backslashes are literal except in a run that ends
// at a double quote: the run gives half as many backslashes, and when it is
// odd the quote is a literal character. A double-byte character's lead byte
// and the byte after it are one character, even where that byte is 5Ch.
// Wildcards are not expanded, and "" gives an empty argument.
#pragma once

namespace command_line {

// The tail after the length byte at PSP:80h holds at most 127 bytes.
inline constexpr int tail_max = 127;

// Every argument takes at least one character of the tail plus a blank or
// the end, so the texts and their NULs fit in one byte more than the tail,
// and there are at most half as many arguments, plus argv[0] and the null
// pointer that ends the vector.
struct Arguments {
    char text[tail_max + 1];
    char* vector[tail_max / 2 + 3];
    int count;
};

// Splits the first length bytes of tail (at most tail_max of them) into
// arguments, after program as argv[0]. The length is the tail's own length
// byte, so it is never negative.
void split(const char* tail, unsigned char length, char* program, Arguments& arguments);

} // namespace command_line
