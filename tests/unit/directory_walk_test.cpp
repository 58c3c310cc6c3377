/*
 * Runs the walk upward against scripted removals and compares the directories it asks for, its
 * status and what it prints. Each run resets the shared script and hands the walk a writable copy
 * of the path. The fake keeps the paths in the order asked, so expected lists start with the
 * deepest directory.
 */
#include "directory_walk.h"

#include "dosfs.h"
#include "path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Climb {
    ExitStatus status;
    std::vector<std::string> removed;
    std::string output;
};

// Runs the program's climb on path against the fake, whose removal after
// succeeding ones fails.
Climb climb(const char* path, int succeeding = 100)
{
    dosfs::script = {};
    dosfs::script.removals_that_succeed = succeeding;
    std::string buffer = path;
    buffer.resize(132);
    testing::internal::CaptureStdout();
    ExitStatus status = remove_directories(buffer.data(), directory_part_length(path));
    Climb result{status, {}, testing::internal::GetCapturedStdout()};
    // The script keeps eight paths, so a path tried here must not lead to more removals.
    for (int i = 0; i < dosfs::script.removals; ++i)
        result.removed.push_back(dosfs::script.removed[i]);
    return result;
}

using List = std::vector<std::string>;

TEST(Walk, CutsAtEachSeparatorButTheFirstCharacter)
{
    // "C:\NAME" is cut at index 2, leaving "C:"; the separator at index 0 of "\NAME" gives no cut.
    const struct {
        const char* path;
        List removed;
    } cases[] = {
        {"NAME", {}},
        {"\\NAME", {}},
        {"C:NAME", {}},
        {"C:\\NAME", {"C:"}},
        {"A\\B/C\\F", {"A\\B/C", "A\\B", "A"}},
        {"\\A\\B\\", {"\\A\\B", "\\A"}},
        {"A\\\\F", {"A\\", "A"}},
    };
    for (const auto& c : cases) {
        Climb result = climb(c.path);
        EXPECT_EQ(result.removed, c.removed) << c.path;
        EXPECT_EQ(result.status, c.removed.empty() ? no_directory_named : directories_removed)
            << c.path;
        EXPECT_EQ(result.output, "") << c.path;
    }
}

TEST(Walk, OnlyAFirstFailureIsReportedAndEveryFailureEndsTheClimb)
{
    Climb first = climb("A\\B\\C\\F", 0);
    EXPECT_EQ(first.status, no_directory_removed);
    EXPECT_EQ(first.removed, List{"A\\B\\C"});
    EXPECT_EQ(first.output, "Failed to remove directory 'A\\B\\C'\n");

    // A\B\C goes, then A\B fails, so A is never asked for.
    Climb later = climb("A\\B\\C\\F", 1);
    EXPECT_EQ(later.status, directories_removed);
    EXPECT_EQ(later.removed, (List{"A\\B\\C", "A\\B"}));
    EXPECT_EQ(later.output, "");
}

} // namespace
