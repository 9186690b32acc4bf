/*
 * Checks the conversions of the section kinds both ways for the two kinds, then for codes that
 * belong to neither.
 */
#include "shared/store/sectionkind.h"

#include <gtest/gtest.h>

#include <string>

TEST(SectionKindCodes, EachKindToEveryCodeAndBack)
{
    struct Case {
        SectionKind kind;
        int flag, caseCode;
        std::string text;
    };
    const Case cases[] = {
        {SectionKind::Planned, 2, 0, "計画"},
        {SectionKind::Present, 3, 1, "現況"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sectionkind::ToFlag(c.kind), c.flag);
        EXPECT_EQ(sectionkind::ToCaseCode(c.kind), c.caseCode);
        EXPECT_EQ(sectionkind::FromCaseCode(c.caseCode), c.kind);
        EXPECT_TRUE(sectionkind::IsCaseCode(c.caseCode));
        // The text is a std::string, so this compares characters; two plain pointers would compare
        // addresses.
        EXPECT_EQ(sectionkind::ToText(c.kind), c.text);
        EXPECT_NE(sectionkind::Other(c.kind), c.kind);
        EXPECT_EQ(sectionkind::Other(sectionkind::Other(c.kind)), c.kind);
    }
}

// 2 and 3 are also what `ToFlag` returns, so a planned section's flag passed as a case code would
// come back as Present.
TEST(SectionKindCodes, CodesOfNeitherKind)
{
    // A register row of neither kind.
    for (int code : {-1, 2, 3}) {
        EXPECT_FALSE(sectionkind::IsCaseCode(code)) << code;
        EXPECT_EQ(sectionkind::FromCaseCode(code), SectionKind::Present) << "the engines' reading of " << code;
    }
}
