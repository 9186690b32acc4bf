#include "valmora/calc/riverbed/testing/calctest.h"
#include "platform/text/cp932.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/calc/flow/runfiles.h"
#include "shared/common/runoutcome.h"
#include "platform/files/files.h"
#include "platform/testing/crashfiles.h"

#include <cerrno>
#include <filesystem>
#include <functional>

using calctest::RootTest;
namespace fs = std::filesystem;

namespace {

class FlowFilesTest : public RootTest {
protected:
    runfiles::FlowRun run()
    {
        fs::create_directories(folders.gstrSimulateDir);
        fs::create_directories(caseDir(5));
        return {caseDir(5), folders.gstrSimulateDir, "   5  2024/01/01  2020   　　　鳴瀬川", 1, 0, SectionKind::Present};
    }
};

TEST_F(FlowFilesTest, ControlFilesNameTheCaseFilesAndCarryTheIntervalRows)
{
    const auto r = run();
    // The plots drawn from the results go with them: the viewer opened on one would show
    // the earlier run's levels.
    const char* const outputs[] = {"selmar.wrk", "pavlek.wrk",   "table.wrk",    "oudan.wrk", "riv.jkn",
                                    "data7311.dat", "flow.dsk",  "data7312.dat", "data7313.dat", "fig1.plt",
                                    "fig2.plt",   "fig4.plt"};
    const auto writeOutputs = [&] {
        for (const char* old : outputs)
            touch(r.caseDir + "/" + old);
        touch(r.simulateDir + "/selmar.chk");
    };
    // The flow capacity's batch sets the case's files aside itself: they stay.
    writeOutputs();
    ASSERT_EQ(runfiles::WriteFlowControlFiles(r, *work, "clsKadoComm.RyukaCalc"), 0);
    for (const char* kept : outputs)
        EXPECT_TRUE(fs::exists(r.caseDir + "/" + kept)) << kept;
    EXPECT_TRUE(fs::exists(r.simulateDir + "/selmar.chk"));
    // A flow run leaves no file of the earlier run, results included, that a list could
    // take for its own when the run does not end.
    ASSERT_EQ(runfiles::FutouCalcReady(r, *work), 0);
    for (const char* gone : outputs)
        EXPECT_FALSE(fs::exists(r.caseDir + "/" + gone)) << gone;
    EXPECT_FALSE(fs::exists(r.simulateDir + "/selmar.chk"));

    const std::string c = root.string() + "/河道データ/data_05/";
    const std::string s = root.string() + "/simulate/";
    EXPECT_EQ(calctest::LinesOf(s + "SELMAR.INP"), (std::vector<std::string>{c + "data721.dat", c + "selmar.wrk", s + "selmar.chk"}));
    EXPECT_EQ(calctest::LinesOf(s + "RUVANE.INP"),
              (std::vector<std::string>{r.caseLine, c + "selmar.wrk", "1", "1", c + "data712.dat", c + "data713.dat",
                                        c + "data715.dat", c + "data722.dat", c + "pavlek.wrk", c + "table.wrk",
                                        c + "oudan.wrk", c + "riv.jkn", "0", "0"}));
    EXPECT_EQ(calctest::LinesOf(s + "PAVLEK.INP"),
              (std::vector<std::string>{c + "table.wrk", c + "data716.dat", c + "pavlek.wrk", c + "data7311.dat",
                                        c + "flow.dsk", c + "data7312.dat", c + "data7313.dat", c + "data71.dat", "0",
                                        "0"}));

    // A name whose 19th and 20th bytes are one character keeps 18 bytes and a blank.
    work->execute("INSERT INTO 断面内挿区間テーブル VALUES (?, 1.5, 4.25, 0.2, 1)", {"あいうえおかきくけこ"});
    ASSERT_EQ(runfiles::FutouCalcReady(r, *work), 0);
    const std::string row = "あいうえおかきくけ      1.500     4.250     0.200         1";
    for (const char* file : {"RUVANE.INP", "PAVLEK.INP"}) {
        const auto lines = calctest::LinesOf(s + file);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "1") << file;
        EXPECT_EQ(lines.back(), row) << file;
        EXPECT_EQ(cp932::byteWidth(lines.back()), 59u);
    }
}

// A power cut anywhere from the clean-up to the last control file never leaves a new control
// file beside an earlier result or engine log, nor the earlier data7311.dat, which says the
// result is whole, beside a result partly removed: the removals reach the disk first, that
// of data7311.dat before the others.
TEST_F(FlowFilesTest, APowerCutLeavesNoNewControlFileBesideAnEarlierResult)
{
    const auto r = run();
    const std::string caseAt = fs::relative(r.caseDir, root).string() + "/", simulateAt = fs::relative(r.simulateDir, root).string() + "/";
    const std::string whole = caseAt + "data7311.dat";
    const std::vector<std::string> earlier = {whole, caseAt + "fig1.plt", caseAt + "riv.jkn", caseAt + "table.wrk",
                                              caseAt + "data7313.dat", simulateAt + "Ruvane.log", simulateAt + "selmar.chk"};
    for (const std::string& name : earlier)
        touch((root / name).string());
    std::vector<testsupport::CrashStates::State> states;
    {
        testsupport::RecordedFiles recorded(root.string());
        ASSERT_EQ(runfiles::FutouCalcReady(r, *work), 0);
        states = recorded.states();
    }
    for (const auto& state : states) {
        if (state.files.count(whole)) {
            for (const std::string& name : earlier)
                EXPECT_TRUE(state.files.count(name)) << name << " gone beside data7311.dat (" << state.how << ")";
        }
        for (const char* control : {"SELMAR.INP", "RUVANE.INP", "PAVLEK.INP"})
            if (state.files.count(simulateAt + control)) {
                for (const std::string& name : earlier)
                    EXPECT_FALSE(state.files.count(name)) << name << " beside " << control << " (" << state.how << ")";
            }
    }
}

// A clean-up cut short (by a kill, or a file that would not go) leaves the earlier run's other
// files only until the next start, which finishes it; its record goes with them.
TEST_F(FlowFilesTest, ACleanUpCutShortIsFinishedAtTheNextStart)
{
    const auto r = run();
    const std::vector<std::string> earlier = {"data7311.dat", "selmar.wrk", "pavlek.wrk", "flow.dsk", "data7312.dat", "data7313.dat"};
    for (const std::string& name : earlier)
        touch(r.caseDir + "/" + name);
    const std::string cut = r.caseDir + "/flow.dsk";
    files::observeChanges({[&](const files::ChangeEvent& e) { return e.what == files::Change::Removed && e.path == cut ? EIO : 0; }, {}});
    {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(runfiles::FutouCalcReady(r, *work), 1);
    }
    files::observeChanges({});
    EXPECT_FALSE(fs::exists(r.caseDir + "/data7311.dat"));
    EXPECT_TRUE(fs::exists(r.caseDir + "/data7313.dat"));
    // What a kill as the record was written left goes too.
    const std::string halfWritten = runoutcome::EarlierRecord(r.simulateDir) + ".replacing-a1B2c3";
    touch(halfWritten);
    runoutcome::SweepEarlier(r.simulateDir);
    EXPECT_FALSE(fs::exists(halfWritten));
    for (const std::string& name : earlier)
        EXPECT_FALSE(fs::exists(r.caseDir + "/" + name)) << name;
    EXPECT_FALSE(fs::exists(runoutcome::EarlierRecord(r.simulateDir)));
    // Whole, the clean-up leaves no record.
    touch(r.caseDir + "/data7312.dat");
    ASSERT_EQ(runfiles::FutouCalcReady(r, *work), 0);
    EXPECT_FALSE(fs::exists(runoutcome::EarlierRecord(r.simulateDir)));
}

// A record of the clean-up put in place though its folder's flush failed refuses the run, and a
// run that did not start keeps the earlier results, at the next start too.
TEST_F(FlowFilesTest, ARunRefusedAsItsCleanUpRecordIsFlushedKeepsTheEarlierResults)
{
    const auto r = run();
    const std::vector<std::string> earlier = {"data7311.dat", "data7312.dat", "fig1.plt"};
    for (const std::string& name : earlier)
        touch(r.caseDir + "/" + name);
    const std::string record = runoutcome::EarlierRecord(r.simulateDir);
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.what == files::Change::Flushed && e.path == r.simulateDir && fs::exists(record) ? EIO : 0;
                           },
                           {}});
    msg::ScriptedMessages boxes;
    EXPECT_EQ(runfiles::FutouCalcReady(r, *work), 1);
    files::observeChanges({});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("earlier.removing' に書き込めません。デバイス I/O エラーです。"), std::string::npos)
        << boxes.last().prompt;
    EXPECT_FALSE(fs::exists(record));
    runoutcome::SweepEarlier(r.simulateDir);
    for (const std::string& name : earlier)
        EXPECT_TRUE(fs::exists(r.caseDir + "/" + name)) << name;
}

// A clean-up that cannot remove an earlier result refuses the run, naming the file and why.
TEST_F(FlowFilesTest, AnEarlierResultThatCannotBeRemovedRefusesTheRun)
{
    const auto r = run();
    const std::string stays = r.caseDir + "/data7312.dat";
    touch(stays);
    files::observeChanges({[&](const files::ChangeEvent& e) { return e.path == stays ? EACCES : 0; }, {}});
    msg::ScriptedMessages boxes;
    EXPECT_EQ(runfiles::FutouCalcReady(r, *work), 1);
    files::observeChanges({});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt, "clsKadoComm.FutouCalcReady\r\n75 : 前回の計算のファイル '" + stays +
                                       "' を削除できません。このフォルダーに書き込む権限がありません。"
                                       "前回の結果を今回の結果と取り違えないよう、計算を開始しません。");
    EXPECT_FALSE(fs::exists(r.simulateDir + "/SELMAR.INP")) << "no control file names the case";
}

// The warning names the procedure of the run that failed: the flow run's, or the flow
// capacity run's, which writes the same control files.
TEST_F(FlowFilesTest, AControlFileThatCannotBeWrittenFailsTheRunWithTheWarning)
{
    auto r = run();
    r.simulateDir += "/missing";
    const struct {
        const char* procedure;
        std::function<std::int16_t()> ready;
    } cases[] = {
        {"clsKadoComm.FutouCalcReady", [&] { return runfiles::FutouCalcReady(r, *work); }},
        {"clsKadoComm.RyukaCalc", [&] { return runfiles::WriteFlowControlFiles(r, *work, "clsKadoComm.RyukaCalc"); }},
    };
    for (const auto& c : cases) {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(c.ready(), 1) << c.procedure;
        ASSERT_EQ(boxes.shown().size(), 1u) << c.procedure;
        EXPECT_EQ(boxes.last().prompt.rfind(std::string(c.procedure) + "\r\n75 : ", 0), 0u) << boxes.last().prompt;
    }
}

// A clean-up cut anywhere, by a kill or a power cut, leaves the earlier run's result whole or
// none: a case whose data7311.dat says the run ended has every result of that run.
TEST_F(FlowFilesTest, ACleanUpCutAnywhereLeavesTheEarlierResultWholeOrNone)
{
    const auto r = run();
    const std::vector<std::string> results = {"data7311.dat", "data7312.dat", "data7313.dat", "flow.dsk",
                                              "riv.jkn",      "fig1.plt",     "fig2.plt"};
    const auto ended = [&] {
        for (const std::string& name : results)
            touch(r.caseDir + "/" + name);
        runfiles::WriteSelmarInp(r);
        for (const char* engine : {"Selmar", "Ruvane", "Pavlek"})
            touch(r.simulateDir + "/" + engine + ".log");
        ASSERT_TRUE(runoutcome::Flow(r.simulateDir, r.caseDir).ended);
    };
    // A kill after each removal: the removal after it fails, which ends the clean-up there.
    for (int cut = 1;; ++cut) {
        ended();
        int removals = 0;
        files::observeChanges({[&](const files::ChangeEvent& e) {
                                   return e.what == files::Change::Removed && ++removals == cut ? EIO : 0;
                               },
                               {}});
        msg::ScriptedMessages boxes;
        const std::int16_t ready = runfiles::FutouCalcReady(r, *work);
        files::observeChanges({});
        if (runoutcome::Flow(r.simulateDir, r.caseDir).ended) {
            for (const std::string& name : results)
                EXPECT_TRUE(fs::exists(r.caseDir + "/" + name)) << name << " gone, cut at removal " << cut;
        }
        if (ready == 0)
            break;
    }
    ended();
    std::vector<testsupport::CrashStates::State> states;
    {
        testsupport::RecordedFiles recorded(root.string());
        ASSERT_EQ(runfiles::FutouCalcReady(r, *work), 0);
        states = recorded.states();
    }
    const std::string caseAt = fs::relative(r.caseDir, root).string() + "/";
    for (const auto& state : states) {
        if (state.files.count(caseAt + "data7311.dat")) {
            for (const std::string& name : results)
                EXPECT_TRUE(state.files.count(caseAt + name)) << name << " gone (" << state.how << ")";
        }
    }
    // The next start's sweep on each state: what the clean-up had begun goes whole, so no
    // earlier result outlives a cut without a record that names it.
    const std::string simulateAt = fs::relative(r.simulateDir, root).string() + "/";
    for (const auto& state : states) {
        for (const std::string& at : {caseAt, simulateAt}) {
            fs::remove_all(root / at);
            fs::create_directories(root / at);
        }
        for (const auto& [path, bytes] : state.files)
            if (path.rfind(caseAt, 0) == 0 || path.rfind(simulateAt, 0) == 0)
                testsupport::WriteFile(root / path, *bytes);
        runoutcome::SweepEarlier(r.simulateDir);
        std::size_t kept = 0;
        for (const std::string& name : results)
            kept += fs::exists(r.caseDir + "/" + name);
        EXPECT_TRUE(kept == 0 || kept == results.size()) << kept << " results stay (" << state.how << ")";
    }
}

} // namespace
