// Flow capacity rules on files alone: the sample settings and samples, the run's batch and
// control file, the restore after a cut-off batch, the result set file and the result list.
#include "shared/common/apppaths.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/calc/controller/ryukacalc.h"
#include "valmora/calc/capacity/ryukalist.h"
#include "valmora/calc/capacity/ryukamulti.h"
#include "valmora/calc/capacity/ryukaryuryo.h"
#include "valmora/calc/capacity/testing/ryukatestfiles.h"
#include "platform/testing/scratch.h"
#include "platform/testing/crashfiles.h"
#include "platform/cmd/cmd.h"
#include "shared/common/runoutcome.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/text/cp932.h"
#include "platform/text/trim.h"
#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "shared/common/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class RyukaTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"ryuka"};
    std::string root = (scratch / "root").string();
    std::string kado = root + "/河道データ";
    std::string caseDir = kado + "/data_01";
    std::string sim = root + "/simulate";

    void SetUp() override
    {
        ::setenv("VALMORA_WINDIR", (scratch / "windows").c_str(), 1);
        fs::create_directories(scratch / "windows");
        fs::create_directories(caseDir);
        fs::create_directories(sim);
    }
    std::string ini() const { return (scratch / "windows/davidaz.ini").string(); }
    // Case 1's capacity results of 31 sections judged by the crowns, row 3's R as `badR`.
    void writeListCase(const std::string& badR = {}) const
    {
        WriteFile(caseDir + "/data_01.MDB", "");
        WriteFile(caseDir + "/ryuka.dat", ryukatest::RyukaDat(31, badR));
        WriteFile(caseDir + "/data7311.dat", ryukatest::Data7311(31));
        WriteFile(caseDir + "/data7312.dat", ryukatest::Data7312(31));
        WriteFile(caseDir + "/hyouka", "1\r\n");
        WriteFile(caseDir + "/hq.dsk", "    1    1\r\n青葉川                 1   31\r\n     0.000       100       200\r\n");
    }
    // The five samples of case 1 that the default settings make.
    std::vector<clsSampleCond> defaultSamples() const
    {
        clsRyukaRyuryo settings;
        std::vector<clsSampleCond> samples;
        EXPECT_TRUE(MkRyuryoCol(settings, root, 1, samples));
        return samples;
    }
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    return out;
}

TEST_F(RyukaTest, SettingsGiveTheSampleRatiosAndClampWhatTheFileHolds)
{
    {
        msg::ScriptedMessages boxes;
        clsRyukaRyuryo settings;
        const auto ratios = settings.Ratios();
        ASSERT_EQ(ratios.size(), 5u);
        const float expected[] = {1.1f, 1.2f, 1.0f, 0.9f, 0.8f};
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(ratios[i], expected[i]) << i;
        settings.PitchUpper = 100;
        settings.CaseNumUpper = 10;
        settings.PitchLower = 12.5f;
        EXPECT_FLOAT_EQ(settings.Ratios().front(), 2.0f);
        EXPECT_FLOAT_EQ(settings.Ratios()[9], 11.0f);
    } // written back at the end
    const std::string written = ReadFile(ini());
    EXPECT_NE(written.find("PitchUpper=100\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("PitchLower=12.5\r\n"), std::string::npos) << written;

    // A hand-edited file: no number, out of bounds.
    WriteFile(ini(), "[RyukaRyuryo]\r\nPitchUpper=abc\r\nCaseNumUpper=40\r\nPitchLower=-3\r\nCaseNumLower=2.6\r\n");
    clsRyukaRyuryo settings;
    EXPECT_FLOAT_EQ(settings.PitchUpper, 1);
    EXPECT_EQ(settings.CaseNumUpper, 10);
    EXPECT_FLOAT_EQ(settings.PitchLower, 1);
    EXPECT_EQ(settings.CaseNumLower, 3);
    const auto ratios = settings.Ratios();
    EXPECT_FLOAT_EQ(ratios[0], 1.01f);
    EXPECT_NE(ratios[0], ratios[1]);
}

TEST(RyukaRyuryoDialog, OkChecksEachFieldWithinItsBounds)
{
    const struct {
        const char *pu, *cu, *pl, *cl, *message;
    } rows[] = {
        {"10", "2", "10", "2", ""},
        {"0.5", "2", "10", "2", "上方 : ピッチ (%)  の値が不正です。"},
        {"101", "2", "10", "2", "上方 : ピッチ (%)  の値が不正です。"},
        {"10", "0", "10", "2", "上方 : ケース数 の値が不正です。"},
        {"10", "2.5", "10", "2", "上方 : ケース数 の値が不正です。"},
        {"10", "2", "x", "2", "下方 : ピッチ (%)  の値が不正です。"},
        {"10", "2", "10", "11", "下方 : ケース数 の値が不正です。"},
        {"10", "2", "20", "5", "下方 : ピッチ (%)  と ケース数の組み合わせが不正です。"},
        {"10", "2", "20", "4", ""},
        {"100", "10", "10", "2", ""},
        {"1,500", "2", "10", "2", "上方 : ピッチ (%)  の値が不正です。"},
        {"10", "2", "1,5", "2", "下方 : ピッチ (%)  の値が不正です。"},
    };
    for (const auto& r : rows) {
        RyukaRyuryoValues values;
        EXPECT_EQ(RyukaRyuryoCheck(r.pu, r.cu, r.pl, r.cl, values), r.message)
            << r.pu << " " << r.cu << " " << r.pl << " " << r.cl;
    }
    // What passes is what the dialog stores.
    RyukaRyuryoValues values;
    ASSERT_EQ(RyukaRyuryoCheck(" 12.5", "3", "1", "9", values), "");
    EXPECT_FLOAT_EQ(values.pitchUpper, 12.5f);
    EXPECT_EQ(values.caseNumUpper, 3);
    EXPECT_FLOAT_EQ(values.pitchLower, 1);
    EXPECT_EQ(values.caseNumLower, 9);
    double last = 10;
    EXPECT_EQ(RyukaRyuryoSpin("100", last, 1, 1, 100), "100");
    EXPECT_EQ(RyukaRyuryoSpin("abc", last, -1, 1, 100), "99") << "an invalid text steps from the last valid value";
    EXPECT_EQ(RyukaRyuryoSpin("1,500", last, 1, 1, 100), "100") << "1500 is out of the bounds, not 1";
}

TEST_F(RyukaTest, SamplesTakeTheNextFreeNumbersAndGoWhole)
{
    msg::ScriptedMessages boxes;
    clsRyukaRyuryo settings;
    std::vector<clsSampleCond> first, second;
    ASSERT_TRUE(MkRyuryoCol(settings, root, 1, first));
    EXPECT_EQ(first.front().gstrCondPath, kado + "/data_01/con00001");
    EXPECT_EQ(first.front().gstrDirResult, kado + "/fto00001");
    EXPECT_EQ(ReadFile(first.front().gstrCondPath), "\r\n");
    ASSERT_TRUE(MkRyuryoCol(settings, root, 1, second));
    EXPECT_EQ(second.front().gstrCondPath, kado + "/data_01/con00006");
    EXPECT_EQ(second.back().gstrDirResult, kado + "/fto00010");

    WriteFile(first[0].Path_RivJkn(), "x");
    fs::remove(first[1].gstrCondPath); // gone already: the rest still goes
    for (const auto* samples : {&first, &second})
        for (const auto& s : *samples)
            s.Del();
    for (const auto& entry : fs::directory_iterator(kado + "/data_01"))
        ADD_FAILURE() << entry.path();
    EXPECT_FALSE(fs::exists(kado + "/fto00001"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RyukaTest, DischargePercentagesOfTarnelIni)
{
    const std::string tarnel = root + "/tarnel.ini";
    const struct {
        const char* file;
        std::vector<std::string> list;
    } rows[] = {
        {"[DUZOZ]\r\nRYURYO_RATE_NUM=3\r\nRYURYO_RATE=80,90\r\n", {"  80%", "  90%"}},
        {"[DUZOZ]\r\nRYURYO_RATE_NUM=2\r\nRYURYO_RATE=80,90,100\r\n", {"  80%", "  90%"}},
        {"[DUZOZ]\r\nRYURYO_RATE_NUM=3\r\nRYURYO_RATE=120,80,100\r\n", {"  80%", " 100%", " 120%"}},
    };
    for (const auto& row : rows) {
        WriteFile(tarnel, row.file);
        RyukaCaseRates rates(root);
        rates.SetIniData();
        EXPECT_EQ(rates.ListLines(), row.list) << row.file;
    }
    RyukaCaseRates rates(root);
    rates.SetIniData();
    EXPECT_FALSE(rates.Add("80")) << "listed already";
    EXPECT_FALSE(rates.Add("8.5"));
    EXPECT_FALSE(rates.Add("abc"));
    EXPECT_TRUE(rates.Add("85"));
    rates.Remove(0);
    rates.WriteIniData();
    const std::string written = ReadFile(tarnel);
    EXPECT_NE(written.find("RYURYO_RATE_NUM=3\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("RYURYO_RATE=85,100,120\r\n"), std::string::npos) << written;
}

TEST_F(RyukaTest, TheBatchSetsAsideRunsEachSampleAndPutsEverythingBack)
{
    msg::ScriptedMessages boxes;
    const std::vector<clsSampleCond> samples = defaultSamples();
    ASSERT_EQ(samples.size(), 5u);

    std::vector<std::pair<std::string, std::string>> inputs;
    for (const auto& s : samples)
        inputs.emplace_back(s.Path_Data7311Dat(), s.Path_RivJkn());
    const auto inp = ryuka::VistelInpLines(2, inputs, caseDir + "/hq.dsk", caseDir + "/ryuka.dat");
    ASSERT_EQ(inp.size(), 14u);
    EXPECT_EQ(inp[0], "2");
    EXPECT_EQ(inp[1], "5");
    EXPECT_EQ(inp[2], kado + "/fto00001/data7311.dat");
    EXPECT_EQ(inp[3], kado + "/fto00001/riv.jkn");
    EXPECT_EQ(inp[13], caseDir + "/ryuka.dat");

    const auto bat = lines(ryuka::VistelMBatText(caseDir, sim, samples, sim + "/VistelM.run"));
    EXPECT_EQ(std::count(bat.begin(), bat.end(), "call flowbat.bat"), 5);
    // A file the case does not have is not set aside, and no message says so.
    const std::string ifData721 = "if exist \"" + caseDir + "/Data721.dat\" ";
    EXPECT_EQ(bat[0], ifData721 + "copy \"" + caseDir + "/Data721.dat\" \"" + caseDir + "/data721R.dat\"");
    EXPECT_EQ(bat[1], ifData721 + "del \"" + caseDir + "/Data721.dat\"");
    EXPECT_EQ(bat[2], "");
    EXPECT_EQ(bat[6], "if exist \"" + sim + "/selmar.chk\" copy \"" + sim + "/selmar.chk\" \"" + sim + "/selmarr.chk\"");
    const auto firstRun = std::find(bat.begin(), bat.end(), "call flowbat.bat");
    EXPECT_EQ(*(firstRun - 2), "copy \"" + samples[0].gstrCondPath + "\" \"" + caseDir + "/Data721.dat\"");
    // A sample whose flow run stopped keeps the engine's marker, named after the sample in
    // simulate, and no result.
    const std::string marker = sim + "/fto00001.Ruvane.err";
    EXPECT_NE(std::find(firstRun, bat.end(),
                        "if exist \"" + sim + "/Ruvane.err\" copy \"" + sim + "/Ruvane.err\" \"" + marker + "\""),
              bat.end());
    EXPECT_NE(std::find(firstRun, bat.end(),
                        "if exist \"" + marker + "\" if exist \"" + samples[0].Path_Data7311Dat() + "\" del \"" +
                            samples[0].Path_Data7311Dat() + "\""),
              bat.end());
    // Put back: the last sample's file goes, then the case's own returns where it had one.
    const auto hq = std::find(bat.begin(), bat.end(), "call \"" + sim + "/vistel.bat\"");
    ASSERT_NE(hq, bat.end());
    const auto restore = std::find(firstRun, hq, ifData721 + "del \"" + caseDir + "/Data721.dat\"");
    ASSERT_NE(restore, hq);
    const std::string ifData721R = "if exist \"" + caseDir + "/data721R.dat\" ";
    EXPECT_EQ(*(restore + 1), ifData721R + "copy \"" + caseDir + "/data721R.dat\" \"" + caseDir + "/Data721.dat\"");
    EXPECT_EQ(*(restore + 2), ifData721R + "del \"" + caseDir + "/data721R.dat\"");
    EXPECT_EQ(*(restore + 3), "");
    EXPECT_EQ(*(hq - 3), "del \"" + samples[4].gstrCondPath + "\"");
    EXPECT_EQ(*(hq - 2), "del \"" + sim + "/VistelM.run\"");
    // The H-Q engine runs last, so the batch ends with its status; the marker the batch keeps
    // for it goes once it has written its results, and the samples go however it ended.
    EXPECT_EQ(*(hq - 1), "copy \"" + sim + "/VISTEL.INP\" \"" + sim + "/Vistel.err\"");
    const std::string ifRyuka = "if exist \"" + caseDir + "/ryuka.dat\" ";
    EXPECT_EQ(*(hq + 1), ifRyuka + "del \"" + sim + "/Vistel.err\"");
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(*(hq + 2 + long(i)), "rmdir /s \"" + samples[i].gstrDirResult + "\"");
    EXPECT_EQ(bat.end() - hq, 10);
    EXPECT_EQ(bat[bat.size() - 2], ifRyuka + "echo 終了 流下能力計算");
    EXPECT_EQ(bat.back(), "if not exist \"" + caseDir + "/ryuka.dat\" echo 流下能力計算は終了していません。"
                          "止まったエンジンは上の表示にあります。");
    for (const auto& s : samples)
        s.Del();
}

// The capacity batch run by the interpreter over a case whose flow run ended, the engines
// played by batches that copy their outputs in: once the batch has ended, the program marks
// both runs ended (○), and no power cut then takes a mark back or leaves a result that is not
// the run's own under it.
TEST_F(RyukaTest, AfterTheBatchAPowerCutKeepsEveryRunMarkedEndedWithItsOwnResults)
{
    msg::ScriptedMessages boxes;
    const std::vector<clsSampleCond> samples = defaultSamples();
    const fs::path engines = scratch / "engines";
    for (const char* file : {"Selmar.log", "Ruvane.log", "Pavlek.log", "data7311.dat", "riv.jkn", "data7312.dat",
                             "data7313.dat", "ryuka.dat", "hq.dsk"})
        WriteFile(engines / file, std::string("a sample's ") + file);
    WriteFile(engines / "ryuka.dat", "the run's capacities");
    WriteFile(engines / "hq.dsk", "the run's H-Q");
    const auto copyIn = [&](const std::string& file, const std::string& to) {
        return "copy \"" + (engines / file).string() + "\" \"" + to + "\"\r\n";
    };
    std::string flowbat = "@echo off\r\n";
    for (const char* log : {"Selmar.log", "Ruvane.log", "Pavlek.log"})
        flowbat += copyIn(log, sim + "/" + log);
    for (const char* result : {"data7311.dat", "riv.jkn", "data7312.dat", "data7313.dat"})
        flowbat += copyIn(result, caseDir + "/" + result);
    WriteFile(sim + "/flowbat.bat", cp932::fromUtf8(flowbat));
    WriteFile(sim + "/vistel.bat",
              cp932::fromUtf8("@echo off\r\n" + copyIn("ryuka.dat", caseDir + "/ryuka.dat") + copyIn("hq.dsk", caseDir + "/hq.dsk")));

    // The case's own flow run, ended.
    for (const char* file : {"Data721.dat", "data7311.dat", "riv.jkn", "data7312.dat", "data7313.dat", "flow.dsk"})
        WriteFile(caseDir + "/" + file, std::string("the case's ") + file);
    for (const char* log : {"Selmar.log", "Ruvane.log", "Pavlek.log"})
        WriteFile(sim + "/" + log, std::string("the case's ") + log);
    ryuka::WriteLines(sim + "/SELMAR.INP", {caseDir + "/Data721.dat"});
    ASSERT_TRUE(runoutcome::Flow(sim, caseDir).ended);

    // What the program does before it starts the batch.
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const auto& s : samples)
        inputs.emplace_back(s.Path_Data7311Dat(), s.Path_RivJkn());
    ryuka::WriteLines(sim + "/VISTEL.INP", ryuka::VistelInpLines(1, inputs, caseDir + "/hq.dsk", caseDir + "/ryuka.dat"));
    ryuka::WriteMarker(root, caseDir, samples);
    ryuka::SetAsideBeforeBatch(sim);
    ryuka::WriteLines(sim + "/SELMAR.INP", {caseDir + "/Data721.dat"});
    WriteFile(sim + "/VistelM.bat", cp932::fromUtf8(ryuka::VistelMBatText(caseDir, sim, samples, ryuka::MarkerPath(root))));

    const fs::path saved = fs::current_path();
    std::vector<testsupport::CrashStates::State> after;
    {
        testsupport::RecordedFiles recorded(root);
        fs::current_path(sim);
        std::istringstream none;
        std::ostringstream out, err;
        cmd::Interpreter interpreter(none, out, err, "");
        const bool ran = interpreter.runBatch(sim + "/VistelM.bat", {});
        fs::current_path(saved);
        ASSERT_TRUE(ran);
        EXPECT_EQ(err.str(), "");
        after = recorded.statesNow();
    }
    // As the program marks the runs once the batch has ended.
    ASSERT_TRUE(runoutcome::Flow(sim, caseDir).ended);
    ASSERT_TRUE(runoutcome::Capacity(sim, caseDir).ended);
    ASSERT_EQ(ReadFile(caseDir + "/data7311.dat"), "the case's data7311.dat");
    ASSERT_EQ(ReadFile(caseDir + "/ryuka.dat"), "the run's capacities");

    // Each state laid out where the root lies: the control files name the root's own paths.
    fs::rename(root, root + ".ran");
    std::string failures;
    int i = 0;
    for (const auto& state : after) {
        ++i;
        fs::create_directories(root);
        state.writeTo(root);
        std::string wrong;
        if (!runoutcome::Flow(sim, caseDir).ended)
            wrong += "the flow run is not ended; ";
        if (ReadFile(caseDir + "/data7311.dat") != "the case's data7311.dat")
            wrong += "data7311.dat is not the case's own; ";
        if (!runoutcome::Capacity(sim, caseDir).ended)
            wrong += "the capacity run is not ended; ";
        if (ReadFile(caseDir + "/ryuka.dat") != "the run's capacities" || ReadFile(caseDir + "/hq.dsk") != "the run's H-Q")
            wrong += "the capacity results are not the run's; ";
        if (!wrong.empty())
            failures += "state " + std::to_string(i) + " (" + state.how + "): " + wrong + "\n";
        fs::remove_all(root);
    }
    fs::rename(root + ".ran", root);
    EXPECT_EQ(failures, "");
}

// A batch cut off while the samples ran: the next run or case open puts the case's own
// files back over what the samples left and removes the samples.
TEST_F(RyukaTest, LeftoversOfACutOffBatchAreRestored)
{
    msg::ScriptedMessages boxes;
    EXPECT_EQ(ryuka::RestoreLeftovers(root).state, ryuka::Leftovers::None);
    const std::vector<clsSampleCond> samples = defaultSamples();
    ASSERT_EQ(samples.size(), 5u);
    ryuka::WriteMarker(root, caseDir, samples);
    WriteFile(caseDir + "/data721R.dat", "own 721");
    WriteFile(caseDir + "/Data721.dat", "sample 721");
    WriteFile(caseDir + "/data7311r.dat", "own 7311");
    WriteFile(sim + "/selmarr.chk", "own chk");
    WriteFile(caseDir + "/flow.dsk", "own flow, never set aside");
    WriteFile(samples[0].Path_Data7311Dat(), "sample result");

    EXPECT_EQ(ryuka::RestoreLeftovers(root).state, ryuka::Leftovers::Restored);
    // The case's own file is back under the name the case save gives it.
    EXPECT_EQ(ReadFile(caseDir + "/Data721.dat"), "own 721");
    EXPECT_FALSE(fs::exists(caseDir + "/data721.dat"));
    EXPECT_EQ(ReadFile(caseDir + "/data7311.dat"), "own 7311");
    EXPECT_EQ(ReadFile(sim + "/selmar.chk"), "own chk");
    EXPECT_EQ(ReadFile(caseDir + "/flow.dsk"), "own flow, never set aside");
    for (const char* gone : {"data721R.dat", "data7311r.dat", "con00001", "con00005"})
        EXPECT_FALSE(fs::exists(caseDir + "/" + gone)) << gone;
    EXPECT_FALSE(fs::exists(samples[0].gstrDirResult));
    EXPECT_FALSE(fs::exists(ryuka::MarkerPath(root)));
    EXPECT_TRUE(boxes.shown().empty());
}

// A set-aside file that cannot be put back, or put back but not taken to the disk, is no
// restore: the run is refused naming it, and the marker stays for the next try, which puts it
// back.
TEST_F(RyukaTest, ASetAsideFileThatCannotBePutBackIsNamedAndTriedAgain)
{
    msg::ScriptedMessages boxes;
    ryuka::WriteMarker(root, caseDir, {});
    WriteFile(caseDir + "/data7311r.dat", "own 7311");
    WriteFile(caseDir + "/data7311.dat", "a sample's");
    files::observeChanges({[&](const files::ChangeEvent& e) { return e.what == files::Change::Renamed ? EACCES : 0; }, {}});
    const ryuka::Restore refused = ryuka::RestoreLeftovers(root);
    files::observeChanges({});
    EXPECT_EQ(refused.state, ryuka::Leftovers::Stayed);
    EXPECT_EQ(refused.stayed, "流下能力計算のために退避した " + caseDir + "/data7311r.dat を " + caseDir +
                                  "/data7311.dat に戻せません。このフォルダーに書き込む権限がありません。");
    EXPECT_TRUE(fs::exists(ryuka::MarkerPath(root)));

    // Put back, but the case folder cannot be flushed: the marker stays, and the next try
    // takes the folder to the disk although nothing is aside any more.
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.what == files::Change::Flushed && e.path == caseDir ? EIO : 0;
                           },
                           {}});
    const ryuka::Restore notFlushed = ryuka::RestoreLeftovers(root);
    files::observeChanges({});
    EXPECT_EQ(notFlushed.state, ryuka::Leftovers::Stayed);
    EXPECT_EQ(notFlushed.stayed, files::notWrittenText(caseDir, EIO));
    EXPECT_TRUE(fs::exists(ryuka::MarkerPath(root)));

    std::vector<std::string> flushed;
    files::observeChanges({{}, [&](const files::ChangeEvent& e) {
                               if (e.what == files::Change::Flushed)
                                   flushed.push_back(e.path);
                           }});
    EXPECT_EQ(ryuka::RestoreLeftovers(root).state, ryuka::Leftovers::Restored);
    files::observeChanges({});
    EXPECT_NE(std::find(flushed.begin(), flushed.end(), caseDir), flushed.end());
    EXPECT_EQ(ReadFile(caseDir + "/data7311.dat"), "own 7311");
    EXPECT_FALSE(fs::exists(ryuka::MarkerPath(root)));
}

// A power cut after a restore never leaves the case's files under their aside names without
// the marker that puts them back.
TEST_F(RyukaTest, ARestoreSurvivesAPowerCut)
{
    msg::ScriptedMessages boxes;
    ryuka::WriteMarker(root, caseDir, {});
    WriteFile(caseDir + "/data7311r.dat", "own 7311");
    WriteFile(caseDir + "/data7311.dat", "a sample's");
    WriteFile(sim + "/selmarr.chk", "own chk");
    std::vector<testsupport::CrashStates::State> after;
    {
        testsupport::RecordedFiles recorded(root);
        ASSERT_EQ(ryuka::RestoreLeftovers(root).state, ryuka::Leftovers::Restored);
        after = recorded.statesNow();
    }
    const std::string failures = testsupport::checkEachState(after, scratch / "cut", "root", [](const std::string& at) {
        if (fs::exists(ryuka::MarkerPath(at)))
            return std::string(); // the next start restores
        std::string wrong;
        if (ReadFile(at + "/河道データ/data_01/data7311.dat") != "own 7311")
            wrong += "data7311.dat is not the case's own; ";
        if (ReadFile(at + "/simulate/selmar.chk") != "own chk")
            wrong += "selmar.chk is not the case's own; ";
        return wrong;
    });
    EXPECT_EQ(failures, "");
}

// Sample folders that a batch left, however it ended, go at the next run or case open.
TEST_F(RyukaTest, LeftOverSampleFoldersGoWithoutAMarker)
{
    msg::ScriptedMessages boxes;
    const std::vector<clsSampleCond> samples = defaultSamples();
    WriteFile(samples[2].Path_Data7311Dat(), "a sample's result");
    ASSERT_EQ(ryuka::SampleFolders(root).size(), 5u);
    EXPECT_EQ(ryuka::RestoreLeftovers(root).state, ryuka::Leftovers::Restored);
    EXPECT_TRUE(ryuka::SampleFolders(root).empty());
    EXPECT_FALSE(fs::exists(samples[2].gstrDirResult));
    EXPECT_EQ(ryuka::RestoreLeftovers(root).state, ryuka::Leftovers::None);
    for (const auto& s : samples)
        s.Del();
}

TEST_F(RyukaTest, ASetFileHoldsItsCasesTitleAndRange)
{
    msg::ScriptedMessages boxes;
    clsRyukaMulti set(root);
    for (std::int16_t n : {3, 5, 7})
        set.AddCase(n);
    set.gstrTitle = "青葉川 比較";
    set.SetParam(SectionKind::Present, 2);
    set.gsngDistBegin = 0.1f;
    set.gsngDistEnd = 12.3f;
    set.gstrDir = set.MakeDir();
    EXPECT_EQ(set.gstrDir, kado + "/rm00001");
    ASSERT_EQ(set.SerializeOut(), 0);
    EXPECT_EQ(ReadFile(set.PathSirialize()), "3\r\n3\r\n5\r\n7\r\n\"\x90\xc2\x97\x74\x90\xec \x94\xe4\x8a\x72\"\r\n1\r\n2\r\n0.1\r\n12.3\r\n");

    const auto stored = ListRyukaMulti(root);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].gcolCaseSel, (std::vector<std::int16_t>{3, 5, 7}));
    EXPECT_EQ(stored[0].gstrTitle, "青葉川 比較");
    EXPECT_FLOAT_EQ(stored[0].gsngDistEnd, 12.3f);
    EXPECT_EQ(RyukaTitleCheck(root, "青葉川 比較"), "指定されたタイトルは既に存在します。別のタイトルを指定してください。");
    EXPECT_EQ(RyukaTitleCheck(root, "a\"b"), "タイトルに \" は使用できません。");
    EXPECT_EQ(RyukaTitleCheck(root, "ABC"), "");

    // Renamed, then deleted on Yes.
    RyukaResultSel dialog(root);
    EXPECT_TRUE(dialog.Rename(0, "abc"));
    EXPECT_TRUE(ExistsRyukaMultiTitle(root, "abc"));
    EXPECT_FALSE(ExistsRyukaMultiTitle(root, "ABC")) << "titles differ in letter case";
    EXPECT_FALSE(dialog.Delete());
    EXPECT_EQ(boxes.last().prompt, "選択されていません。");
    dialog.current = 0;
    boxes.answer(msg::Yes);
    EXPECT_TRUE(dialog.Delete());
    EXPECT_FALSE(fs::exists(set.gstrDir));
    EXPECT_TRUE(ListRyukaMulti(root).empty());
}

// Two lists open side by side are told apart by their captions.
TEST_F(RyukaTest, TheListsCaptionNamesItsCaseOrSet)
{
    msg::ScriptedMessages boxes;
    clsRyukaMulti set(root);
    for (std::int16_t n : {3, 5, 7})
        set.AddCase(n);
    set.gstrTitle = "青葉川 比較";
    set.gstrDir = set.MakeDir();
    ASSERT_EQ(set.SerializeOut(), 0);
    EXPECT_EQ(KekkaRyukaList(root, caseDir + "/ryuka.dat").Caption(), "流下能力計算結果リスト (ケース 1)");
    EXPECT_EQ(KekkaRyukaList(root, set.RyukaDatFileName()).Caption(),
              "流下能力計算結果リスト (複数ケース「青葉川 比較」: ケース 3, 5, 7)");
}

TEST(RyukaCapacity, QIsAHPlusBSquaredCutToTens)
{
    const struct {
        float level, alpha, a, b, r;
        const char* shown;
    } rows[] = {
        {10.3f, 0.3f, 2, 0.5f, 0.95f, "220."},
        {10.3f, 0, 2, 0.5f, 999, "-999."},
        // Below the curve's zero level the river carries nothing; above it, the sign of the
        // level is only where the datum lies: a river below it, or far above it.
        {5, 6, 2, 0.5f, 0.5f, "0."},
        {10.3f, 10.3f, 2, 5.5f, 0.95f, "60."},
        {-50.2f, 0, 2, 60.5f, 0.95f, "210."},
        {1009.5f, 0, 2, -1000, 0.95f, "180."},
        {100, 0, 50000, 0, 0.99f, "100000000."},
        {1, 0, 0.001f, 0, 0.99f, "0."},
    };
    for (const auto& r : rows)
        EXPECT_EQ(RyukaCapacityText(r.level, r.alpha, r.a, r.b, r.r), r.shown) << r.level << " " << r.alpha;
}

TEST_F(RyukaTest, TheListReadsTheFitAndTheLevelsAndWritesHq2)
{
    msg::ScriptedMessages boxes;
    writeListCase("   abc   ");

    KekkaRyukaList list(root, caseDir + "/ryuka.dat");
    ASSERT_TRUE(list.Load(*runoutcome::Capacity(sim, caseDir).ended));
    EXPECT_EQ(list.levelCaption, "堤防高");
    EXPECT_EQ(list.intCaseNoTmp, 1);
    ASSERT_EQ(list.rows.size(), 31u) << "a non-numeric R does not end the list";
    const auto& row0 = list.rows[0];
    EXPECT_EQ(row0[RyukaCol::Km], "0.000");
    EXPECT_EQ(row0[RyukaCol::LevelL], "12.000");
    EXPECT_EQ(row0[RyukaCol::LevelR], "10.300");
    EXPECT_EQ(row0[RyukaCol::R], "0.950*");
    EXPECT_EQ(row0[RyukaCol::A], "2.0");
    EXPECT_EQ(row0[RyukaCol::B], "0.50");
    EXPECT_EQ(row0[RyukaCol::CapL], "310.") << "2 (12 + 0.5)^2 = 312.5";
    EXPECT_EQ(list.rows[1][RyukaCol::CapL], "-999.") << "R 999";
    EXPECT_EQ(list.rows[2][RyukaCol::R], "abc");

    // Each row names its river, and a row's markers say what they mean: a section without a
    // fit carries no star of a good fit and says so; the legend explains every marker.
    EXPECT_EQ(row0[RyukaCol::River], "青葉川");
    EXPECT_EQ(list.rows[25][RyukaCol::River], "白沢川");
    EXPECT_EQ(list.rows[1][RyukaCol::R], "999.000");
    EXPECT_EQ(list.rows[1][RyukaCol::Note], "H-Q 曲線なし（水位が変わらないか、異なる流量が足りない）");
    EXPECT_EQ(row0[RyukaCol::Note], "");
    std::string legend;
    for (const std::string& line : KekkaRyukaList::Legend())
        legend += line + "\n";
    for (const char* marker : {"*", "-999.", "999.000", "-99999.0", "********"})
        EXPECT_NE(legend.find(marker), std::string::npos) << marker;

    // α 0.3 on the right bank of row 1: 2 (10 + 0.5)^2 = 220.5, listed after 再計算.
    EXPECT_FALSE(list.SetAlpha(RyukaCol::AlphaR, 1, 1, "x"));
    ASSERT_TRUE(list.SetAlpha(RyukaCol::AlphaR, 1, 1, "0.3"));
    list.Calc_Value();
    EXPECT_EQ(list.rows[0][RyukaCol::CapR], "220.");
    // Lowered below the curve's zero level, the bank carries nothing.
    ASSERT_TRUE(list.SetAlpha(RyukaCol::AlphaR, 1, 1, "20"));
    list.Calc_Value();
    EXPECT_EQ(list.rows[0][RyukaCol::CapR], "0.");
    EXPECT_EQ(list.rows[0][RyukaCol::Note], "");
    // "1,500" is 1500 m (not 1), a decimal comma no number: the row keeps its α.
    EXPECT_FALSE(list.SetAlpha(RyukaCol::AlphaR, 1, 1, "0,3"));
    ASSERT_TRUE(list.SetAlpha(RyukaCol::AlphaR, 1, 1, "0.3"));
    ASSERT_TRUE(list.SetAlpha(RyukaCol::AlphaR, 1, 1, "1,500"));
    list.Calc_Value();
    EXPECT_EQ(list.rows[0][RyukaCol::AlphaR], "1500");
    EXPECT_EQ(list.rows[0][RyukaCol::CapR], "0.");
    list.ResetAlpha();
    EXPECT_EQ(list.rows[0][RyukaCol::Note], "");
    EXPECT_EQ(list.rows[0][RyukaCol::AlphaR], "0.00");

    EXPECT_EQ(list.CsvLines().size(), 32u);
    // The CSV keeps the ten columns in their order; the river and the remarks follow them.
    EXPECT_EQ(list.CsvLines()[0], "距離標(km),計算水位左岸(m),計算水位右岸(m),左岸α(m),右岸α(m),流下能力左岸(m3/s),"
                                  "流下能力右岸(m3/s),相関係数Ｒ,  係数Ａ  ,  係数Β  ,河川名,備考");
    EXPECT_EQ(list.CsvLines()[2].rfind("0.200,", 0), 0u) << list.CsvLines()[2];
    EXPECT_TRUE(list.CsvLines()[2].ends_with(",青葉川,H-Q 曲線なし（水位が変わらないか、異なる流量が足りない）"))
        << list.CsvLines()[2];
    const auto pages = list.PrintPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 10u + 30u);
    EXPECT_EQ(pages[1].size(), 10u + 1u);
    EXPECT_EQ(pages[0][4], std::string(10, ' ') + " 青葉川 2010");
    EXPECT_EQ(pages[0][10].rfind("青葉川         0.000", 0), 0u) << pages[0][10];

    const std::string hq2 = ReadFile(list.WriteHq2Dsk());
    const auto hqLines = lines(hq2);
    ASSERT_EQ(hqLines.size(), 2u + 31u) << "the headings, then data rows only";
    EXPECT_EQ(hqLines[1], "青葉川                 1   31");
    EXPECT_EQ(hqLines[2], "     0.000      310.      230.");
    EXPECT_FLOAT_EQ(list.RangeBegin(), 0);
    EXPECT_FLOAT_EQ(list.RangeEnd(), 6.0f);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

// A bank is without a capacity only where its evaluation level was never entered (written
// 0.000): a river below the datum or far above it gets its capacities as any other.
TEST_F(RyukaTest, OnlyALevelNeverEnteredLeavesABankWithoutCapacity)
{
    msg::ScriptedMessages boxes;
    writeListCase();
    // The fixture's curve is 2 (H + 0.5)^2 at every section but the second, which has none.
    std::string data7311 = "title\r\n";
    const struct {
        float hwl, crownL, crownR;
    } sections[] = {{-40.0f, -38.5f, 0.0f}, {11.0f, 12.0f, 10.3f}, {0.0f, 12.0f, 10.3f}, {1011.0f, 1012.0f, 1010.3f}};
    char line[128];
    for (std::size_t i = 0; i < std::size(sections); ++i) {
        std::snprintf(line, sizeof line, "    %10.3f%10.3f%10.3f%10.3f%10.3f\r\n", 0.2 * double(i), sections[i].hwl,
                      sections[i].crownL, sections[i].crownR, 1.5);
        data7311 += line;
    }
    WriteFile(caseDir + "/data7311.dat", data7311);
    const struct {
        const char* hyouka;
        const char* capL[4];
        const char* capR[4];
        const char* note[4];
    } kinds[] = {
        {"1",
         {"0.", "-999.", "310.", "2050310."},
         {"-999.", "-999.", "230.", "2043430."},
         {"右岸：堤防高が未入力", "", "", ""}},
        {"2", {"0.", "-999.", "-999.", "2046260."}, {"0.", "-999.", "-999.", "2046260."}, {"", "", "両岸：計画高水位が未入力", ""}},
    };
    for (const auto& kind : kinds) {
        WriteFile(caseDir + "/hyouka", std::string(kind.hyouka) + "\r\n");
        // The report of the run over these levels.
        WriteFile(caseDir + "/ryuka.dat", ryukatest::RyukaDat(31, {}, [&kind](int i) {
                      return i < 4 ? std::array<const char*, 2>{kind.capL[i], kind.capR[i]} : ryukatest::CrownCapacities(1);
                  }));
        KekkaRyukaList list(root, caseDir + "/ryuka.dat");
        ASSERT_TRUE(list.Load(*runoutcome::Capacity(sim, caseDir).ended)) << kind.hyouka;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(list.rows[i][RyukaCol::CapL], kind.capL[i]) << kind.hyouka << " " << i;
            EXPECT_EQ(list.rows[i][RyukaCol::CapR], kind.capR[i]) << kind.hyouka << " " << i;
            if (i != 1) {
                EXPECT_EQ(list.rows[i][RyukaCol::Note], kind.note[i]) << kind.hyouka << " " << i;
            }
        }
        // Sections data7311.dat does not reach have no levels either.
        EXPECT_EQ(list.rows[4][RyukaCol::CapL], "-999.");
        EXPECT_EQ(list.rows[4][RyukaCol::Note], "両岸：計算水位が未入力");
        // An α leaves a bank without a level as it is; one with a level gets the curve's
        // capacity of its lowered level, at whatever datum.
        ASSERT_TRUE(list.SetAlpha(RyukaCol::AlphaR, 1, 31, "0.3"));
        list.Calc_Value();
        EXPECT_EQ(list.rows[0][RyukaCol::CapR], kind.capR[0]) << kind.hyouka;
        EXPECT_EQ(list.rows[3][RyukaCol::CapR], std::string(kind.hyouka) == "1" ? "2042220." : "2045050.");
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

// The list shows what the run computed: without an α each bank's capacity as the H-Q engine
// wrote it, with an α the capacity of the lowered level on the curve the run fitted, to every
// digit of its coefficients, not the A and B rounded for print; a capacity of 0 reads as the
// number it is in hq2.dsk, which the capacity plot reads.
TEST_F(RyukaTest, TheListShowsTheRunsOwnCapacitiesAndLowersLevelsOnItsExactCurve)
{
    msg::ScriptedMessages boxes;
    writeListCase();
    // Section 1: 40.1234 (12 + 0.344)^2 = 6113.8 and 40.1234 (11 + 0.344)^2 = 5163.3; the
    // printed 40.1 and 0.34 give 6106.3 and 5156.7. Section 3 carries nothing at its level.
    std::string report = " 青葉川 2010\r\n \r\n 距離標      左岸      右岸  係数\r\n   (km)     (m3/s)    (m3/s)\r\n \r\n";
    char line[200];
    std::snprintf(line, sizeof line, " %10.3f%10s%10s     Q=%10.1f*( H +%8.2f)**2%9.3f%16s%16s\r\n", 0.0, "6110.", "4850.",
                  40.1, 0.34, 0.991, ".401234000E+02", ".344000000E+00");
    report += line;
    std::snprintf(line, sizeof line, " %10.3f%10s%10s     Q=%10.1f*( H +%8.2f)**2%9.3f\r\n", 0.2, "310.", "230.", 2.0, 0.5,
                  0.95);
    report += line;
    std::snprintf(line, sizeof line, " %10.3f%10s%10s     Q=%10.1f*( H  %8.2f)**2%9.3f%16s%16s\r\n", 0.4, "0.", "0.", 2.0,
                  -20.0, 0.95, ".200000000E+01", "-.200000000E+02");
    report += line;
    WriteFile(caseDir + "/ryuka.dat", cp932::fromUtf8(report));
    KekkaRyukaList list(root, caseDir + "/ryuka.dat");
    ASSERT_TRUE(list.Load(*runoutcome::Capacity(sim, caseDir).ended));
    ASSERT_EQ(list.rows.size(), 3u);
    const auto capacities = [&](std::size_t row) {
        return std::vector<std::string>{list.rows[row][RyukaCol::CapL], list.rows[row][RyukaCol::CapR]};
    };
    EXPECT_EQ(capacities(0), (std::vector<std::string>{"6110.", "4850."}));
    EXPECT_EQ(list.rows[0][RyukaCol::A], "40.1");
    EXPECT_EQ(list.rows[0][RyukaCol::B], "0.34");
    // A report of an earlier version holds only the printed coefficients.
    EXPECT_EQ(capacities(1), (std::vector<std::string>{"310.", "230."}));
    EXPECT_EQ(capacities(2), (std::vector<std::string>{"0.", "0."}));
    ASSERT_TRUE(list.SetAlpha(RyukaCol::AlphaL, 1, 2, "1"));
    list.Calc_Value();
    EXPECT_EQ(capacities(0), (std::vector<std::string>{"5160.", "4850."}));
    EXPECT_EQ(capacities(1), (std::vector<std::string>{"260.", "230."})) << "2 (12 - 1 + 0.5)^2 = 264.5";
    list.ResetAlpha();
    EXPECT_EQ(capacities(0), (std::vector<std::string>{"6110.", "4850."}));
    const auto hq2 = lines(ReadFile(list.WriteHq2Dsk()));
    ASSERT_EQ(hq2.size(), 2u + 3u);
    EXPECT_EQ(hq2[4], "     0.400        0.        0.");
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

// An α is a level's reduction: beyond the span of a river's levels it is refused, naming the
// box and the section, and so is one whose capacity hq2.dsk's ten columns cannot hold; the
// capacity plot reads back from hq2.dsk what the list shows.
TEST_F(RyukaTest, AnAlphaTheListCannotWriteIsRefusedAndHq2ReadsBackAsListed)
{
    msg::ScriptedMessages boxes;
    writeListCase();
    KekkaRyukaList list(root, caseDir + "/ryuka.dat");
    ASSERT_TRUE(list.Load(*runoutcome::Capacity(sim, caseDir).ended));
    const std::string place = "。河川 青葉川 距離標 0.000 入力画面 流下能力計算結果リスト";
    const std::string range = std::string(" 数値有効範囲エラー\r\n\r\n入力できる範囲：-11000 ≦ α ≦ 11000 (m)");
    const struct {
        int column;
        const char* typed;
        std::string refusal; // "" taken
    } cases[] = {
        {RyukaCol::AlphaL, "11000", ""},
        {RyukaCol::AlphaL, "-11000", ""},
        {RyukaCol::AlphaR, "0.3", ""},
        {RyukaCol::AlphaL, "11001", "左岸α(m)" + range + place},
        {RyukaCol::AlphaR, "-1e30", "右岸α(m)" + range + place},
        {RyukaCol::AlphaR, "1e30", "右岸α(m)" + range + place},
    };
    for (const auto& c : cases) {
        const auto before = list.rows;
        EXPECT_EQ(list.AlphaRefusal(c.column, 1, 2, *numbers::Convert(c.typed)), c.refusal) << c.typed;
        EXPECT_EQ(list.SetAlpha(c.column, 1, 2, c.typed), c.refusal.empty()) << c.typed;
        if (!c.refusal.empty()) {
            EXPECT_EQ(list.rows, before) << c.typed;
        }
    }
    // A fit of a falling capacity (A below 0, as only a hand-edited report holds) with a raised
    // level: more than ten columns.
    list.rows[0][RyukaCol::A] = "-2.0";
    const std::string wide = list.AlphaRefusal(RyukaCol::AlphaL, 1, 1, -10000);
    EXPECT_EQ(wide.rfind("流下能力左岸(m3/s) の値 -2", 0), 0u) << wide;
    EXPECT_TRUE(wide.ends_with(" が 10 桁に収まりません" + place)) << wide;
    EXPECT_FALSE(list.SetAlpha(RyukaCol::AlphaL, 1, 1, "-10000"));

    list.rows[0][RyukaCol::A] = "2.0";
    list.Calc_Value();
    const auto readBack = [&] {
        const auto hqLines = lines(ReadFile(list.WriteHq2Dsk()));
        EXPECT_EQ(hqLines.size(), 2u + list.rows.size());
        for (std::size_t r = 0; r < list.rows.size() && r + 2 < hqLines.size(); ++r) {
            const std::string& line = hqLines[r + 2];
            EXPECT_EQ(line.size(), 30u) << line;
            for (int f = 0; f < 3; ++f)
                EXPECT_EQ(text::Trim(line.substr(std::size_t(f) * 10, 10)),
                          list.rows[r][std::size_t(f == 0 ? RyukaCol::Km : f == 1 ? RyukaCol::CapL : RyukaCol::CapR)])
                    << line;
        }
    };
    readBack();
    EXPECT_EQ(list.rows[0][RyukaCol::CapL], "100000000.");
    // A capacity wider than its field, as a list edited by hand may hold, is refused naming it:
    // the file the plot reads keeps its lines.
    const std::string written = ReadFile(caseDir + "/hq2.dsk");
    list.rows[0][RyukaCol::CapL] = "-200500310.";
    EXPECT_THROW(discard(list.WriteHq2Dsk(), DiscardReason::CheckedByTheTest),
                 msg::NumberedError);
    EXPECT_EQ(ReadFile(caseDir + "/hq2.dsk"), written);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

// The evaluation levels come from the case's flow run: a list without them would show -999
// at every section. After the box naming the flow run in the engineer's words, nothing is
// listed; each section without a curve says why, as the report gives it.
TEST_F(RyukaTest, AListWithoutTheFlowRunsLevelsIsRefusedNamingTheRun)
{
    WriteFile(caseDir + "/data_01.MDB", "");
    // The run's capacities at crown less freeboard, capped by the H.W.L.: 2 (10.5 + 0.5)^2 and
    // 2 (8.8 + 0.5)^2; none where no curve was fitted.
    WriteFile(caseDir + "/ryuka.dat", ryukatest::RyukaDat(3, "  999.000  H-Q 曲線なし: どのケースでも流量が同じ", [](int i) {
                  return i == 0 ? std::array<const char*, 2>{"240.", "170."} : std::array<const char*, 2>{"-999.", "-999."};
              }));
    WriteFile(caseDir + "/hq.dsk", "    1    1\r\n");
    WriteFile(caseDir + "/data7312.dat", ryukatest::Data7312(3));
    WriteFile(caseDir + "/hyouka", "0\r\n");
    const std::string levels = "計算リストを開けません。流下能力計算結果リストの計算水位は、ケース 1 の不等流計算の結果から求めます。";
    const struct {
        const char* what;
        bool ran, stopped, results;
        std::string box;
    } rows[] = {
        {"never ran", false, false, false, levels + "ケース 1 の不等流計算の結果がありません。不等流計算を実行してください。"},
        {"removed by the case's save", true, false, false,
         levels + "ケース 1 の不等流計算は終了しましたが、その後ケースが保存され、その保存で結果が削除されました。"
                  "不等流計算を実行し直してください。"},
        {"stopped", true, true, false,
         levels + "ケース 1 の不等流計算が終了していません。Pavlek が途中で止まりました。止まった理由は simulate フォルダの Pavlek.log にあります。"},
        {"ended", true, false, true, ""},
    };
    for (const auto& row : rows) {
        fs::remove_all(sim);
        fs::create_directories(sim);
        fs::remove(caseDir + "/data7311.dat");
        if (row.ran) {
            WriteFile(sim + "/SELMAR.INP", cp932::fromUtf8(caseDir + "/data721.dat\r\n"));
            for (const char* engine : {"Selmar", "Ruvane", "Pavlek"})
                WriteFile(sim + "/" + engine + ".log", "log");
        }
        if (row.stopped)
            WriteFile(sim + "/Pavlek.err", "");
        if (row.results)
            WriteFile(caseDir + "/data7311.dat", ryukatest::Data7311(3));
        msg::ScriptedMessages boxes;
        KekkaRyukaList list(root, caseDir + "/ryuka.dat");
        const auto ended = runoutcome::Capacity(sim, caseDir).ended;
        ASSERT_TRUE(ended) << row.what;
        EXPECT_EQ(list.Load(*ended), row.box.empty()) << row.what;
        EXPECT_EQ(boxes.prompts(), row.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.box}) << row.what;
        if (!row.box.empty()) {
            EXPECT_TRUE(list.rows.empty()) << row.what;
            continue;
        }
        ASSERT_EQ(list.rows.size(), 3u);
        EXPECT_EQ(list.rows[0][RyukaCol::CapL], "240.") << "2 (10.5 + 0.5)^2 = 242";
        EXPECT_EQ(list.rows[1][RyukaCol::Note], "H-Q 曲線なし（水位が変わらないか、異なる流量が足りない）")
            << "a report that gives no reason";
        EXPECT_EQ(list.rows[2][RyukaCol::Note], "H-Q 曲線なし（どのケースでも流量が同じ）");
        EXPECT_EQ(list.rows[2][RyukaCol::CapL], "-999.");
    }

    // Without Hyouka the list is refused after its box as well.
    fs::remove(caseDir + "/hyouka");
    msg::ScriptedMessages boxes;
    KekkaRyukaList list(root, caseDir + "/ryuka.dat");
    EXPECT_FALSE(list.Load(*runoutcome::Capacity(sim, caseDir).ended));
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"Hyouka が存在しません。"});
}

} // namespace
