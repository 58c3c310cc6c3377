#include "file_search.h"

#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

namespace {

constexpr const char* none[] = {nullptr};

// The room a search needs beside "AB\": the longest name and its NUL.
constexpr int16_t exact_room = 3 + dosfs::name_max + 1;

struct FileSearch : testing::Test {
    char name[144];
    FileNames walk{name, 144};
    void SetUp() override
    {
        memset(name, 'x', sizeof name);
        walk.record = {};
        walk.capacity = 144;
        dosfs::script = {};
        dosfs::script.names = none;
    }
    // Whether every byte from capacity on is as SetUp left it.
    bool untouched_from(int16_t capacity) const
    {
        for (size_t i = capacity; i < sizeof name; ++i) {
            if (name[i] != 'x')
                return false;
        }
        return true;
    }
};

TEST_F(FileSearch, FullNamesCarryTheDirectoryPart)
{
    constexpr const char* names[] = {"A.TXT", "ABCDEFGH.TXT", nullptr};
    dosfs::script.names = names;
    ASSERT_EQ(first_file_name("C:\\D/*.*", walk), 1);
    EXPECT_STREQ(name, "C:\\D/A.TXT");
    ASSERT_EQ(next_file_name("C:\\D/*.*", walk), 1);
    EXPECT_STREQ(name, "C:\\D/ABCDEFGH.TXT");
    EXPECT_EQ(next_file_name("C:\\D/*.*", walk), 0);
    EXPECT_STREQ(name, "C:\\D/");
}

TEST_F(FileSearch, DriveWithoutSeparatorStaysInTheName)
{
    constexpr const char* names[] = {"A.TXT", nullptr};
    dosfs::script.names = names;
    ASSERT_EQ(first_file_name("A:*.*", walk), 1);
    EXPECT_STREQ(name, "A:A.TXT");
    ASSERT_EQ(first_file_name("*.*", walk), 1);
    EXPECT_STREQ(name, "A.TXT");
}

// The caller sizes its buffer for the directory part and the longest name: a
// search must accept that room and keep within it.
TEST_F(FileSearch, LongestNameFitsTheRoomItNeedsAndNoMore)
{
    constexpr const char* names[] = {"ABCDEFGH.TXT", nullptr};
    dosfs::script.names = names;
    walk.capacity = exact_room;
    ASSERT_EQ(first_file_name("AB\\*.*", walk), 1);
    EXPECT_STREQ(name, "AB\\ABCDEFGH.TXT");
    EXPECT_TRUE(untouched_from(exact_room));
    EXPECT_EQ(next_file_name("AB\\*.*", walk), 0);
    EXPECT_STREQ(name, "AB\\");
    EXPECT_TRUE(untouched_from(exact_room));
}

TEST_F(FileSearch, TransferAreaPointsAtTheRecordOnlyDuringTheFind)
{
    dosfs::TransferArea before = dosfs::transfer_area();
    constexpr const char* names[] = {"A", nullptr};
    dosfs::script.names = names;
    first_file_name("D\\*.*", walk);
    EXPECT_EQ(dosfs::script.area_during_find, &walk.record);
    EXPECT_EQ(dosfs::transfer_area(), before);
    dosfs::script.area_during_find = nullptr;
    next_file_name("D\\*.*", walk);
    EXPECT_EQ(dosfs::script.area_during_find, &walk.record);
    EXPECT_EQ(dosfs::transfer_area(), before);
}

// A search that ends, or breaks off unreadable, at the first find or at a
// later one, says which, leaves the directory part alone in the name (not the
// name found before) and gives the transfer area back.
TEST_F(FileSearch, EveryEndLeavesTheDirectoryPartAndTheTransferArea)
{
    struct EndCase {
        bool after_a_name;
        bool unreadable;
        int16_t answer;
    };
    const EndCase cases[] = {
        {false, false, 0}, {false, true, -1}, {true, false, 0}, {true, true, -1}};
    constexpr const char* one[] = {"A.TXT", nullptr};
    dosfs::TransferArea before = dosfs::transfer_area();
    for (const EndCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "after a name " << c.after_a_name << ", unreadable " << c.unreadable);
        SetUp();
        dosfs::script.names = c.after_a_name ? one : none;
        dosfs::script.unreadable = c.unreadable;
        walk.capacity = exact_room;
        int16_t answer = first_file_name("AB\\*.*", walk);
        if (c.after_a_name) {
            ASSERT_EQ(answer, 1);
            answer = next_file_name("AB\\*.*", walk);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_STREQ(name, "AB\\");
        EXPECT_TRUE(untouched_from(exact_room));
        EXPECT_EQ(dosfs::transfer_area(), before);
    }
}

// The message goes to standard output, which the dying child hands to stderr
// here so that the death test can read it.
TEST_F(FileSearch, LessRoomEndsTheProgramWithStatusSix)
{
    const char* message = "^Zapdir: supplied path 'AB.\\*\\.\\*' is too long\n$";
    EXPECT_EXIT(
        {
            dup2(2, 1);
            walk.capacity = exact_room - 1;
            first_file_name("AB\\*.*", walk);
        },
        testing::ExitedWithCode(6), message);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            walk.capacity = exact_room - 1;
            next_file_name("AB\\*.*", walk);
        },
        testing::ExitedWithCode(6), message);
}

} // namespace
