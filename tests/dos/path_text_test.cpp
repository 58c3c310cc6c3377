// The DOS services' reading of a path's text, and every scan that the
// programs make of a path through it, on the host under a Japanese DOS's code
// page 932: its lead bytes (81h-9Fh, E0h-FCh) are marked in the table where
// the DOS start-up code marks what 6300h answers. Each test runs with the
// table loaded; with no lead bytes every scan is the host's, which the other
// unit tests and the emulator runs cover.
#include "command_line.h"
#include "directory_walk.h"
#include "dosfs.h"
#include "path.h"
#include "path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> removals;
std::string refused_removal;

} // namespace

// Each removal succeeds but for the one path a test names, so that the walk
// goes as far as it can.
bool dosfs::remove_directory(const char* path)
{
    removals.push_back(path);
    return path != refused_removal;
}

namespace {

// The rows are written in UTF-8 and read as the bytes that code page 932
// gives each character: many end in 5Ch, the code of '\'.
struct Character {
    const char* utf8;
    const char* cp932;
};
const Character characters[] = {
    {"表", "\x95\x5c"}, {"ソ", "\x83\x5c"}, {"能", "\x94\x5c"}, {"十", "\x8f\x5c"},
    {"予", "\x97\x5c"}, {"機", "\x8b\x40"}, {"示", "\x8e\xa6"}, {"フ", "\x83\x74"},
    {"ト", "\x83\x67"}, {"ポ", "\x83\x7c"}, {"«", "\x95"},
};

// "«" stands for a lone lead byte (95h), which no character of the rows is.
std::string cp932(const std::string& utf8)
{
    std::string bytes;
    for (size_t i = 0; i < utf8.size();) {
        bool known = false;
        for (const Character& c : characters) {
            std::string from = c.utf8;
            if (utf8.compare(i, from.size(), from) == 0) {
                bytes += c.cp932;
                i += from.size();
                known = true;
                break;
            }
        }
        if (!known)
            bytes += utf8[i++];
    }
    return bytes;
}

class CodePage932 : public testing::Test {
  protected:
    void SetUp() override
    {
        for (int byte = 0x81; byte <= 0xfc; ++byte)
            lead_bytes[byte] = byte <= 0x9f || byte >= 0xe0;
        removals.clear();
        refused_removal.clear();
    }
};

TEST_F(CodePage932, TheStepTakesALeadByteAndTheByteAfterItButNeverTheNul)
{
    const struct {
        const char* text;
        size_t step;
    } cases[] = {{"表", 2},       {"ポ", 2},       {"A", 1},        {"\\", 1},
                 {"«", 1},        {"\x80", 1},     {"\xa0", 1},     {"\xfd", 1},
                 {"\xfc\x40", 2}, {"\x81\x40", 2}, {"\x9f\x40", 2}, {"\xe0\x40", 2}};
    for (const auto& c : cases) {
        std::string text = cp932(c.text);
        EXPECT_EQ(static_cast<size_t>(next_character(text.c_str()) - text.c_str()), c.step)
            << c.text;
    }
}

// The directory part is what the names-a-directory check, the search and the
// walk read: its end is the last separator read as a character.
TEST_F(CodePage932, TheDirectoryPartEndsAtTheLastSeparatorReadAsACharacter)
{
    const struct {
        const char* path;
        const char* part;
    } cases[] = {
        {"D:\\W\\表\\", "D:\\W\\表\\"},
        {"D:\\W\\表", "D:\\W\\"},
        {"D:\\W\\ソ\\", "D:\\W\\ソ\\"},
        {"D:\\W\\能\\", "D:\\W\\能\\"},
        {"D:\\W\\十\\", "D:\\W\\十\\"},
        {"D:\\W\\予\\", "D:\\W\\予\\"},
        {"D:\\W\\機能\\", "D:\\W\\機能\\"},
        {"D:\\W\\機能", "D:\\W\\"},
        {"表示\\SUB\\X", "表示\\SUB\\"},
        {"D:\\W\\ソフト\\OBJ\\", "D:\\W\\ソフト\\OBJ\\"},
        {"D:\\W\\DIR\\表", "D:\\W\\DIR\\"},
        {"D:\\W\\ポ\\", "D:\\W\\ポ\\"},
        {"D:\\W\\ポ", "D:\\W\\"},
        {"D:\\W\\DIR\\«", "D:\\W\\DIR\\"},
        {"D:\\«", "D:\\"},
        {"表", ""},
        {"C:表", "C:"},
        {"表/X", "表/"},
    };
    for (const auto& c : cases) {
        std::string path = cp932(c.path);
        EXPECT_EQ(directory_part_length(path.c_str()), static_cast<int16_t>(cp932(c.part).size()))
            << c.path;
    }
}

TEST_F(CodePage932, ARunOfSeparatorsIsToldFromTheCharacters)
{
    const struct {
        const char* typed;
        const char* merged;
    } cases[] = {
        {"D:\\W\\表\\", "D:\\W\\表\\"}, {"D:\\W\\表\\\\", "D:\\W\\表\\"},
        {"D:\\W\\表", "D:\\W\\表"},     {"D:\\\\W\\\\ソフト\\\\\\OBJ\\\\", "D:\\W\\ソフト\\OBJ\\"},
        {"表示\\\\SUB", "表示\\SUB"},   {"\\\\表\\\\", "\\\\表\\"},
        {"D:\\\\«", "D:\\«"},           {"D:\\W\\ポ\\\\", "D:\\W\\ポ\\"},
    };
    for (const auto& c : cases) {
        std::string path = cp932(c.typed);
        std::string copy(path.size() + 1, 'x');
        dosfs::merge_separators(copy.data(), path.c_str());
        EXPECT_EQ(std::string(copy.c_str()), cp932(c.merged)) << c.typed;
        dosfs::merge_separators(path.data(), path.c_str());
        EXPECT_EQ(std::string(path.c_str()), cp932(c.merged)) << c.typed;
    }
}

TEST_F(CodePage932, AWildcardMakesAPathNotValidOnlyBeforeASeparatorReadAsACharacter)
{
    const struct {
        const char* path;
        bool valid;
    } cases[] = {
        {"D:\\W\\*表", true},     {"D:\\W\\?ソ", true},   {"D:\\W\\*表\\X", false},
        {"D:\\*\\表", false},     {"D:\\W\\表\"", false}, {"D:\\W\\表\\*.*", true},
        {"D:\\W\\*ソフト", true}, {"D:\\W\\*«", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dosfs::valid_path(cp932(c.path).c_str()), c.valid) << c.path;
}

using List = std::vector<std::string>;

// What Zapdir's walk removes for the pattern that the path gives: the path's
// directory part followed by the wildcard.
List walk(const char* path)
{
    std::string pattern = cp932(path);
    int16_t p = directory_part_length(pattern.c_str());
    pattern.resize(p);
    pattern += "*.*";
    remove_directories(pattern.data(), p);
    return removals;
}

TEST_F(CodePage932, TheWalkCutsOnlyAtSeparatorsReadAsCharacters)
{
    const struct {
        const char* path;
        List removed;
    } cases[] = {
        {"D:\\W\\表\\", {"D:\\W\\表", "D:\\W", "D:"}},
        {"表示\\SUB\\X", {"表示\\SUB", "表示"}},
        {"D:\\W\\DIR\\表", {"D:\\W\\DIR", "D:\\W", "D:"}},
        {"D:\\W\\ソフト\\OBJ\\", {"D:\\W\\ソフト\\OBJ", "D:\\W\\ソフト", "D:\\W", "D:"}},
        {"\\能\\十\\予\\", {"\\能\\十\\予", "\\能\\十", "\\能"}},
        {"機能\\ポ\\F", {"機能\\ポ", "機能"}},
        {"D:\\W\\DIR\\«", {"D:\\W\\DIR", "D:\\W", "D:"}},
        {"表", {}},
    };
    for (const auto& c : cases) {
        removals.clear();
        List expected;
        for (const std::string& removed : c.removed)
            expected.push_back(cp932(removed));
        EXPECT_EQ(walk(c.path), expected) << c.path;
    }
}

TEST_F(CodePage932, AFailedRemovalNamesTheDirectoryAsTyped)
{
    refused_removal = cp932("D:\\W\\DIR");
    std::string pattern = cp932("D:\\W\\DIR\\表");
    int16_t p = directory_part_length(pattern.c_str());
    testing::internal::CaptureStdout();
    ExitStatus status = remove_directories(pattern.data(), p);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              cp932("Failed to remove directory 'D:\\W\\DIR'\n"));
    EXPECT_EQ(status, no_directory_removed);
    EXPECT_EQ(removals, List{refused_removal});

    removals.clear();
    refused_removal = cp932("D:\\W\\表");
    pattern = cp932("D:\\W\\表\\*.*");
    testing::internal::CaptureStdout();
    status = remove_directories(pattern.data(), directory_part_length(pattern.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              cp932("Failed to remove directory 'D:\\W\\表'\n"));
    EXPECT_EQ(status, no_directory_removed);
}

TEST_F(CodePage932, TheCommandLineCountsNoSecondByteInARunOfBackslashes)
{
    const struct {
        const char* tail;
        List arguments;
    } cases[] = {
        {"\"D:\\W\\表\\\\\"", {"D:\\W\\表\\"}},
        {"\"D:\\W\\表\\\"", {"D:\\W\\表\""}},
        {"\"表\" X", {"表", "X"}},
        {"D:\\W\\ソ\\ 予", {"D:\\W\\ソ\\", "予"}},
        {"\"D:\\ソフト\\OBJ\\\\\" /Y", {"D:\\ソフト\\OBJ\\", "/Y"}},
        {"表\\\"X", {"表\"X"}},
        {"ポ\"A B\"", {"ポA B"}},
        {"A«", {"A«"}},
    };
    char program[] = "ZAPDIR";
    for (const auto& c : cases) {
        std::string tail = cp932(c.tail);
        command_line::Arguments arguments;
        command_line::split(tail.data(), static_cast<unsigned char>(tail.size()), program,
                            arguments);
        List expected;
        for (const std::string& argument : c.arguments)
            expected.push_back(cp932(argument));
        EXPECT_EQ(List(arguments.vector + 1, arguments.vector + arguments.count), expected)
            << c.tail;
    }
}

// The root by its text: a drive's root whatever DOS answers for its "." and
// "..", which a damaged root directory may list as entries.
TEST_F(CodePage932, ADirectoryPartOfDotsAfterALeadingSeparatorIsTheRoot)
{
    const struct {
        const char* part;
        bool root;
    } cases[] = {
        {"B:\\", true},      {"\\", true},           {"B:\\.\\", true},     {"B:\\..\\", true},
        {"B:/", true},       {"\\.\\..\\.\\", true}, {"B:\\.\\..\\", true}, {"B:", false},
        {"", false},         {"X\\", false},         {".\\", false},        {"..\\", false},
        {"B:.\\", false},    {"B:..\\", false},      {"B:\\X\\", false},    {"B:\\X\\..\\", false},
        {"B:\\表\\", false}, {"\\.X\\", false},      {"\\ポ\\", false},
    };
    for (const auto& c : cases) {
        std::string part = cp932(c.part);
        EXPECT_EQ(dosfs::names_root(part.c_str(), static_cast<int16_t>(part.size())), c.root)
            << c.part;
    }
}

} // namespace
