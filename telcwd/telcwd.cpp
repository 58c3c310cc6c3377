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
    if (!dosfs::current_directory(drive + 1, work + 3)) {
        printf("Telcwd: the current directory cannot be read\n");
        return directory_unknown;
    }

    char line[sizeof work + 1];
    strncpy(line, work, sizeof line - 1);
    line[sizeof line - 1] = '\0';
    printf("Telcwd: %s\n", line);
    return fflush(stdout) == 0 ? directory_reported : output_failed;
}
