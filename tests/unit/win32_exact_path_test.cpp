#include "exact_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dosfs::longest_host_path;

// The longest path any case below makes, and more.
constexpr size_t room = 96;

struct Start {
    const wchar_t* typed;
    const wchar_t* start;
    size_t length;
};

// What Win32 is asked to resolve, for each form a path may begin with.
const Start starts[] = {
    {L"", L".", 0},
    {L"NAME", L".", 0},
    {L"D1\\X", L".", 0},
    {L"C:", L"C:.", 2},
    {L"y:Q\\X", L"y:.", 2},
    {L"C:\\X", L"C:\\", 3},
    {L"C:/X", L"C:/", 3},
    {L"\\X", L"\\", 1},
    {L"/D1/X", L"/", 1},
    {L"\\\\server\\share\\D1\\X", L"\\\\server\\share\\", 14},
    {L"\\\\server\\share", L"\\\\server\\share\\", 14},
    {L"//server/share/X", L"//server/share\\", 14},
    {L"\\\\?\\C:\\D.\\X", L"\\\\?\\C:\\", 6},
    {L"\\\\.\\C:\\D.\\X", L"\\\\.\\C:\\", 6},
    {L"//./C:/D./X", L"//./C:\\", 6},
    {L"\\\\?\\UNC\\server\\share\\X", L"\\\\?\\UNC\\server\\share\\", 20},
    {L"\\\\.\\UNC\\server\\share\\X", L"\\\\.\\UNC\\server\\share\\", 20},
};

TEST(ExactPath, AsksWin32OnlyForWhereThePathBegins)
{
    for (const Start& s : starts) {
        SCOPED_TRACE(testing::Message() << std::wstring(s.typed).size() << " units");
        EXPECT_EQ(dosfs::start_length(s.typed), s.length);
        wchar_t start[room];
        ASSERT_TRUE(dosfs::resolution_start(s.typed, start));
        EXPECT_EQ(std::wstring(start), s.start);
    }
}

// The start, and the character that ends it, with its NUL: one unit less
// fails.
TEST(ExactPath, TheStartNeedsRoomForItsEnd)
{
    wchar_t exact[4];
    EXPECT_TRUE(dosfs::resolution_start(L"C:X", exact));
    EXPECT_EQ(std::wstring(exact), L"C:.");
    wchar_t short_of_one[3];
    EXPECT_FALSE(dosfs::resolution_start(L"C:X", short_of_one));
    EXPECT_FALSE(dosfs::resolution_start(L"C:\\X", short_of_one));
}

struct Exact {
    const wchar_t* typed;
    const wchar_t* resolved; // what GetFullPathNameW answers for the start
    const wchar_t* device;
    size_t root;
};

// Every component after the start is taken as typed, trailing dots and blanks
// included; "." and ".." by their text and never above the root.
const Exact exacts[] = {
    {L"D \\X", L"C:\\work", L"\\\\?\\C:\\work\\D \\X", 7},
    {L"D.\\X", L"C:\\work", L"\\\\?\\C:\\work\\D.\\X", 7},
    {L"D1\\. .", L"C:\\work", L"\\\\?\\C:\\work\\D1\\. .", 7},
    {L"NUL\\CON.TXT", L"C:\\work", L"\\\\?\\C:\\work\\NUL\\CON.TXT", 7},
    {L"a\\.\\b\\..\\c", L"C:\\work", L"\\\\?\\C:\\work\\a\\c", 7},
    {L"..\\..\\..\\X", L"C:\\work", L"\\\\?\\C:\\X", 7},
    {L"a//b\\\\c/", L"C:\\work", L"\\\\?\\C:\\work\\a\\b\\c", 7},
    {L"C:\\", L"C:\\", L"\\\\?\\C:\\", 7},
    {L"C:\\..\\X", L"C:\\", L"\\\\?\\C:\\X", 7},
    {L"\\D.\\X", L"C:\\", L"\\\\?\\C:\\D.\\X", 7},
    // A drive's current directory, as its "=Y:" variable gives it.
    {L"Y:Q.\\X", L"Y:\\SUB", L"\\\\?\\Y:\\SUB\\Q.\\X", 7},
    {L"Y:", L"Y:\\", L"\\\\?\\Y:\\", 7},
    // A share, answered with or without its closing separator.
    {L"\\\\server\\share\\D.\\X", L"\\\\server\\share\\", L"\\\\?\\UNC\\server\\share\\D.\\X", 21},
    {L"\\\\server\\share", L"\\\\server\\share", L"\\\\?\\UNC\\server\\share\\", 21},
    {L"\\\\server\\share\\..\\..\\X", L"\\\\server\\share\\", L"\\\\?\\UNC\\server\\share\\X", 21},
    // "\\.\" paths become "\\?\" ones; Win32 would read their rest as a plain
    // path's.
    {L"\\\\.\\C:\\E.\\", L"\\\\.\\C:\\", L"\\\\?\\C:\\E.", 7},
    {L"//./C:/E./X ", L"\\\\.\\C:\\", L"\\\\?\\C:\\E.\\X ", 7},
    {L"\\\\?\\C:\\E. \\X", L"\\\\?\\C:\\", L"\\\\?\\C:\\E. \\X", 7},
    {L"\\\\?\\UNC\\s\\h\\..\\..\\D.", L"\\\\?\\UNC\\s\\h\\", L"\\\\?\\UNC\\s\\h\\D.", 12},
    {L"\\\\.\\UNC\\s\\h\\D \\X", L"\\\\.\\UNC\\s\\h\\", L"\\\\?\\UNC\\s\\h\\D \\X", 12},
};

TEST(ExactPath, TakesEveryComponentAfterTheStartAsTyped)
{
    for (const Exact& e : exacts) {
        SCOPED_TRACE(testing::Message() << std::wstring(e.typed).size() << " units typed, "
                                        << std::wstring(e.device).size() << " expected");
        wchar_t device[room];
        size_t rest = dosfs::start_length(e.typed);
        EXPECT_EQ(dosfs::exact_path(e.resolved, e.typed + rest, device), e.root);
        EXPECT_EQ(std::wstring(device), e.device);
    }
}

// The whole path with its NUL must fit, at the longest path Windows has as
// anywhere else.
TEST(ExactPath, APathWithoutRoomForItsNulFails)
{
    const std::wstring expected = L"\\\\?\\C:\\w\\D1\\F.TXT";
    wchar_t fits[18];
    ASSERT_EQ(expected.size() + 1, sizeof fits / sizeof fits[0]);
    EXPECT_EQ(dosfs::exact_path(L"C:\\w", L"D1\\F.TXT", fits), 7u);
    EXPECT_EQ(std::wstring(fits), expected);
    wchar_t short_of_one[17];
    EXPECT_EQ(dosfs::exact_path(L"C:\\w", L"D1\\F.TXT", short_of_one), 0u);
    wchar_t no_room_for_the_start[6];
    EXPECT_EQ(dosfs::exact_path(L"C:\\w", L"X", no_room_for_the_start), 0u);

    // "\\?\C:\w\" and a name that makes the longest path.
    static wchar_t longest[longest_host_path];
    static wchar_t rest[longest_host_path];
    const size_t fill = longest_host_path - 1 - 9;
    for (size_t i = 0; i < fill; ++i)
        rest[i] = L'N';
    EXPECT_EQ(dosfs::exact_path(L"C:\\w", rest, longest), 7u);
    rest[fill] = L'N';
    EXPECT_EQ(dosfs::exact_path(L"C:\\w", rest, longest), 0u);
}

struct Colons {
    const char* path;
    bool valid;
};

// The only colon a path may hold is a drive designator's. A stream, or
// NTFS's name for a directory itself, is never a plain file's name, in any
// form of path.
const Colons colons[] = {
    {"", true},
    {"X", true},
    {"C:", true},
    {"C:X", true},
    {"C:\\BUILD\\OBJ\\", true},
    {"1:\\X", true},
    {"\\\\?\\C:\\X", true},
    {"\\\\.\\C:\\X", true},
    {"//./C:/X", true},
    {"\\\\?\\UNC\\server\\share\\X", true},
    {"\\\\server\\share\\X", true},
    {"X:\\BUILD\\OBJ::$INDEX_ALLOCATION", false},
    {"BUILD\\OBJ::$INDEX_ALLOCATION\\", false},
    {"a.txt:s", false},
    {"obj::$DATA", false},
    {"D1\\a.txt:s:$DATA", false},
    {"C::X", false},
    {":X", false},
    {"CC:\\X", false},
    {"D1\\C:\\X", false},
    {"C:\\D1:s\\X", false},
    {"\\\\?\\C:\\OBJ::$INDEX_ALLOCATION", false},
    {"\\\\.\\C:\\a:s", false},
    {"\\\\?\\:\\X", false},
    {"\\\\?\\C::", false},
    {"\\\\?C:\\X", false},
    {"\\\\server\\share\\OBJ::$INDEX_ALLOCATION", false},
    {"\\\\server\\share:s\\X", false},
    {"\\\\?\\UNC\\server\\share\\a.txt:s", false},
};

TEST(ExactPath, OnlyADriveDesignatorHoldsAColon)
{
    for (const Colons& c : colons) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dosfs::colons_are_drives(c.path), c.valid);
        std::wstring wide(c.path, c.path + std::char_traits<char>::length(c.path));
        EXPECT_EQ(dosfs::colons_are_drives(wide.c_str()), c.valid);
    }
}

struct Reading {
    const wchar_t* device;
    size_t root;
    size_t length;
};

// Win32 drops a last component's trailing dots and blanks, unless they are
// all of it; the root and the components before the last keep theirs.
const Reading readings[] = {
    {L"\\\\?\\C:\\B\\OBJ", 7, 12},  {L"\\\\?\\C:\\B\\OBJ.", 7, 12},
    {L"\\\\?\\C:\\B\\OBJ ", 7, 12}, {L"\\\\?\\C:\\B\\OBJ. .", 7, 12},
    {L"\\\\?\\C:\\B.\\OBJ", 7, 13}, {L"\\\\?\\C:\\B\\. .", 7, 12},
    {L"\\\\?\\C:\\B\\..", 7, 11},   {L"\\\\?\\C:\\", 7, 7},
    {L"\\\\?\\C:\\D ", 7, 8},       {L"\\\\?\\UNC\\s\\h\\X.", 12, 13},
};

TEST(ExactPath, ReadsTheLastComponentAsWin32Does)
{
    for (const Reading& r : readings) {
        SCOPED_TRACE(testing::Message() << std::wstring(r.device).size() << " units");
        EXPECT_EQ(dosfs::read_by_win32(r.device, r.root), r.length);
    }
}

TEST(ExactPath, KnowsADriveOnlyByItsRoot)
{
    EXPECT_EQ(dosfs::drive_of(L"C:\\windows"), 2);
    EXPECT_EQ(dosfs::drive_of(L"z:\\"), 25);
    EXPECT_EQ(dosfs::drive_of(L"A:\\"), 0);
    EXPECT_EQ(dosfs::drive_of(L"C:"), -1);
    EXPECT_EQ(dosfs::drive_of(L"C:windows"), -1);
    EXPECT_EQ(dosfs::drive_of(L"1:\\"), -1);
    EXPECT_EQ(dosfs::drive_of(L"\\\\?\\C:\\"), -1);
    EXPECT_EQ(dosfs::drive_of(L"\\\\server\\share\\"), -1);
}

} // namespace
