// The process set-up that a POSIX host gives the programs before main, as
// the start-up code does on DOS. It is linked as an object of each program,
// since a static library would drop an object that only runs a constructor.
#include <signal.h>

namespace {

// A reader that has gone (a closed pipe) makes a write fail, as it does on
// DOS and Windows, rather than end the program before it gives its status.
struct BrokenPipeIgnored {
    BrokenPipeIgnored()
    {
        signal(SIGPIPE, SIG_IGN);
    }
} broken_pipe_ignored;

} // namespace
