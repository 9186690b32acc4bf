#include "viewer/rules/printrange.h"

#include <gtest/gtest.h>

namespace {

viewer::DisplaySettings displaySettings()
{
    viewer::DisplaySettings s;
    s.gintAutoScale = 0;
    s.gsngDistBeginMin = 0;
    s.gsngDistBeginMax = 12.6f;
    s.gsngDistEndMin = 0;
    s.gsngDistEndMax = 12.6f;
    s.gsngDistBegin = 0;
    s.gsngDistEnd = 12.6f;
    s.gsngRyuuryouMax = 9999;
    s.gsngRyuuryouMin = 0;
    for (const auto& item : viewer::ItemBoxes)
        s.*item.flag = 1;
    return s;
}

} // namespace

TEST(PrintRange, FieldsOfEachKind)
{
    struct Case {
        std::int16_t kind;
        bool ranges;
        const char* maxLabel;
        const char* enabledItems; // one character per box, in the dialog's order
    } cases[] = {
        {1, true, "最大流量", "00000000001"},
        {2, true, "上限水位", "11111111101"},
        {5, true, "上限水位", "01111110101"},
        {3, false, "最大流量", "00000000010"},
        {6, false, "最大流量", "00000000010"},
        {4, false, "最大流量", "00000000000"},
    };
    for (const Case& c : cases) {
        viewer::DisplaySettings s = displaySettings();
        viewer::PrintRangeRules rules(s, c.kind);
        EXPECT_EQ(rules.option, 0);
        EXPECT_EQ(rules.txtDistEnd, "12.6");
        EXPECT_EQ(rules.MaxLabel(), c.maxLabel);
        viewer::Enabling e = rules.EnabledNow();
        EXPECT_TRUE(e.distances);
        EXPECT_EQ(e.ranges, c.ranges) << c.kind;
        std::string items;
        for (bool b : e.items)
            items += b ? '1' : '0';
        EXPECT_EQ(items, c.enabledItems) << c.kind;
        // Automatic: distances and ranges disabled, the items as they were.
        rules.option = 1;
        e = rules.EnabledNow();
        EXPECT_FALSE(e.distances);
        EXPECT_FALSE(e.ranges);
        EXPECT_EQ(e.items[9], c.enabledItems[9] == '1');
    }
}

TEST(PrintRange, OkChecksInOrder)
{
    struct Case {
        std::int16_t kind;
        const char* begin;
        const char* end;
        const char* max;
        const char* min;
        const char* message;
    } cases[] = {
        {2, "13", "12.6", "50", "10", "下流端距離標 が不正です。"},
        {2, "x", "12.6", "50", "10", "下流端距離標 が不正です。"},
        {2, "0", "12.7", "50", "10", "上流端距離標 が不正です。"},
        {2, "5", "5", "50", "10", "下流端距離標 ＜ 上流端距離標 である必要があります。"},
        {2, "0", "12.6", "", "10", "上限水位が不正です。"},
        {1, "0", "12.6", "", "10", "最大流量が不正です。"},
        {1, "0", "12.6", "50", "a", "最小流量が不正です。"},
        {5, "0", "12.6", "10", "10", "下限水位 ＜ 上限水位 である必要があります。"},
        {1, "0", "12.6", "10", "20", "最小流量 ＜ 最大流量 である必要があります。"},
        // A range box that the kind does not offer is still checked.
        {4, "0", "12.6", "abc", "0", "最大流量が不正です。"},
        // Values too wide for the print area's 10 columns.
        {1, "0", "12.6", "1000000", "0", "最大流量が不正です。"},
        {2, "0", "12.6", "50", "-100000", "下限水位が不正です。"},
        // Values the 10 columns write as 0, or as the other end of the range.
        {2, "0.0001", "0.0004", "50", "10", "下流端距離標 が不正です。"},
        {2, "0", "0.0004", "50", "10", "上流端距離標 が不正です。"},
        // A distance mark its field writes as another is refused as it is typed.
        {2, "0.0011", "0.0014", "50", "10", "下流端距離標 が不正です。"},
        {1, "0", "12.6", "0.0004", "0", "最大流量が不正です。"},
        // A discharge its field writes as another is refused too.
        {1, "0", "12.6", "50.0001", "50.0004", "最大流量が不正です。"},
        {1, "0", "12.6", "50.001", "50.001", "最小流量 ＜ 最大流量 である必要があります。"},
        // The ranges a level and a discharge have in every screen.
        {2, "0", "12.6", "20000", "10", "上限水位が不正です。"},
        {5, "0", "12.6", "50", "-2000", "下限水位が不正です。"},
        {1, "0", "12.6", "50", "-5", "最小流量が不正です。"},
        {1, "0", "12.6", "1000000", "0", "最大流量が不正です。"},
    };
    for (const Case& c : cases) {
        viewer::DisplaySettings s = displaySettings();
        viewer::PrintRangeRules rules(s, c.kind);
        rules.txtDistBegin = c.begin;
        rules.txtDistEnd = c.end;
        rules.txtRyuuryouMax = c.max;
        rules.txtRyuuryouMin = c.min;
        EXPECT_EQ(rules.Ok(), std::optional<std::string>(c.message)) << c.message;
        EXPECT_FLOAT_EQ(s.gsngDistEnd, 12.6f); // nothing stored
        EXPECT_FLOAT_EQ(s.gsngRyuuryouMax, 9999);
    }
}

TEST(PrintRange, OkStoresTheChoice)
{
    viewer::DisplaySettings s = displaySettings();
    viewer::PrintRangeRules rules(s, 2);
    rules.option = 1;
    rules.txtDistBegin = "0.1";
    rules.txtRyuuryouMax = "9999.99";
    rules.txtRyuuryouMin = "-999.99";
    rules.items[2] = 0;
    ASSERT_EQ(rules.Ok(), std::nullopt);
    EXPECT_EQ(s.gintAutoScale, 1);
    EXPECT_FLOAT_EQ(s.gsngDistBegin, 0.1f);
    EXPECT_FLOAT_EQ(s.gsngDistEnd, 12.6f);
    EXPECT_FLOAT_EQ(s.gsngRyuuryouMax, 9999.99f);
    EXPECT_FLOAT_EQ(s.gsngRyuuryouMin, -999.99f);
    EXPECT_EQ(s.gintSaganGY, 0);
    EXPECT_EQ(s.gintSaganG, 1);
}

// An untouched OK keeps every stored value to the bit, one no box would take included, and
// the print area holds it as stored.
TEST(PrintRange, AnUntouchedOkKeepsTheStoredValues)
{
    for (const std::int16_t kind : {std::int16_t(1), std::int16_t(2)}) {
        viewer::DisplaySettings s = displaySettings();
        s.gsngDistBegin = 0.1f;
        s.gsngRyuuryouMax = 12345.678f; // above every level
        s.gsngRyuuryouMin = -0.25f;     // below every discharge
        const viewer::DisplaySettings before = s;
        viewer::PrintRangeRules rules(s, kind);
        EXPECT_EQ(rules.txtRyuuryouMax, "12345.678");
        rules.items[0] = 0;
        ASSERT_EQ(rules.Ok(), std::nullopt) << kind;
        EXPECT_EQ(s.gsngDistBegin, before.gsngDistBegin);
        EXPECT_EQ(s.gsngRyuuryouMax, before.gsngRyuuryouMax) << kind;
        EXPECT_EQ(s.gsngRyuuryouMin, before.gsngRyuuryouMin) << kind;
        EXPECT_EQ(clsPrnArea::RangeLine(s.gsngRyuuryouMax, s.gsngRyuuryouMin), " 12345.678    -0.250");
        // Typed again, it is refused as any typed value outside the range.
        (kind == 2 ? rules.txtRyuuryouMax : rules.txtRyuuryouMin) = kind == 2 ? "12345.6789" : "-0.5";
        EXPECT_EQ(rules.Ok(), kind == 2 ? "上限水位が不正です。" : "最小流量が不正です。");
    }
}

TEST(PrintRange, SpinButtonsStepWithinTheLimits)
{
    viewer::DisplaySettings s = displaySettings();
    s.gsngDistBegin = 11.6f;
    viewer::PrintRangeRules rules(s, 2);
    rules.SpinBeginUp();
    EXPECT_EQ(rules.txtDistBegin, "12.6");
    rules.SpinBeginUp(); // 13.6 would pass the maximum
    EXPECT_EQ(rules.txtDistBegin, "12.6");
    // A typed value outside the limits becomes the value; steps go on only inward... down
    // while within the minimum.
    rules.txtDistEnd = "20";
    rules.SpinEndUp();
    EXPECT_EQ(rules.txtDistEnd, "20");
    rules.SpinEndDown();
    EXPECT_EQ(rules.txtDistEnd, "19");
    rules.txtDistBegin = "0.5";
    rules.SpinBeginDown();
    EXPECT_EQ(rules.txtDistBegin, "0.5");
    rules.txtDistBegin = "abc"; // not a number: the value stays
    rules.SpinBeginUp();
    EXPECT_EQ(rules.txtDistBegin, "1.5");
}
