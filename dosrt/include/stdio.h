// The part of <stdio.h> the programs use: formatted text on standard output.
#pragma once

struct FILE;

extern "C" {

extern FILE* const stdout;

// Only "%s" and literal text are understood; each '\n' is written as CR LF.
int printf(const char* format, ...);
int fflush(FILE* stream);
}
