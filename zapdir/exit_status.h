// Zapdir's exit statuses, the errorlevels that batch files test. Status 5 is
// never produced.
#pragma once

enum ExitStatus : int {
    usage_shown = 0,          // no path given, or the usage or version asked for
    no_directory_named = 1,   // files deleted, the path named no directory
    no_directory_removed = 2, // files deleted, the first removal failed
    directories_removed = 3,  // files deleted, at least one directory removed
    file_not_deleted = 4,     // a found file could not be deleted
    path_refused = 6,         // the path is refused: too long or cut, empty or not valid,
                              // followed by other arguments, naming a directory or not
                              // to be checked
};
