#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <vector>

// Characters where CP932 and plain Shift-JIS map differently.
TEST(Cp932, RoundTripsTheCharactersShiftJisMapsApart)
{
    struct Case { const char* utf8; const char* bytes; } cases[] = {
        {"～", "\x81\x60"}, {"－", "\x81\x7C"}, {"∥", "\x81\x61"}, {"￢", "\x81\xCA"},
        {"河川", "\x89\xCD\x90\xEC"}, {"ｱ", "\xB1"}, {"A", "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932::fromUtf8(c.utf8), c.bytes) << c.utf8;
        EXPECT_EQ(cp932::toUtf8(c.bytes), c.utf8) << c.utf8;
    }
}

TEST(Cp932, UndecodableBytesAndUnencodableCharactersAreReplaced)
{
    EXPECT_EQ(cp932::toUtf8("AB\x89"), "AB?");        // lone lead byte at the end
    EXPECT_EQ(cp932::fromUtf8("a😀b"), "a\x81\x48" "b"); // no CP932 form
    EXPECT_EQ(cp932::byteWidth("a😀b"), cp932::fromUtf8("a😀b").size());
}

TEST(Cp932, UndecodableBytesAreFoundByColumn)
{
    EXPECT_TRUE(cp932::undecodable("0 12.5 abc").empty());
    EXPECT_TRUE(cp932::undecodable("\x89\xCD\x90\xEC \xB1").empty());
    const struct {
        const char* bytes;
        std::vector<std::size_t> columns;
    } cases[] = {
        {"AB\x89", {3}},              // lone lead byte at the end
        {"\x89\xCD\x90\x20 x", {3}},  // lead byte with a trail byte no character has
        {"\xFF" "A" "\x81\x48\xFF", {1, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp932::undecodable(c.bytes), c.columns) << c.bytes;
}

TEST(Cp932, WidthsAndCutsCountBytesAndNeverSplitACharacter)
{
    EXPECT_EQ(cp932::byteWidth("本川ｱ1"), 6u);
    EXPECT_EQ(cp932::leftBytes("本川ABC", 3), "本");
    EXPECT_EQ(cp932::leftBytes("本川ABC", 5), "本川A");
    // A 19-byte river name field: nine double-byte characters and one blank.
    std::string name = cp932::padRight("一二三四五六七八九十", 19);
    EXPECT_EQ(name, "一二三四五六七八九 ");
    EXPECT_EQ(cp932::fromUtf8(name).size(), 19u);
    EXPECT_EQ(cp932::padLeft("川", 4), "  川");
}
