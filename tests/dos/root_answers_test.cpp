#include "root_answers.h"

#include <gtest/gtest.h>

namespace {

// What a find with attributes 16h answers for "DIR\." and "DIR\.." (nullptr
// for nothing found, whatever the error), as measured on each DOS; the emulator
// cannot show DOS 2.0's answers, so they are tested here alone.
struct Answers {
    const char* where;
    const char* dot;
    const char* dot_dot;
    bool root;
};

TEST(RootAnswers, TellARootOnEveryDos)
{
    const Answers cases[] = {
        {"DOS 2.0, X:\\", nullptr, nullptr, true},
        {"DOS 2.0, X:\\D", ".", "..", false},
        {"DOS 2.0, the current directory \\D", ".", "..", false},
        {"FreeDOS, X:\\ (.. fails with AX=3)", nullptr, nullptr, true},
        {"FreeDOS, X:\\D", "D", nullptr, false},
        {"DOSBox disk image, X:\\", nullptr, nullptr, true},
        {"DOSBox disk image, X:\\D", "D", nullptr, false},
        {"DOSBox host folder, X:\\", ".", ".", true},
        {"DOSBox host folder, X:\\D", "D", ".", false},
    };
    for (const Answers& c : cases)
        EXPECT_EQ(dosfs::answers_mark_root(c.dot, c.dot_dot), c.root) << c.where;
}

// Answers no DOS was seen to give: nothing found for "DIR\." is a root
// whatever "DIR\.." gives, and a "." that no ".." follows is no DOS 2.x
// subdirectory, so the files stay.
TEST(RootAnswers, AnyOtherAnswerKeepsTheFiles)
{
    const char* dot_dots[] = {nullptr, "", ".", "..", "...", "..X", "D", ".X"};
    for (const char* dot_dot : dot_dots)
        EXPECT_TRUE(dosfs::answers_mark_root(nullptr, dot_dot)) << (dot_dot ? dot_dot : "nothing");
    const char* not_dot_dots[] = {nullptr, "", ".", "...", "..X", "D", ".X"};
    for (const char* dot_dot : not_dot_dots)
        EXPECT_TRUE(dosfs::answers_mark_root(".", dot_dot)) << (dot_dot ? dot_dot : "nothing");
}

} // namespace
