/*
 * Checks the run options against a real case folder on the disk: reading five values, filling and
 * accepting the flow dialog, and a write that must fail. The fixture makes the folder of case 2
 * under a scratch root and gives the options their owner. Tests change the options in memory or
 * through a dialog, then compare the file's exact bytes. Scripted messages stand in for the
 * warning box.
 */
#include "valmora/calc/document/runoptions.h"

#include "platform/msg/testing/msg_script.h"
#include "platform/msg/trapped.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

struct Owner : CaseOwner {
    std::string root;
    std::int16_t number = 2;
    std::int16_t CaseNumber() const override { return number; }
    const std::string& RootDir() const override { return root; }
};

class RunOptions : public ::testing::Test {
protected:
    Owner owner;
    clsResult result;
    std::filesystem::path caseDir;
    void SetUp() override
    {
        // scratch is declared last but exists by now, since all members are built before SetUp
        // runs.
        owner.root = scratch.str();
        caseDir = std::filesystem::path(owner.root) / "河道データ" / "data_02";
        std::filesystem::create_directories(caseDir);
        // Only the pointer is kept; owner is declared before result and so outlives it.
        result.Parent = &owner;
    }
    testsupport::ScratchDir scratch{"runopt"};
    std::string written() const
    {
        // Binary, so that the CR LF ends are compared as written.
        std::ifstream in(caseDir / "Result.prm", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(RunOptions, ResultPrmReadsFiveValuesAndRefusesLess)
{
    std::istringstream good(" 1 \r\n0\r\n2\r\n1\r\n0\r\n");
    result.SerializeIn(good);
    EXPECT_EQ(result.FutouParam.AdjustQuantity, 1);
    EXPECT_EQ(result.FutouParam.PlantDeadAreaEnabled, 0);
    EXPECT_EQ(result.RyukaUnitParam.HyokaTakasa, 2);
    EXPECT_EQ(result.RyukaUnitParam.FutouParam.AdjustQuantity, 1);
    EXPECT_EQ(result.RyukaUnitParam.FutouParam.PlantDeadAreaEnabled, 0);
    // Too few lines, a word for a number, and an empty line, which is not read as 0.
    for (const char* bad : {"1\r\n0\r\n2\r\n", "1\r\nx\r\n2\r\n1\r\n0\r\n", "1\r\n\r\n2\r\n1\r\n0\r\n"}) {
        std::istringstream in(bad);
        EXPECT_THROW(result.SerializeIn(in), msg::NumberedError) << bad;
    }
    EXPECT_EQ(result.Path(), (caseDir / "Result.prm").string());
    EXPECT_EQ(result.PathData7312Dat(), (caseDir / "Data7312.Dat").string());
}

TEST_F(RunOptions, DialogFillsFromTheOptionsAndOkWritesAllFive)
{
    msg::ScriptedMessages boxes;
    {
        FutouParamDialog dialog(result, false); // a new case: defaults
        EXPECT_EQ(dialog.adjustQuantity, 0);
        EXPECT_EQ(dialog.ignoreDeadWater, 0);
        EXPECT_FALSE(dialog.ignoreDeadWaterEnabled);
    }
    result.FutouParam.PlantDeadAreaEnabled = 0;
    result.RyukaUnitParam.HyokaTakasa = 2;
    FutouParamDialog dialog(result, true);
    EXPECT_EQ(dialog.ignoreDeadWater, 1) << "the box asks whether to ignore the dead water";
    dialog.adjustQuantity = 1;
    dialog.Ok();
    EXPECT_TRUE(dialog.blnOK);
    // The first two values are the dialog's, 2 is the level set above, and the last two are the
    // capacity's defaults, which this dialog does not touch.
    EXPECT_EQ(written(), "1\r\n0\r\n2\r\n0\r\n1\r\n");

    // A greyed box goes through as 2; cancel writes nothing.
    FutouParamDialog grey(result, true);
    grey.ignoreDeadWater = 2;
    grey.Cancel();
    EXPECT_FALSE(grey.blnOK);
    EXPECT_EQ(written(), "1\r\n0\r\n2\r\n0\r\n1\r\n");
    grey.Ok();
    EXPECT_EQ(result.FutouParam.PlantDeadAreaEnabled, 2);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RunOptions, AFailedWriteIsReportedAndTheOptionsStay)
{
    // With the case folder gone, Result.prm cannot be written.
    std::filesystem::remove_all(caseDir);
    msg::ScriptedMessages boxes;
    FutouParamDialog dialog(result, true);
    dialog.adjustQuantity = 1;
    dialog.Ok();
    ASSERT_EQ(boxes.shown().size(), 1u);
    // rfind from position 0 finding 0 means that the prompt begins with this text.
    EXPECT_EQ(boxes.last().prompt.rfind("clsResult.SerializeOut2", 0), 0u);
    EXPECT_EQ(boxes.last().title, "警告");
    EXPECT_EQ(result.FutouParam.AdjustQuantity, 1);
}

} // namespace
