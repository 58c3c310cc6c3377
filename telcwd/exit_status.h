// Telcwd's exit statuses. Every run that printed its line ends with 0.
#pragma once

enum ExitStatus : int {
    directory_reported = 0, // the line was written
    directory_unknown = 1,  // the system could not name the current directory
    output_failed = 2,      // the line could not be written
};
