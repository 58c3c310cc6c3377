// The process set-up that Windows gives the programs before main, as the
// start-up code does on DOS. It is linked as an object of each program,
// since a static library would drop an object that only runs a constructor.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>

namespace {

// Standard output is fully buffered even on a console or a device, so that
// the flush that ends each program reports a line that could not be written
// (the C runtime writes to a device at once and keeps no error for fflush).
// Names are printed in UTF-8, so a console shows them in that code page while
// the program runs and gets its own back, after the last flush, at exit.
struct ConsoleOutput {
    UINT saved = GetConsoleOutputCP();
    char buffer[4096];
    ConsoleOutput()
    {
        setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        if (saved != 0)
            SetConsoleOutputCP(CP_UTF8);
    }
    ~ConsoleOutput()
    {
        fflush(stdout);
        if (saved != 0)
            SetConsoleOutputCP(saved);
    }
} console_output;

} // namespace
