/*
 * Splits each tail of the shared table with the DOS start-up splitter, then checks the argument
 * count, argv[0], the closing null pointer and the argument texts.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

char program[] = "ZAPDIR";

struct TailCase {
    const char* name;
    std::string tail;
    std::vector<std::string> arguments;
};

// The table that the emulator run of the start-up code reads as well.
const TailCase tail_cases[] = {
#include "command_tails.inc"
};

TEST(CommandLine, SplitsEveryTailOfTheTable)
{
    for (const TailCase& c : tail_cases) {
        SCOPED_TRACE(c.name);
        command_line::Arguments arguments;
        command_line::split(c.tail.data(), static_cast<unsigned char>(c.tail.size()), program,
                            arguments);
        // The count includes the program name, hence the 1 added. A wrong count stops the test
        // here, since the checks below index the vector with it.
        ASSERT_EQ(arguments.count, static_cast<int>(c.arguments.size()) + 1);
        EXPECT_EQ(arguments.vector[0], program);
        EXPECT_EQ(arguments.vector[arguments.count], nullptr);
        EXPECT_EQ(
            std::vector<std::string>(arguments.vector + 1, arguments.vector + arguments.count),
            c.arguments);
    }
}

} // namespace
