// Telcwd: prints the current drive and directory as "Telcwd: C:\DIR".
//
// Usage: Telcwd   (arguments are ignored)
#include "display.h"
#include "dosfs.h"
#include "exit_status.h"

#include <stdio.h>

int main()
{
    // The system writes its answer straight after the drive prefix, and the
    // line is printed from there as the messages that name a path are: a
    // host's name may hold control bytes, which no DOS name can.
    char line[3 + dosfs::directory_answer_size];
    int drive = dosfs::current_drive();
    line[0] = static_cast<char>('A' + drive);
    line[1] = ':';
    line[2] = '\\';

    // A directory that cannot be named (removed while in use) is reported as
    // such rather than replaced by a guess.
    if (!dosfs::current_directory(drive + 1, line + 3)) {
        print_message("Telcwd: the current directory cannot be read\n", "");
        return directory_unknown;
    }
    print_message("Telcwd: %s\n", line);
    return fflush(stdout) != 0 ? output_failed : directory_reported;
}
