/*
 * Runs one table of paths through directory_part_length as char and as UTF-16 text, so both forms
 * must give the same lengths.
 */
#include "path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PartCase {
    const char* path;
    int16_t directory_part;
};

// A colon counts only right after a single leading letter: "1:NAME" and "CD:NAME" give 0, and
// "A:B:C" gives 2.
const PartCase part_cases[] = {
    {"", 0},       {"NAME", 0},   {"\\", 1},      {"/NAME", 1},  {"A\\B\\C", 4},  {"A/B\\C", 4},
    {"A\\B/", 4},  {"A\\\\C", 3}, {"C:", 2},      {"C:NAME", 2}, {"c:\\NAME", 3}, {"C:D\\NAME", 4},
    {"1:NAME", 0}, {":NAME", 0},  {"CD:NAME", 0}, {"Z:\\", 3},   {"A:B:C", 2},    {"\\\\", 2},
};

TEST(DirectoryPart, EndsAfterTheLastSeparatorOrDrive)
{
    for (const PartCase& c : part_cases)
        EXPECT_EQ(directory_part_length(c.path), c.directory_part) << c.path;
}

// The Win32 services read UTF-16 paths by the same rule.
TEST(DirectoryPart, IsTheSameInUtf16)
{
    for (const PartCase& c : part_cases) {
        // Each char is widened to one unit, which keeps the text the same only while the table's
        // paths are ASCII.
        std::u16string wide(c.path, c.path + std::char_traits<char>::length(c.path));
        EXPECT_EQ(directory_part_length(wide.c_str()), c.directory_part) << c.path;
    }
}

} // namespace
