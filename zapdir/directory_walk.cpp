#include "directory_walk.h"

#include "dosfs.h"
#include "message.h"
#include "path.h"

// Each cut is the separator that ends the directory part of what the last
// cut left, found by reading forward: read backward, the byte after a
// double-byte character's lead byte could pass for a separator. A directory
// part ends at a separator or is a drive designator ("A:"), which closes no
// directory, and neither does the separator at index 0.
ExitStatus remove_directories(char* path, int16_t p)
{
    ExitStatus status = no_directory_named;
    for (int16_t end = p; end > 1 && path[end - 1] != ':'; end = directory_part_length(path)) {
        path[end - 1] = '\0';
        if (!dosfs::remove_directory(path)) {
            if (status == no_directory_named) {
                print_message(directory_not_removed_text, path);
                status = no_directory_removed;
            }
            break;
        }
        status = directories_removed;
    }
    return status;
}
