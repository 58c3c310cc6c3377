#include "utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Room enough for every case below; a case that needs less is tested with
// exactly what it needs too.
constexpr size_t room = 64;

struct Pair {
    const char* utf8;
    std::u16string utf16;
};

// Each kind of sequence at the edges of its range, the largest code point of
// each length and the first one that needs a surrogate pair.
const Pair pairs[] = {
    {"", u""},
    {"A~\x7f", u"A~\x7f"},
    {"\xc2\x80\xc3\xa9\xdf\xbf", u"\x0080\x00e9\x07ff"},
    {"\xe0\xa0\x80\xe5\x90\x8d\xed\x9f\xbf", u"\x0800\x540d\xd7ff"},
    {"\xee\x80\x80\xef\xbf\xbf", u"\xe000\xffff"},
    {"\xf0\x90\x80\x80", u"\xd800\xdc00"},
    {"\xf0\x9f\x98\x80.TXT", u"\xd83d\xde00.TXT"},
    {"\xf4\x8f\xbf\xbf", u"\xdbff\xdfff"},
    {"D\xc3\x89\xf0\x9f\x98\x80\\\xce\xa9", u"D\x00c9\xd83d\xde00\\\x03a9"},
};

TEST(Utf8, DecodesAndEncodesBackTheSameBytes)
{
    for (const Pair& pair : pairs) {
        char16_t wide[room];
        ASSERT_TRUE(dosfs::utf8_to_utf16(pair.utf8, wide, room)) << pair.utf8;
        EXPECT_EQ(std::u16string(wide), pair.utf16) << pair.utf8;
        char narrow[room];
        ASSERT_TRUE(dosfs::utf16_to_utf8(wide, narrow, room)) << pair.utf8;
        EXPECT_STREQ(narrow, pair.utf8);
    }
}

// NTFS names may hold a surrogate without its partner: it travels as its own
// three bytes, and those bytes decode to it again, so that the name found is
// the name deleted.
TEST(Utf8, LoneSurrogatesTravelAsThreeBytes)
{
    const Pair lone[] = {
        {"\xed\xa0\x80", u"\xd800"},
        {"\xed\xbf\xbf"
         "A",
         u"\xdfff"
         "A"},
        {"A\xed\xaf\xbf", u"A\xdbff"},
        {"\xed\xa0\x80"
         "B",
         u"\xd800"
         "B"},
        {"\xed\xb0\x80\xed\xa0\x80", u"\xdc00\xd800"},
    };
    for (const Pair& pair : lone) {
        char narrow[room];
        ASSERT_TRUE(dosfs::utf16_to_utf8(pair.utf16.c_str(), narrow, room));
        EXPECT_STREQ(narrow, pair.utf8);
        char16_t wide[room];
        ASSERT_TRUE(dosfs::utf8_to_utf16(narrow, wide, room));
        EXPECT_EQ(std::u16string(wide), pair.utf16);
    }
}

// Malformed UTF-8 names nothing: no UTF-16 name encodes to it.
TEST(Utf8, RefusesMalformedSequences)
{
    const char* const malformed[] = {
        "\x80",             // a continuation byte alone
        "A\xbf",            // the last continuation byte alone
        "\xc0\x80",         // an overlong NUL
        "\xc1\xbf",         // an overlong 7-bit character
        "\xe0\x9f\xbf",     // an overlong two-byte character
        "\xf0\x8f\xbf\xbf", // an overlong three-byte character
        "\xf4\x90\x80\x80", // past U+10FFFF
        "\xf5\x80\x80\x80", // a lead byte past any code point
        "\xff",             // a byte UTF-8 never holds
        "\xe5\x90",         // a sequence cut at the end
        "\xe5\x90"
        "A",                      // a sequence cut by a plain character
        "\xc3\xc3\xa9",           // a lead byte in place of a continuation
        "\xf0\x9f\x98",           // a four-byte sequence cut short
        "OK\xf0\x9f\x98\x80\xa9", // a stray byte after a whole character
    };
    for (const char* text : malformed) {
        char16_t wide[room];
        EXPECT_FALSE(dosfs::utf8_to_utf16(text, wide, room)) << testing::PrintToString(text);
    }
}

// The result and its NUL must fit: exactly enough room passes, one unit or
// byte less fails, a surrogate pair counting both of its units.
TEST(Utf8, NeedsRoomForTheResultAndItsNul)
{
    char16_t wide[4];
    EXPECT_TRUE(dosfs::utf8_to_utf16("ABC", wide, 4));
    EXPECT_FALSE(dosfs::utf8_to_utf16("ABCD", wide, 4));
    EXPECT_TRUE(dosfs::utf8_to_utf16("\xf4\x8f\xbf\xbf", wide, 3));
    EXPECT_FALSE(dosfs::utf8_to_utf16("\xf4\x8f\xbf\xbf", wide, 2));
    EXPECT_TRUE(dosfs::utf8_to_utf16("", wide, 1));

    char narrow[5];
    EXPECT_TRUE(dosfs::utf16_to_utf8(u"\xdbff\xdfff", narrow, 5));
    EXPECT_FALSE(dosfs::utf16_to_utf8(u"\xdbff\xdfff", narrow, 4));
    EXPECT_TRUE(dosfs::utf16_to_utf8(u"\x540d", narrow, 4));
    EXPECT_FALSE(dosfs::utf16_to_utf8(u"\x540d", narrow, 3));
    EXPECT_FALSE(dosfs::utf16_to_utf8(u"\xd800", narrow, 3));
    EXPECT_TRUE(dosfs::utf16_to_utf8(u"", narrow, 1));
}

} // namespace
