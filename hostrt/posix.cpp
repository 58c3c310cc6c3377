// The process set-up that a POSIX host gives the programs before main, as
// the start-up code does on DOS. It is linked as an object of each program,
// since a static library would drop an object that only runs a constructor.
#include "dosfs_platform.h"

#include <signal.h>
#include <stdio.h>

namespace {

// Telcwd's line ("Telcwd: ", the drive, the longest directory the host
// names, the line feed) always fits in this buffer, so that the write that
// reaches the system is fflush's, whose result Telcwd reads. The C library
// writes a line longer than its own buffer (4,096 bytes) from inside printf,
// and a failure there does not show in the later flush.
char output_buffer[2 * dosfs::directory_answer_size];

struct ProcessSetUp {
    ProcessSetUp()
    {
        // A reader that has gone (a closed pipe) makes a write fail, as it
        // does on DOS and Windows, rather than end the program before it
        // gives its status.
        signal(SIGPIPE, SIG_IGN);
        setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    }
} process_set_up;

} // namespace
