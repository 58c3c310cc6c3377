#include "path_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PartCase {
    const char* path;
    int16_t directory_part;
};

TEST(DirectoryPart, EndsAfterTheLastSeparatorOrDrive)
{
    const PartCase cases[] = {
        {"", 0},         {"NAME", 0},      {"\\", 1},     {"/NAME", 1}, {"A\\B\\C", 4},
        {"A/B\\C", 4},   {"A\\B/", 4},     {"A\\\\C", 3}, {"C:", 2},    {"C:NAME", 2},
        {"c:\\NAME", 3}, {"C:D\\NAME", 4}, {"1:NAME", 0}, {":NAME", 0}, {"CD:NAME", 0},
        {"Z:\\", 3},     {"A:B:C", 2},     {"\\\\", 2},
    };
    for (const PartCase& c : cases)
        EXPECT_EQ(directory_part_length(c.path), c.directory_part) << c.path;
}

// The directories the walk would remove, in order, when nothing stops it.
std::vector<std::string> walk(const char* path)
{
    std::string buffer = path;
    std::vector<std::string> removed;
    int16_t p = directory_part_length(buffer.c_str());
    for (int16_t c = closing_separator(buffer.c_str(), p - 1); c > 0;
         c = closing_separator(buffer.c_str(), c)) {
        buffer[c] = '\0';
        removed.push_back(buffer.c_str());
    }
    return removed;
}

TEST(Walk, CutsAtEachSeparatorButTheFirstCharacter)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(walk("NAME"), List{});
    EXPECT_EQ(walk("\\NAME"), List{});
    EXPECT_EQ(walk("C:NAME"), List{});
    EXPECT_EQ(walk("C:\\NAME"), List{"C:"});
    EXPECT_EQ(walk("A\\B/C\\F"), (List{"A\\B/C", "A\\B", "A"}));
    EXPECT_EQ(walk("\\A\\B\\"), (List{"\\A\\B", "\\A"}));
    EXPECT_EQ(walk("A\\\\F"), (List{"A\\", "A"}));
}

} // namespace
