// The POSIX file services, called as the programs call them, where a run of
// a whole program cannot reach: between a search and a deletion, and in a
// scratch directory that this build of the services takes for the root.
#include "dosfs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void make_file(const fs::path& path)
{
    std::ofstream(path) << "x";
}

// One record for every test, as a program has: the services remember the
// search that found an entry last, which must outlive each test.
dosfs::SearchRecord record;

// Each test has a fresh tree under a directory of its own.
struct PosixServices : testing::Test {
    fs::path base;
    fs::path saved_cwd = fs::current_path();

    void SetUp() override
    {
        base = fs::temp_directory_path() / ("dosfs-posix-" + std::to_string(getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
        // The scratch root exists as "/" always does: a root that cannot be
        // looked at would keep every directory's files.
        fs::create_directories(DOSFS_SYSTEM_ROOT);
        dosfs::set_transfer_area(record);
    }
    void TearDown() override
    {
        fs::current_path(saved_cwd);
        fs::remove_all(base);
    }
    static std::string found()
    {
        return dosfs::found_name(record);
    }
};

// The entry a search has just found is deleted in the directory the search
// opened, even when a component of its path has since become a link to
// somewhere else that holds a file of the same name.
TEST_F(PosixServices, FoundEntryIsDeletedInTheDirectoryThatWasSearched)
{
    fs::create_directories(base / "A/D");
    fs::create_directories(base / "ELSEWHERE/D");
    make_file(base / "A/D/F");
    make_file(base / "ELSEWHERE/D/F");
    std::string directory = (base / "A/D/").string();
    ASSERT_EQ(dosfs::find_first((directory + "*.*").c_str(), dosfs::plain_files),
              dosfs::Search::found);
    ASSERT_EQ(found(), "F");

    fs::rename(base / "A", base / "SEARCHED");
    fs::create_directory_symlink(base / "ELSEWHERE", base / "A");
    EXPECT_TRUE(dosfs::delete_file((directory + "F").c_str(), record));
    EXPECT_FALSE(fs::exists(base / "SEARCHED/D/F"));
    EXPECT_TRUE(fs::exists(base / "ELSEWHERE/D/F"));
}

// Makes D/F alone in D, a regular file or a dangling link as kind says, and
// finds it.
void find_the_only_entry(const fs::path& base, const char* kind)
{
    fs::remove_all(base / "D");
    fs::create_directories(base / "D");
    if (std::string(kind) == "file")
        make_file(base / "D/F");
    else
        fs::create_symlink("NOWHERE", base / "D/F");
    ASSERT_EQ(dosfs::find_first((base / "D/*.*").c_str(), dosfs::plain_files),
              dosfs::Search::found);
    ASSERT_EQ(dosfs::found_name(record), std::string("F"));
}

// Another program may delete a found entry first: a plain file or a link
// that is already gone counts as deleted, not as a file that stays.
TEST_F(PosixServices, EntryGoneBeforeItsDeletionCountsAsDeleted)
{
    for (const char* kind : {"file", "link"}) {
        SCOPED_TRACE(kind);
        find_the_only_entry(base, kind);
        fs::remove(base / "D/F");
        EXPECT_TRUE(dosfs::delete_file((base / "D/F").c_str(), record));
        EXPECT_EQ(dosfs::find_next(), dosfs::Search::none);
    }
}

// Leaves a socket at path, as a server that has gone leaves one.
void make_socket(const fs::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(s);
}

// Finds D/F, a regular file or a link as kind says, then puts another kind of
// entry in its place, as another program may before F's turn comes: the
// deletion fails and that entry stays.
void expect_replacement_kept(const fs::path& base, const char* kind, const char* other,
                             void (*replace)(const fs::path&), fs::file_type left)
{
    SCOPED_TRACE(std::string(other) + " in place of a found " + kind);
    find_the_only_entry(base, kind);
    fs::remove(base / "D/F");
    replace(base / "D/F");
    EXPECT_FALSE(dosfs::delete_file((base / "D/F").c_str(), record));
    EXPECT_EQ(fs::symlink_status(base / "D/F").type(), left);
}

// Only a regular file or a link is deleted, whatever the search saw: a FIFO,
// a socket or a directory that has taken a found entry's place stays.
TEST_F(PosixServices, OtherKindInPlaceOfFoundEntryStays)
{
    for (const char* kind : {"file", "link"}) {
        expect_replacement_kept(
            base, kind, "a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); },
            fs::file_type::fifo);
        expect_replacement_kept(base, kind, "a socket", make_socket, fs::file_type::socket);
        expect_replacement_kept(
            base, kind, "a directory", [](const fs::path& p) { fs::create_directory(p); },
            fs::file_type::directory);
    }
}

// A device is the one kind whose deletion may cost most (a disk's node), and
// only root may make one.
TEST_F(PosixServices, DeviceInPlaceOfFoundEntryStays)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    for (const char* kind : {"file", "link"}) {
        expect_replacement_kept(
            base, kind, "a device",
            [](const fs::path& p) {
                ASSERT_EQ(mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
            },
            fs::file_type::character);
    }
}

// Only "*.*" is a wildcard; any other last component finds nothing, not
// every entry.
TEST_F(PosixServices, OnlyTheWildcardForEveryEntryFindsAnything)
{
    fs::create_directories(base / "D");
    make_file(base / "D/A.TXT");
    for (const char* last : {"A.TXT", "*", "*.TXT", "?.TXT", ""}) {
        SCOPED_TRACE(last);
        EXPECT_EQ(dosfs::find_first((base / "D" / last).c_str(), dosfs::plain_files),
                  dosfs::Search::none);
    }
    ASSERT_EQ(dosfs::find_first((base / "D/*.*").c_str(), dosfs::plain_files),
              dosfs::Search::found);
    EXPECT_EQ(found(), "A.TXT");
}

// The current directory is never removed, however the path names it; an
// empty directory beside it is.
TEST_F(PosixServices, CurrentDirectoryIsNeverRemoved)
{
    fs::create_directories(base / "CWD");
    fs::create_directories(base / "OTHER");
    fs::create_directory_symlink(base / "CWD", base / "LINK");
    fs::current_path(base / "CWD");
    for (const char* path : {".", "./", "..\\CWD", "../CWD/", "Z:..\\CWD"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(dosfs::remove_directory(path));
    }
    EXPECT_FALSE(dosfs::remove_directory((base / "CWD").c_str()));
    EXPECT_FALSE(dosfs::remove_directory((base / "LINK/").c_str()));
    EXPECT_TRUE(fs::is_directory(base / "CWD"));
    EXPECT_TRUE(dosfs::remove_directory("..\\OTHER"));
    EXPECT_FALSE(fs::exists(base / "OTHER"));
}

// The real root is its own "..": its entries are system files even in this
// build, where "/" is not DOSFS_SYSTEM_ROOT. Only a root that holds a file or
// a link (a merged /usr's /bin) shows it.
TEST_F(PosixServices, TheRealRootIsItsOwnParent)
{
    bool plain_entry = false;
    for (const fs::directory_entry& entry : fs::directory_iterator("/")) {
        if (entry.is_symlink() || entry.is_regular_file())
            plain_entry = true;
    }
    if (!plain_entry)
        GTEST_SKIP() << "the root holds no file and no link";
    EXPECT_EQ(dosfs::find_first("/*.*", dosfs::plain_files), dosfs::Search::none);
    EXPECT_EQ(dosfs::find_first("Z:\\..\\*.*", dosfs::plain_files), dosfs::Search::none);
}

// DOSFS_SYSTEM_ROOT stands for "/" in this build: its entries are system
// files, never found as plain files, however the path reaches it, while its
// subdirectories are searched as usual.
TEST_F(PosixServices, EntriesOfTheRootAreSystemFiles)
{
    const fs::path root = DOSFS_SYSTEM_ROOT;
    fs::remove_all(root);
    fs::create_directories(root / "usr/bin");
    make_file(root / "vmlinuz");
    make_file(root / "usr/bin/sh");
    fs::create_symlink("usr/bin", root / "bin");
    fs::create_directory_symlink(root, base / "TO_ROOT");

    std::string dos = root.string();
    for (char& c : dos) {
        if (c == '/')
            c = '\\';
    }
    const std::string r = root.string();
    const std::string paths[] = {
        r + "/*.*",           r + "//*.*",         r + "/./*.*",  r + "/usr/../*.*",
        "Z:" + dos + "\\*.*", "z:" + dos + "/*.*", "TO_ROOT/*.*", "TO_ROOT\\usr\\..\\*.*"};
    fs::current_path(base);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(dosfs::find_first(path.c_str(), dosfs::plain_files), dosfs::Search::none);
    }
    fs::current_path(root);
    EXPECT_EQ(dosfs::find_first("*.*", dosfs::plain_files), dosfs::Search::none);
    EXPECT_EQ(dosfs::find_first(".\\*.*", dosfs::plain_files), dosfs::Search::none);

    // They are there, and found as what they are: system files.
    int system_found = 0;
    for (dosfs::Search s = dosfs::find_first("*.*", dosfs::system_files); s == dosfs::Search::found;
         s = dosfs::find_next())
        ++system_found;
    EXPECT_EQ(system_found, 2);

    ASSERT_EQ(dosfs::find_first("usr/bin/*.*", dosfs::plain_files), dosfs::Search::found);
    EXPECT_EQ(found(), "sh");
    EXPECT_TRUE(fs::exists(root / "vmlinuz"));
    EXPECT_TRUE(fs::is_symlink(root / "bin"));
    fs::current_path(saved_cwd);
    fs::remove_all(root);
}

} // namespace
