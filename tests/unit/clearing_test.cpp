#include "clearing.h"

#include "dosfs.h"

#include <gtest/gtest.h>

namespace {

// Each row: the directory the fake lists, what becomes of a deletion, and
// what the clearing made of it.
TEST(Clearing, EndsWhereASearchFindsNothingOrTheListingStaysAsItWas)
{
    constexpr const char* empty[] = {nullptr};
    constexpr const char* one[] = {"A.TXT", nullptr};
    constexpr const char* two[] = {"A.TXT", "B.TXT", nullptr};
    const struct {
        const char* what;
        const char* const* names;
        bool unreadable;
        bool deletions_stay;
        int made_names;
        int aliases;
        bool cleared;
        const char* output;
        int deletions;
        int searches;
    } cases[] = {
        {"an empty directory", empty, false, false, 0, 0, true, "", 0, 1},
        {"two files", two, false, false, 0, 0, true, "", 2, 2},
        {"a listing that breaks off", two, true, false, 0, 0, false,
         "Failed to delete file 'D\\*.*'\n", 2, 1},
        // The third listing alike ends the run before its last deletion.
        {"deletions reported but not made", two, false, true, 0, 0, false,
         "Failed to delete file 'D\\B.TXT'\n", 5, 3},
        {"a deletion of the one file reported but not made", one, false, true, 0, 0, false,
         "Failed to delete file 'D\\A.TXT'\n", 2, 3},
        // A folder whose aliases move up as files go: the passes find 10, 5,
        // 3, 1 and 1 files, the last two under the first alias.
        {"20 files by alias", nullptr, false, false, 0, 20, true, "", 20, 6},
        {"2 files by alias", nullptr, false, false, 0, 2, true, "", 2, 3},
        // Another program keeps making files: the passes allowed delete them,
        // and one more search must find none.
        {"new files at each of the passes allowed", empty, false, false, 32, 0, true, "", 48, 33},
        {"a new file after the last pass allowed", empty, false, false, 33, 0, false,
         "Failed to delete file 'D\\F33A.TXT'\n", 48, 33},
    };
    for (const auto& c : cases) {
        dosfs::script = {};
        dosfs::script.names = c.names;
        dosfs::script.unreadable = c.unreadable;
        dosfs::script.deletions_stay = c.deletions_stay;
        dosfs::script.made_names = c.made_names;
        dosfs::script.aliases = c.aliases;
        testing::internal::CaptureStdout();
        bool cleared = clear_files("D\\*.*");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.what;
        EXPECT_EQ(cleared, c.cleared) << c.what;
        EXPECT_EQ(dosfs::script.deletions, c.deletions) << c.what;
        EXPECT_EQ(dosfs::script.searches, c.searches) << c.what;
    }
}

} // namespace
