// The part of <stdio.h> the programs use: formatted text on standard output.
#pragma once

struct FILE;

extern "C" {

// As in C, stdout is a macro: the address of the one stream, a constant.
extern FILE standard_output;
#define stdout (&standard_output)

// Only "%s" and literal text are understood; each '\n' is written as CR LF.
// The programs never read the count of characters, so none is returned.
void printf(const char* format, ...);
int putchar(int c);
int fflush(FILE* stream);
}
