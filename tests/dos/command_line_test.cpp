#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

char program[] = "ZAPDIR";

std::vector<std::string> split(const std::string& tail)
{
    command_line::Arguments arguments;
    command_line::split(tail.data(), static_cast<int>(tail.size()), program, arguments);
    EXPECT_EQ(arguments.vector[0], program);
    EXPECT_EQ(arguments.vector[arguments.count], nullptr);
    return std::vector<std::string>(arguments.vector + 1, arguments.vector + arguments.count);
}

struct SplitCase {
    const char* tail;
    std::vector<std::string> arguments;
};

TEST(CommandLine, SplitsByTheStartUpRules)
{
    const SplitCase cases[] = {
        {"", {}},
        {" \t  ", {}},
        {"A", {"A"}},
        {"  A\tB  C ", {"A", "B", "C"}},
        {"\"\"", {""}},
        {"\"\" \"\"", {"", ""}},
        {"A \"\"", {"A", ""}},
        {"\"\"\"\"", {""}},
        {"\"A B\"", {"A B"}},
        {"A\" \"B", {"A B"}},
        {"\"A\tB", {"A\tB"}},
        {"A\"\"B", {"AB"}},
        {"\\", {"\\"}},
        {"A\\\\B\\", {"A\\\\B\\"}},
        {"\\\"", {"\""}},
        {"\\\\\"A B\"", {"\\A B"}},
        {"\\\\\\\"A B", {"\\\"A", "B"}},
        {"\"A\\\\\" B", {"A\\", "B"}},
        {"\"A\\\" B\"", {"A\" B"}},
        {"A\\\\\\\\\"B\"", {"A\\\\B"}},
        {"*.* ?", {"*.*", "?"}},
        {"D1\\ \"NO DIR\\F\"", {"D1\\", "NO DIR\\F"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(split(c.tail), c.arguments) << c.tail;
}

// The fullest tail DOS can pass, one-letter arguments all the way, fills
// both the text and the vector exactly.
TEST(CommandLine, FullestTailFits)
{
    std::string tail;
    std::vector<std::string> expected;
    while (tail.size() + 2 <= command_line::tail_max) {
        tail += "A ";
        expected.push_back("A");
    }
    tail += "A";
    expected.push_back("A");
    ASSERT_EQ(tail.size(), static_cast<size_t>(command_line::tail_max));
    EXPECT_EQ(split(tail), expected);
}

TEST(CommandLine, ReadsNoFurtherThanTheLongestTail)
{
    std::string tail(command_line::tail_max, 'A');
    EXPECT_EQ(split(tail + " B"), std::vector<std::string>{tail});
}

} // namespace
