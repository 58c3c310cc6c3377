#include "file_search.h"

#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

namespace {

constexpr const char* none[] = {nullptr};

struct FileSearch : testing::Test {
    dosfs::SearchRecord record{};
    char name[144];
    void SetUp() override
    {
        memset(name, 'x', sizeof name);
        dosfs::script = {none, false, nullptr};
    }
};

TEST_F(FileSearch, FullNamesCarryTheDirectoryPart)
{
    constexpr const char* names[] = {"A.TXT", "ABCDEFGH.TXT", nullptr};
    dosfs::script.names = names;
    ASSERT_EQ(first_file_name("C:\\D/*.*", 0, record, 144, name), 1);
    EXPECT_STREQ(name, "C:\\D/A.TXT");
    ASSERT_EQ(next_file_name("C:\\D/*.*", record, 144, name), 1);
    EXPECT_STREQ(name, "C:\\D/ABCDEFGH.TXT");
    EXPECT_EQ(next_file_name("C:\\D/*.*", record, 144, name), 0);
    EXPECT_STREQ(name, "C:\\D/");
}

TEST_F(FileSearch, DriveWithoutSeparatorStaysInTheName)
{
    constexpr const char* names[] = {"A.TXT", nullptr};
    dosfs::script.names = names;
    ASSERT_EQ(first_file_name("A:*.*", 0, record, 144, name), 1);
    EXPECT_STREQ(name, "A:A.TXT");
    ASSERT_EQ(first_file_name("*.*", 0, record, 144, name), 1);
    EXPECT_STREQ(name, "A.TXT");
}

TEST_F(FileSearch, NameIsCutAfterTwelveCharacters)
{
    constexpr const char* names[] = {"ABCDEFGHIJKLMN", nullptr};
    dosfs::script.names = names;
    ASSERT_EQ(first_file_name("D\\*.*", 0, record, 144, name), 1);
    EXPECT_STREQ(name, "D\\ABCDEFGHIJKL");
}

TEST_F(FileSearch, TransferAreaPointsAtTheRecordOnlyDuringTheFind)
{
    dosfs::TransferArea before = dosfs::transfer_area();
    constexpr const char* names[] = {"A", nullptr};
    dosfs::script.names = names;
    first_file_name("D\\*.*", 0, record, 144, name);
    EXPECT_EQ(dosfs::script.area_during_find, &record);
    EXPECT_EQ(dosfs::transfer_area(), before);
    next_file_name("D\\*.*", record, 144, name);
    EXPECT_EQ(dosfs::script.area_during_find, &record);
    EXPECT_EQ(dosfs::transfer_area(), before);
}

TEST_F(FileSearch, FailedFindLeavesTheDirectoryPartAndNulsTheRest)
{
    dosfs::script.fail_first = true;
    EXPECT_EQ(first_file_name("AB\\*.*", 0, record, 20, name), 0);
    EXPECT_STREQ(name, "AB\\");
    for (int i = 6; i < 20; ++i)
        EXPECT_EQ(name[i], '\0') << i;
    EXPECT_EQ(name[20], 'x');
}

TEST_F(FileSearch, RoomForThirteenMoreIsEnough)
{
    EXPECT_EQ(first_file_name("AB\\*.*", 0, record, 3 + 13, name), 0);
}

// The message goes to standard output, which the dying child hands to stderr
// here so that the death test can read it.
TEST_F(FileSearch, LessRoomEndsTheProgramWithStatusSix)
{
    const char* message = "^Zapdir: supplied path 'AB.\\*\\.\\*' is too long\n$";
    EXPECT_EXIT(
        {
            dup2(2, 1);
            first_file_name("AB\\*.*", 0, record, 3 + 12, name);
        },
        testing::ExitedWithCode(6), message);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            next_file_name("AB\\*.*", record, 3 + 12, name);
        },
        testing::ExitedWithCode(6), message);
}

} // namespace
