/*
 * Runs clsPrintRange against a scratch simulate folder, with a callback playing the dialog. The
 * tests let the callback edit the fields, then compare the stored bytes and the messages shown.
 * ScriptedMessages is set up first in each test, so that boxes are recorded and can be counted.
 */
#include "valmora/calc/plots/prnrange.h"

#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class PrintRange : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"print range"};
    // Declared after scratch, whose path it is built from; members are initialised in that order.
    std::string simulate = scratch.str() + "/simulate";
    void SetUp() override { fs::create_directories(simulate); }
    // The dialog typing a range and pressing 実行.
    static std::function<bool(clsPrintRange&)> typing(std::string begin, std::string end)
    {
        // Copies the strings, which end with typing() before the callback runs, and answers true
        // without asking CanRun, so PrintRange's own check is put to the test.
        return [=](clsPrintRange& r) {
            r.txtDistBegin = begin;
            r.txtDistEnd = end;
            return true;
        };
    }
};

TEST_F(PrintRange, TheRangeReplacesTheFirstLineOfTheKindsPrintAreaAndKeepsTheRest)
{
    msg::ScriptedMessages messages;
    WriteFile(simulate + "/prnarea1.dat", "     0.000    12.600\r\n   120.000     0.000\r\n1101111111\r\n0\r\n");
    clsPrintRange range(scratch.str());
    std::string shown;
    EXPECT_TRUE(range.PrintRange(clsPrintRange::Profile, [&](clsPrintRange& r) {
        shown = r.txtDistBegin + " " + r.txtDistEnd;
        return typing("-2.5", "8")(r);
    }));
    EXPECT_EQ(shown, "0 12.6") << "the stored range first";
    EXPECT_EQ(ReadFile(simulate + "/prnarea1.dat"),
              "    -2.500     8.000\r\n   120.000     0.000\r\n1101111111\r\n0\r\n");

    // No print area yet: it is written whole, with the range and nothing else set.
    EXPECT_TRUE(range.PrintRange(clsPrintRange::Characteristics, typing("1", "2.25")));
    EXPECT_EQ(ReadFile(simulate + "/prnarea4.dat"), "     1.000     2.250\r\n0\r\n");
    EXPECT_TRUE(range.PrintRange(clsPrintRange::CrossSection, typing("0", "3")));
    // Kind and file numbers differ: kind 3 is stored in prnarea2.dat and kind 2 in prnarea1.dat.
    EXPECT_EQ(ReadFile(simulate + "/prnarea2.dat"), "     0.000     3.000\r\n0\r\n0\r\n");
    EXPECT_TRUE(messages.shown().empty());
}

// A range left as shown is written as stored, even one a field would no longer take.
TEST_F(PrintRange, AnUntouchedRangeIsWrittenAsStored)
{
    msg::ScriptedMessages messages;
    const std::string rest = "   120.000     0.000\r\n1101111111\r\n0\r\n";
    // At this size neighbouring floats lie about 0.001 apart, close enough for 12345.678 to come
    // back with the same three decimals.
    WriteFile(simulate + "/prnarea1.dat", " 12345.678 12346.000\r\n" + rest);
    clsPrintRange range(scratch.str());
    EXPECT_TRUE(range.PrintRange(clsPrintRange::Profile, [](clsPrintRange& r) { return r.CanRun(); }));
    EXPECT_EQ(ReadFile(simulate + "/prnarea1.dat"), " 12345.678 12346.000\r\n" + rest);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(PrintRange, TheFlowCapacityRangeIsTheOneLineOfItsOwnFile)
{
    msg::ScriptedMessages messages;
    clsPrintRange range(scratch.str());
    EXPECT_EQ(clsPrintRange::ItemName(clsPrintRange::FlowCapacity), "流下能力図");
    EXPECT_TRUE(range.PrintRange(clsPrintRange::FlowCapacity, typing("0.5", "20")));
    EXPECT_EQ(ReadFile(simulate + "/RyukaRang.dat"), "     0.500    20.000\r\n");
    EXPECT_FALSE(fs::exists(simulate + "/prnarea3.dat"));
    std::string shown;
    // Cancelled, so this pass shows what the first one stored and writes nothing.
    EXPECT_FALSE(range.PrintRange(clsPrintRange::FlowCapacity, [&](clsPrintRange& r) {
        shown = r.txtDistBegin + " " + r.txtDistEnd;
        return false;
    }));
    EXPECT_EQ(shown, "0.5 20");
    float begin = 0, end = 0;
    EXPECT_EQ(range.FileIn_Ryuka(begin, end), 0);
    EXPECT_FLOAT_EQ(end, 20);
    // No box so far, so the single one counted below belongs to the failed read.
    EXPECT_TRUE(messages.shown().empty());

    WriteFile(simulate + "/RyukaRang.dat", "     abc\r\n");
    EXPECT_EQ(range.FileIn_Ryuka(begin, end), 1);
    EXPECT_EQ(messages.prompts().size(), 1u) << "the reader's one box";
    EXPECT_NE(messages.last().prompt.find("clsPrintRange.FileIn_Ryuka"), std::string::npos);
    // Still the 20 read above; PrintRange counts on this to open at 0 to 0 after a failed read.
    EXPECT_FLOAT_EQ(end, 20) << "a failed read changes nothing";
}

TEST_F(PrintRange, OnlyDistancesThePrintAreaHoldsAreStored)
{
    msg::ScriptedMessages messages;
    clsPrintRange range(scratch.str());
    EXPECT_FALSE(range.PrintRange(1, typing("0", "1"))) << "no range for kind 1";
    // Each pair has one field to refuse and one good one, so either field alone must stop the
    // storing. With three decimals 1000000 and -100000 take eleven characters, one more than the
    // column holds, and 0.0004 would be written as 0.000.
    for (const auto& [begin, end] : {std::pair{"", "1"}, {"x", "1"}, {"0", "1000000"}, {"-100000", "1"},
                                     // a distance of a river, written as itself
                                     {"0", "5000"}, {"-1000.5", "1"}, {"0.0004", "1"}, {"0", "-0.0001"}}) {
        EXPECT_FALSE(range.PrintRange(clsPrintRange::Profile, typing(begin, end))) << begin << " " << end;
        // The fields keep the refused text, so CanRun judges the same input.
        EXPECT_FALSE(range.CanRun());
    }
    EXPECT_FALSE(fs::exists(simulate + "/prnarea1.dat"));
    EXPECT_FALSE(range.PrintRange(clsPrintRange::Profile, [](clsPrintRange&) { return false; })) << "ｷｬﾝｾﾙ";
    EXPECT_FALSE(fs::exists(simulate + "/prnarea1.dat"));

    // The spin buttons step by one within the limits.
    range.txtDistBegin = "2.5";
    range.SpinBeginUp();
    EXPECT_EQ(range.txtDistBegin, "3.5");
    // -1000 is the lower limit, so a step down stays there.
    range.txtDistEnd = "-1000";
    range.SpinEndDown();
    EXPECT_EQ(range.txtDistEnd, "-1000");

    // A print area that cannot be written: the box, and 1.
    fs::create_directories(simulate + "/prnarea2.dat/x");
    // A folder that is not empty holds the file's name, so no file can replace it.
    EXPECT_EQ(range.PrnArea(clsPrintRange::CrossSection, 0, 1), 1);
    EXPECT_NE(messages.last().prompt.find("clsPrintRange.PrnArea"), std::string::npos);
}

} // namespace
