#include "arguments.h"

#include "dosfs.h"
#include "message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dosfs::Entry;

// The command line as main gets it: the program's name, then arguments.
struct CommandLine {
    std::vector<std::string> text;
    std::vector<char*> argv;
    explicit CommandLine(const std::vector<std::string>& arguments) : text{"zapdir"}
    {
        text.insert(text.end(), arguments.begin(), arguments.end());
        for (std::string& t : text)
            argv.push_back(t.data());
        argv.push_back(nullptr);
    }
    int argc() const
    {
        return static_cast<int>(text.size());
    }
};

std::string message_name(const char* message)
{
    return message == nullptr ? "nothing" : message;
}

TEST(Arguments, TheFirstArgumentAsksForUsageVersionOrAPath)
{
    const struct {
        std::vector<std::string> arguments;
        Request asked;
    } cases[] = {
        {{}, usage_asked},
        {{"/?"}, usage_asked},
        {{"//"}, usage_asked},
        {{"/HeLp"}, usage_asked},
        {{"-"}, usage_asked},
        {{"-rf", "D1\\"}, usage_asked},
        {{"--VERSION"}, version_asked},
        {{"--versio"}, usage_asked},
        {{"/HEL"}, path_given},
        {{"/helpx"}, path_given},
        {{"D1\\", "/?"}, path_given},
        {{""}, path_given},
    };
    for (const auto& c : cases) {
        CommandLine line(c.arguments);
        EXPECT_EQ(request(line.argc(), line.argv.data()), c.asked)
            << (c.arguments.empty() ? "" : c.arguments[0]);
    }
}

// Each rule on the arguments as typed, and which one speaks first where
// several would: the length, then validity, then what follows. None looks at
// the file system.
TEST(Arguments, RulesOnTheTextRefuseInTheirOrderWithoutALookUp)
{
    const std::string longest = "D1\\" + std::string(124, 'X');
    const std::string too_long = longest + "X";
    const struct {
        std::vector<std::string> arguments;
        bool line_cut;
        const char* refusal;
    } cases[] = {
        {{"D1\\"}, false, nullptr},
        {{longest}, false, nullptr},
        {{too_long}, false, path_too_long},
        {{"D1\\"}, true, path_too_long},
        {{""}, false, path_not_valid},
        {{"D\"1\\"}, false, path_not_valid},
        // Switches, options and empty arguments after the path are ignored.
        {{"D1\\", "/Y", "/q", "//", "/HELP", "/hElP", "-rf", "--", "-", ""}, false, nullptr},
        // Any other further argument is what a shell left of a split path,
        // or of an expanded wildcard.
        {{"MY", "BUILD\\OBJ\\"}, false, path_followed},
        {{"D1\\", "D2\\"}, false, path_followed},
        {{"OBJ\\", "A.C", "B.C"}, false, path_followed},
        {{"D1\\", "/Y", "1"}, false, path_followed},
        {{"D1\\", "/YES"}, false, path_followed},
        {{"D1\\", "/HELPS"}, false, path_followed},
        {{"D1\\", " "}, false, path_followed},
        {{"D1\\", "\t"}, false, path_followed},
        // A cut can only be the last argument's, so it is not the first's.
        {{"D1\\", "/Y"}, true, nullptr},
        // The first argument's own refusals come first.
        {{too_long, "X"}, false, path_too_long},
        {{"", "D1\\"}, false, path_not_valid},
        {{"D\"1", "X"}, false, path_not_valid},
    };
    for (const auto& c : cases) {
        dosfs::script = {};
        dosfs::script.line_cut = c.line_cut;
        CommandLine line(c.arguments);
        EXPECT_EQ(message_name(argument_refusal(line.argc(), line.argv.data())),
                  message_name(c.refusal))
            << c.arguments[0] << " followed by " << c.arguments.size() - 1;
        EXPECT_EQ(dosfs::script.lookups, 0) << c.arguments[0];
    }
}

// The last component is looked up only where its text leaves the question
// open: "." and ".." name directories, a wildcard and an empty name none.
TEST(Arguments, TheLastComponentIsRefusedWhereItNamesADirectory)
{
    const dosfs::KindAnswer kinds[] = {
        {"D1", Entry::directory},          {"D1\\SUB", Entry::directory},
        {"C:D1", Entry::directory},        {"D1\\B.TXT", Entry::file},
        {"D1\\S*", Entry::directory},      {"LOOP\\F", Entry::unknown},
        {"D1\\..\\SUB", Entry::directory}, {nullptr, Entry::none},
    };
    const struct {
        const char* path;
        const char* refusal;
        int lookups;
    } cases[] = {
        {"D1", path_names_directory, 1},
        {"D1\\SUB", path_names_directory, 1},
        {"C:D1", path_names_directory, 1},
        {"D1\\..\\SUB", path_names_directory, 1},
        {"D1\\B.TXT", nullptr, 1},
        {"D1\\NOSUCH", nullptr, 1},
        {"LOOP\\F", path_not_checked, 1},
        {"D1\\", nullptr, 0},
        {"C:", nullptr, 0},
        {"D1\\S*", nullptr, 0},
        {"D1\\?", nullptr, 0},
        {".", path_names_directory, 0},
        {"..", path_names_directory, 0},
        {"D1\\.", path_names_directory, 0},
        {"C:..", path_names_directory, 0},
        {"...", nullptr, 1},
        {".X", nullptr, 1},
    };
    for (const auto& c : cases) {
        dosfs::script = {};
        dosfs::script.kinds = kinds;
        EXPECT_EQ(message_name(name_refusal(c.path)), message_name(c.refusal)) << c.path;
        EXPECT_EQ(dosfs::script.lookups, c.lookups) << c.path;
    }
}

} // namespace
