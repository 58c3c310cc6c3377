#include "clearing.h"

#include "dosfs.h"
#include "file_search.h"
#include "message.h"
#include "path_limits.h"

#include <stdint.h>

namespace {

// A directory that another program keeps filling cannot hold the run longer.
constexpr int16_t most_passes = 32;

} // namespace

// No list of names is kept. A pass that deleted something is followed by a
// fresh search, as where entries are renumbered while others go (the
// emulator's host folders) one pass skips some. A deletion that the system
// reported but did not make (DOS under the critical-error prompt's Ignore)
// leaves the listing as it was, and so does another program that keeps
// making the names: where a pass finds as many files as each of the two
// passes before it, the deletion of the file that makes the count failed.
// Two passes alike are not enough, nor is a name found first again: the
// emulator gives a deleted long name's alias to the next long name, so that
// the last two long names of a folder are found one a pass, each as the
// first alias. After the last pass allowed, one more search must find
// nothing. A listing that cannot be read may hide files that stay, so it
// fails as a deletion does.
bool clear_files(const char* pattern)
{
    char name[name_capacity];
    FileNames names(name, name_capacity);
    int16_t found_before = 0;
    int16_t found_two_before = -1;
    for (int16_t pass = 0;; ++pass) {
        int16_t count = 0;
        for (int16_t found = first_file_name(pattern, names); found != 0;
             found = next_file_name(pattern, names)) {
            ++count;
            if (found < 0 || pass == most_passes ||
                (count == found_before && found_before == found_two_before) ||
                !dosfs::delete_file(name, names.record)) {
                print_message(file_not_deleted_text, found < 0 ? pattern : name);
                return false;
            }
        }
        if (count == 0)
            return true;
        found_two_before = found_before;
        found_before = count;
    }
}
