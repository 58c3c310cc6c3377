/*
 * Checks directory_part_length against a table of paths, each paired with the index just past its
 * last separator or, without one, its drive designator.
 */
#include "path_parts.h"

#include <gtest/gtest.h>

namespace {

struct PartCase {
    const char* path;
    int16_t directory_part;
};

TEST(DirectoryPart, EndsAfterTheLastSeparatorOrDrive)
{
    // "1:NAME" gives 0, as a digit is no drive letter.
    const PartCase cases[] = {
        {"", 0},         {"NAME", 0},      {"\\", 1},     {"/NAME", 1}, {"A\\B\\C", 4},
        {"A/B\\C", 4},   {"A\\B/", 4},     {"A\\\\C", 3}, {"C:", 2},    {"C:NAME", 2},
        {"c:\\NAME", 3}, {"C:D\\NAME", 4}, {"1:NAME", 0}, {":NAME", 0}, {"CD:NAME", 0},
        {"Z:\\", 3},     {"A:B:C", 2},     {"\\\\", 2},
    };
    for (const PartCase& c : cases)
        EXPECT_EQ(directory_part_length(c.path), c.directory_part) << c.path;
}

} // namespace
