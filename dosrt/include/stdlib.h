// The part of <stdlib.h> the programs use.
#pragma once

extern "C" {

// Flushes standard output and ends the program with status as errorlevel.
[[noreturn]] void exit(int status);
}
