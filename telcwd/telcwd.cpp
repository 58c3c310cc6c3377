// Telcwd: prints the current drive and directory as "Telcwd: C:\DIR".
//
// Usage: Telcwd   (arguments are ignored)
#include "dosfs.h"
#include "exit_status.h"

#include <stdio.h>
#include <string.h>

int main()
{
    // The system writes its answer straight after the drive prefix.
    char work[3 + dosfs::directory_answer_size];
    int drive = dosfs::current_drive();
    work[0] = static_cast<char>('A' + drive);
    work[1] = ':';
    work[2] = '\\';

    // A directory that cannot be named (removed while in use) is reported as
    // such rather than replaced by a guess.
    char line[sizeof work + 1];
    const char* shown = "the current directory cannot be read";
    bool known = dosfs::current_directory(drive + 1, work + 3);
    if (known) {
        strncpy(line, work, sizeof line - 1);
        line[sizeof line - 1] = '\0';
        shown = line;
    }
    printf("Telcwd: %s\n", shown);
    if (!known)
        return directory_unknown;
    return fflush(stdout) != 0 ? output_failed : directory_reported;
}
