#include "directory_walk.h"

#include "dosfs.h"
#include "message.h"
#include "path.h"

namespace {

// The separator at or left of c that closes the next directory to remove, or
// 0 when none is left; index 0 is never examined, as it closes no directory.
int16_t closing_separator(const char* path, int16_t c)
{
    for (; c > 0; --c) {
        if (is_separator(path[c]))
            return c;
    }
    return 0;
}

} // namespace

ExitStatus remove_directories(char* path, int16_t p)
{
    ExitStatus status = no_directory_named;
    for (int16_t c = p - 1; (c = closing_separator(path, c)) > 0;) {
        path[c] = '\0';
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
