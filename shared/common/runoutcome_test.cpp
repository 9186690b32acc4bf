#include "shared/common/runoutcome.h"

#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/msg/errors.h"
#include "platform/process/process.h"
#include "platform/testing/crashfiles.h"
#include "platform/testing/scratch.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A data root's simulate folder and one case folder, with the engine files a flow batch of
// that case leaves.
struct FlowRoot {
    testsupport::ScratchDir scratch{"runoutcome"};
    std::string simulate = (scratch / "simulate").string();
    std::string caseDir = (scratch / "河道データ" / "data_01").string();
    FlowRoot()
    {
        fs::create_directories(simulate);
        fs::create_directories(caseDir);
        testsupport::WriteFile(caseDir + "/data721.dat", "conditions");
    }
    void file(const std::string& path, const std::string& bytes = "x") { testsupport::WriteFile(path, bytes); }
};

} // namespace

// The last flow batch of the case is known by SELMAR.INP; only then do its engines' logs
// and markers say where it stopped. Another case's batch leaves the results to speak.
TEST(RunOutcome, FlowRunsEndedOnlyWithEveryEngineAndTheResult)
{
    struct Case {
        const char* name;
        bool control, result;
        std::vector<const char*> simulateFiles;
        bool ended;
        const char* engine;
        bool started;
    } cases[] = {
        {"another case's batch, results there", false, true, {"Ruvane.err"}, true, "", true},
        {"another case's batch, no results", false, false, {}, false, "", true},
        {"every engine ended", true, true, {"Selmar.log", "Ruvane.log", "Pavlek.log"}, true, "", true},
        {"Ruvane stopped, Pavlek ran on", true, true, {"Selmar.log", "Ruvane.log", "Ruvane.err", "Pavlek.log"}, false,
         "Ruvane", true},
        {"Pavlek missing", true, false, {"Selmar.log", "Ruvane.log"}, false, "Pavlek", false},
        {"still running in Selmar", true, false, {"Selmar.log", "Selmar.err"}, false, "Selmar", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowRoot r;
        EXPECT_EQ(runoutcome::SimulateOfCase(r.caseDir), r.simulate);
        if (c.control)
            r.file(r.simulate + "/SELMAR.INP", cp932::fromUtf8(r.caseDir + "/DATA721.DAT\r\nselmar.wrk\r\n"));
        if (c.result)
            r.file(runoutcome::Data7311Dat(r.caseDir));
        for (const char* name : c.simulateFiles)
            r.file(r.simulate + "/" + name);
        const runoutcome::Outcome o = runoutcome::Flow(r.simulate, r.caseDir);
        EXPECT_EQ(o.ended.has_value(), c.ended);
        if (o.ended) {
            EXPECT_EQ(o.ended->Folder(), r.caseDir);
        }
        EXPECT_EQ(o.lastRun, c.control);
        EXPECT_EQ(o.engine, c.engine);
        EXPECT_EQ(o.started, c.started);
        EXPECT_EQ(runoutcome::Refusal(runoutcome::Batch::Flow, o).empty(), c.ended);
        runoutcome::RemoveEarlier(runoutcome::EngineFiles(r.simulate, runoutcome::Batch::Flow));
        for (const char* name : c.simulateFiles)
            EXPECT_FALSE(fs::exists(r.simulate + "/" + name)) << name;
    }
}

// A riverbed result file left empty by a stop is no result, and it is named.
TEST(RunOutcome, AnEmptyRiverbedResultIsNamed)
{
    FlowRoot r;
    std::vector<std::string> results;
    for (int i = 1; i <= 5; ++i) {
        results.push_back(r.caseDir + "/ZvC00001/Kasyores0" + std::to_string(i) + ".Dat");
        r.file(results.back(), i == 3 ? "" : "x");
    }
    const runoutcome::Outcome o = runoutcome::Riverbed(r.simulate, results);
    EXPECT_FALSE(o.ended);
    EXPECT_TRUE(o.empty);
    EXPECT_EQ(o.missing, results[2]);
    EXPECT_EQ(runoutcome::Refusal(runoutcome::Batch::Riverbed, o),
              "河床変動計算結果ファイルが空です。河床変動計算は途中で止まりました。\r\n" + results[2]);
}

// A clean-up that cannot remove an earlier engine file refuses the run, naming the file and
// the cause: a marker or log left would be taken for this run's.
TEST(RunOutcome, ACleanUpThatCannotRemoveAnEngineFileRefusesTheRun)
{
    FlowRoot r;
    const std::string log = r.simulate + "/Ruvane.log", sample = r.simulate + "/fto00002.Pavlek.err";
    for (const std::string& path : {log, sample, r.simulate + "/Vistel.err"})
        r.file(path);
    const struct {
        runoutcome::Batch batch;
        std::string stays;
    } cases[] = {{runoutcome::Batch::Flow, log}, {runoutcome::Batch::Capacity, sample}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stays);
        files::observeChanges({[&](const files::ChangeEvent& e) { return e.path == c.stays ? EACCES : 0; }, {}});
        try {
            runoutcome::RemoveEarlier(runoutcome::EngineFiles(r.simulate, c.batch));
            ADD_FAILURE() << "the run was not refused";
        } catch (const msg::NumberedError& e) {
            EXPECT_EQ(std::string(e.what()), "前回の計算のファイル '" + c.stays + "' を削除できません。このフォルダーに書き込む"
                                             "権限がありません。前回の結果を今回の結果と取り違えないよう、計算を開始しません。");
        }
        files::observeChanges({});
        EXPECT_TRUE(fs::exists(c.stays));
    }
}

// The clean-up's removals are on the disk when it returns, one flush a folder whose names
// changed: what the run writes next never lies beside an earlier result after a power cut. A
// flush that fails refuses the run, naming the folder, and the next clean-up flushes again.
TEST(RunOutcome, TheCleanUpsRemovalsAreOnTheDiskWhenItReturns)
{
    FlowRoot r;
    const std::string result = runoutcome::Data7311Dat(r.caseDir), log = r.simulate + "/Ruvane.log",
                      marker = r.simulate + "/Ruvane.err";
    std::vector<std::string> events;
    int failFlush = 0;
    files::observeChanges({[&](const files::ChangeEvent& e) { return e.what == files::Change::Flushed ? failFlush : 0; },
                           [&](const files::ChangeEvent& e) {
                               events.push_back((e.what == files::Change::Removed ? "removed " : "flushed ") + e.path);
                           }});
    for (const int fault : {EIO, 0}) {
        SCOPED_TRACE(fault);
        events.clear();
        failFlush = fault;
        for (const std::string& path : {result, log, marker})
            r.file(path);
        try {
            runoutcome::RemoveEarlier({result, log, marker, r.simulate + "/never-there"});
            EXPECT_EQ(fault, 0) << "a failed flush did not refuse the run";
        } catch (const msg::NumberedError& e) {
            EXPECT_EQ(std::string(e.what()), files::notWrittenText(files::resolve(r.caseDir), EIO));
        }
        const std::vector<std::string> removed = {"removed " + files::resolve(result), "removed " + files::resolve(log),
                                                  "removed " + files::resolve(marker)};
        std::vector<std::string> expected = removed;
        if (fault == 0)
            expected.insert(expected.end(), {"flushed " + files::resolve(r.caseDir), "flushed " + files::resolve(r.simulate)});
        EXPECT_EQ(events, expected);
    }
    files::observeChanges({});
}

// The start finishes a flow run's clean-up that a kill cut short: of the files its record
// names, only those of the simulate folder and of the case folders beside it go, then the
// record; any other file stays, however like a result it looks.
TEST(RunOutcome, TheStartFinishesACleanUpCutShortInTheRunsFoldersOnly)
{
    FlowRoot r;
    const fs::path top = r.scratch.path();
    const struct {
        std::string path;
        bool goes;
    } named[] = {
        {r.simulate + "/Ruvane.err", true},
        {runoutcome::Data7311Dat(r.caseDir), true},
        {r.caseDir + "/fig1.plt", true},
        {(top / "data7311.dat").string(), false},
        {(top / "other" / "河道データ" / "data_01" / "data7311.dat").string(), false},
        {r.caseDir + "/ZvC00002/ZvC.mdb", false},
        // The case's previous folder, which a save keeps until it is made durable.
        {r.caseDir + ".save1/data7311.dat", false},
    };
    std::string record;
    for (const auto& n : named) {
        r.file(n.path);
        record += n.path + "\n";
    }
    r.file(runoutcome::EarlierRecord(r.simulate), record);
    runoutcome::SweepEarlier(r.simulate);
    for (const auto& n : named)
        EXPECT_EQ(fs::exists(n.path), !n.goes) << n.path;
    EXPECT_FALSE(fs::exists(runoutcome::EarlierRecord(r.simulate)));
}

// A file the sweep cannot remove keeps the record, and the next start finishes the rest.
TEST(RunOutcome, ACleanUpTheStartCannotFinishKeepsItsRecordForTheNext)
{
    FlowRoot r;
    const std::string stays = runoutcome::Data7311Dat(r.caseDir), log = r.simulate + "/Ruvane.log";
    const std::string record = runoutcome::EarlierRecord(r.simulate);
    r.file(stays);
    r.file(log);
    r.file(record, stays + "\n" + log + "\n");
    files::observeChanges({[&](const files::ChangeEvent& e) { return e.what == files::Change::Removed && e.path == stays ? EACCES : 0; }, {}});
    runoutcome::SweepEarlier(r.simulate);
    files::observeChanges({});
    EXPECT_TRUE(fs::exists(stays));
    EXPECT_TRUE(fs::exists(record));
    runoutcome::SweepEarlier(r.simulate);
    for (const std::string& path : {stays, log, record})
        EXPECT_FALSE(fs::exists(path)) << path;
}

namespace {

// The earlier flow run's files in the simulate folder and the case folder, the markers first as
// the run lists them, and its clean-up's record left by a kill at its first removal.
std::vector<std::string> cleanUpCutShort(FlowRoot& r)
{
    std::vector<std::string> earlier;
    for (const char* engine : {"Selmar", "Ruvane", "Pavlek"})
        for (const char* ext : {".err", ".log"})
            earlier.push_back(r.simulate + "/" + engine + ext);
    for (const char* name : {"data7311.dat", "data7312.dat", "data7313.dat", "flow.dsk", "fig1.plt"})
        earlier.push_back(r.caseDir + "/" + name);
    for (const std::string& path : earlier)
        r.file(path);
    const std::string first = files::resolve(earlier.front());
    files::observeChanges({[&](const files::ChangeEvent& e) { return e.what == files::Change::Removed && e.path == first ? EIO : 0; }, {}});
    EXPECT_THROW(runoutcome::RemoveEarlierInSteps(r.simulate, {{earlier.begin(), earlier.begin() + 6}, {earlier.begin() + 6, earlier.end()}}),
                 msg::NumberedError);
    files::observeChanges({});
    EXPECT_TRUE(fs::exists(runoutcome::EarlierRecord(r.simulate)));
    return earlier;
}

} // namespace

// A data root copied or moved elsewhere with a clean-up cut short finishes it where it now lies,
// and its start leaves the root it came from alone.
TEST(RunOutcome, TheStartFinishesACleanUpCutShortInACopiedOrMovedRoot)
{
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "copied");
        FlowRoot r;
        const std::vector<std::string> earlier = cleanUpCutShort(r);
        testsupport::ScratchDir elsewhere("runoutcome-moved");
        const fs::path from = r.scratch.path(), to = elsewhere / "root";
        fs::copy(from, to, fs::copy_options::recursive);
        if (moved)
            fs::remove_all(from);
        runoutcome::SweepEarlier((to / "simulate").string());
        for (const std::string& path : earlier) {
            const fs::path there = to / fs::path(path).lexically_relative(from);
            EXPECT_FALSE(fs::exists(there)) << there;
            EXPECT_EQ(fs::exists(path), !moved) << path;
        }
        EXPECT_FALSE(fs::exists(to / "simulate" / "earlier.removing"));
    }
}

// A power cut anywhere in the start's finishing of a clean-up leaves no earlier file without the
// record that names it: the record goes only once every folder's removals are on the disk.
TEST(RunOutcome, APowerCutInTheStartsFinishingOfACleanUpLeavesTheRecordWhileAFileItNamesStays)
{
    FlowRoot r;
    const std::vector<std::string> earlier = cleanUpCutShort(r);
    const fs::path root = r.scratch.path();
    std::vector<testsupport::CrashStates::State> states;
    {
        testsupport::RecordedFiles recorded(root.string());
        runoutcome::SweepEarlier(r.simulate);
        states = recorded.states();
    }
    ASSERT_GT(states.size(), 2u);
    std::string failures;
    for (const auto& state : states) {
        if (state.files.count("simulate/earlier.removing"))
            continue;
        for (const std::string& path : earlier)
            if (const std::string name = fs::path(path).lexically_relative(root).string(); state.files.count(name))
                failures += name + " without the record (" + state.how + ")\n";
    }
    EXPECT_EQ(failures, "");
    for (const std::string& path : earlier)
        EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_FALSE(fs::exists(runoutcome::EarlierRecord(r.simulate)));
}

// The capacity batch removes its samples' folders however it ends; the markers it keeps in
// simulate still name the sample whose flow run stopped, or the H-Q engine that did not end.
// Its clean-up removes them, and leaves the case's own flow run's markers to be set aside.
TEST(RunOutcome, CapacityRunsAreToldByTheMarkersTheBatchKeepsInSimulate)
{
    FlowRoot r;
    const std::string kado = fs::path(r.caseDir).parent_path().string();
    const std::string sample1 = kado + "/fto00001", sample2 = kado + "/fto00002";
    r.file(r.simulate + "/VISTEL.INP", cp932::fromUtf8("0\r\n2\r\n" + sample1 + "/data7311.dat\r\n" + sample1 + "/riv.jkn\r\n" +
                                                       sample2 + "/data7311.dat\r\n" + sample2 + "/riv.jkn\r\n" + r.caseDir +
                                                       "/hq.dsk\r\n" + r.caseDir + "/ryuka.dat\r\n"));
    runoutcome::Outcome o = runoutcome::Capacity(r.simulate, r.caseDir);
    EXPECT_FALSE(o.ended);
    EXPECT_EQ(o.engine, "") << "still running, or stopped before the H-Q engine";

    r.file(runoutcome::VistelMarker(r.simulate));
    o = runoutcome::Capacity(r.simulate, r.caseDir);
    EXPECT_EQ(o.engine, "Vistel");
    EXPECT_FALSE(o.started);

    r.file(runoutcome::SampleMarker(r.simulate, sample2, "Ruvane"));
    EXPECT_EQ(runoutcome::SampleMarker(r.simulate, sample2, "Ruvane"), r.simulate + "/fto00002.Ruvane.err");
    o = runoutcome::Capacity(r.simulate, r.caseDir);
    EXPECT_EQ(o.engine, "Ruvane");
    EXPECT_EQ(o.input, sample2);

    r.file(r.simulate + "/Selmar.err");
    runoutcome::RemoveEarlier(runoutcome::EngineFiles(r.simulate, runoutcome::Batch::Capacity));
    EXPECT_FALSE(fs::exists(runoutcome::VistelMarker(r.simulate)));
    EXPECT_FALSE(fs::exists(runoutcome::SampleMarker(r.simulate, sample2, "Ruvane")));
    EXPECT_TRUE(fs::exists(r.simulate + "/Selmar.err"));

    for (const char* result : {"/ryuka.dat", "/hq.dsk"})
        r.file(r.caseDir + result);
    o = runoutcome::Capacity(r.simulate, r.caseDir);
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.ended->Covers(r.caseDir + "/HQ2.DSK"));
    EXPECT_FALSE(o.ended->Covers(sample1 + "/data7311.dat"));
}

// A batch whose console the engineer closed is recorded by its batch file's name, for that
// run alone; the run then reads as stopped by the engineer, whatever its engines left (a
// killed engine's marker, even whole results), until the run's next clean-up removes the
// record. A plot's batch records nothing.
TEST(RunOutcome, ARunWhoseConsoleWasClosedIsNamedAsStoppedByTheEngineer)
{
    struct Case {
        const char* batchFile;
        runoutcome::Batch batch;
        const char* text;
    } cases[] = {
        {"Flowbat.bat", runoutcome::Batch::Flow, "ケース 1 の不等流計算は、終了する前にコンソールが閉じられたため中止されました。不等流計算を実行し直してください。"},
        {"FLOWBAT.BAT", runoutcome::Batch::Flow, nullptr},
        {"VistelM.bat", runoutcome::Batch::Capacity, "ケース 1 の流下能力計算は、終了する前にコンソールが閉じられたため中止されました。流下能力計算を実行し直してください。"},
        {"vistel.bat", runoutcome::Batch::Capacity, nullptr},
        {"Kasyo.Bat", runoutcome::Batch::Riverbed, "ケース 1 の河床変動計算は、終了する前にコンソールが閉じられたため中止されました。河床変動計算を実行し直してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batchFile);
        FlowRoot r;
        const std::vector<std::string> riverbed = {r.caseDir + "/ZvC00001/Kasyores01.Dat"};
        r.file(r.simulate + "/SELMAR.INP", cp932::fromUtf8(r.caseDir + "/data721.dat\r\n"));
        r.file(r.simulate + "/VISTEL.INP", cp932::fromUtf8("0\r\n0\r\n" + r.caseDir + "/hq.dsk\r\n" + r.caseDir + "/ryuka.dat\r\n"));
        r.file(r.simulate + "/DURNEL.INP", cp932::fromUtf8(riverbed[0] + "\r\n"));
        // Every result whole and every engine's log there: only the record says otherwise.
        for (const std::string& result : {runoutcome::Data7311Dat(r.caseDir), r.caseDir + "/ryuka.dat", r.caseDir + "/hq.dsk", riverbed[0]})
            r.file(result);
        for (const char* engine : {"Selmar", "Ruvane", "Pavlek", "Tobrin", "Ostrin", "Durnel"})
            r.file(r.simulate + "/" + engine + ".log");
        const auto outcome = [&](runoutcome::Batch batch) {
            return batch == runoutcome::Batch::Flow       ? runoutcome::Flow(r.simulate, r.caseDir)
                   : batch == runoutcome::Batch::Capacity ? runoutcome::Capacity(r.simulate, r.caseDir)
                                                          : runoutcome::Riverbed(r.simulate, riverbed);
        };
        EXPECT_EQ(runoutcome::RecordClosed(r.simulate, r.simulate + "/" + c.batchFile), "");
        EXPECT_TRUE(fs::exists(runoutcome::ClosedRecord(r.simulate, c.batch)));
        for (const auto batch : {runoutcome::Batch::Flow, runoutcome::Batch::Capacity, runoutcome::Batch::Riverbed}) {
            const runoutcome::Outcome o = outcome(batch);
            EXPECT_EQ(o.closed, batch == c.batch) << int(batch);
            EXPECT_EQ(o.ended.has_value(), batch != c.batch) << int(batch);
        }
        if (c.text) {
            EXPECT_EQ(runoutcome::Refusal(c.batch, outcome(c.batch), runoutcome::OfCase(1)), c.text);
        }
        runoutcome::RemoveEarlier(runoutcome::EngineFiles(r.simulate, c.batch));
        EXPECT_FALSE(fs::exists(runoutcome::ClosedRecord(r.simulate, c.batch)));
    }

    FlowRoot r;
    for (const char* plot : {"Jyudan.bat", "ryuka.bat", "Flowbat.bat.txt"})
        EXPECT_EQ(runoutcome::RecordClosed(r.simulate, plot), "") << plot;
    EXPECT_TRUE(fs::is_empty(r.simulate));
    // A record that cannot be written is named.
    EXPECT_EQ(runoutcome::RecordClosed(r.simulate + "/none", "Flowbat.bat"), r.simulate + "/none/flow.closed");
}

// A batch still going is told apart from one that stopped: while the process group its record
// names runs, whatever its engines left so far is no result, and its lists say it is going.
// A record whose group ended (the program that started it was killed) tells nothing.
TEST(RunOutcome, ARunStillGoingIsNamedSoWhileItsProcessGroupRuns)
{
    const std::string going = std::to_string(::getpgrp());
    struct Case {
        const char* batchFile;
        runoutcome::Batch batch;
        const char* text;
    } cases[] = {
        {"Flowbat.bat", runoutcome::Batch::Flow, "ケース 1 の不等流計算は実行中です。コンソールに終了が表示されてから開いてください。"},
        {"VistelM.bat", runoutcome::Batch::Capacity, "ケース 1 の流下能力計算は実行中です。コンソールに終了が表示されてから開いてください。"},
        {"vistel.bat", runoutcome::Batch::Capacity, nullptr},
        {"Kasyo.Bat", runoutcome::Batch::Riverbed, "ケース 1 の河床変動計算は実行中です。コンソールに終了が表示されてから開いてください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batchFile);
        FlowRoot r;
        const std::vector<std::string> riverbed = {r.caseDir + "/ZvC00001/Kasyores01.Dat"};
        r.file(r.simulate + "/SELMAR.INP", cp932::fromUtf8(r.caseDir + "/data721.dat\r\n"));
        r.file(r.simulate + "/VISTEL.INP", cp932::fromUtf8("0\r\n0\r\n" + r.caseDir + "/hq.dsk\r\n" + r.caseDir + "/ryuka.dat\r\n"));
        r.file(r.simulate + "/DURNEL.INP", cp932::fromUtf8(riverbed[0] + "\r\n"));
        // Every result whole and every engine's log there, as Durnel leaves them between steps.
        for (const std::string& result : {runoutcome::Data7311Dat(r.caseDir), r.caseDir + "/ryuka.dat", r.caseDir + "/hq.dsk", riverbed[0]})
            r.file(result);
        for (const char* engine : {"Selmar", "Ruvane", "Pavlek", "Tobrin", "Ostrin", "Durnel"})
            r.file(r.simulate + "/" + engine + ".log");
        const auto outcome = [&](runoutcome::Batch batch) {
            return batch == runoutcome::Batch::Flow       ? runoutcome::Flow(r.simulate, r.caseDir)
                   : batch == runoutcome::Batch::Capacity ? runoutcome::Capacity(r.simulate, r.caseDir)
                                                          : runoutcome::Riverbed(r.simulate, riverbed);
        };
        ASSERT_EQ(runoutcome::RecordRunning(r.simulate, r.simulate + "/" + c.batchFile, std::stoll(going)), "");
        for (const auto batch : {runoutcome::Batch::Flow, runoutcome::Batch::Capacity, runoutcome::Batch::Riverbed}) {
            const runoutcome::Outcome o = outcome(batch);
            EXPECT_EQ(o.running, batch == c.batch) << int(batch);
            EXPECT_EQ(o.ended.has_value(), batch != c.batch) << int(batch);
        }
        if (c.text) {
            EXPECT_EQ(runoutcome::Refusal(c.batch, outcome(c.batch), runoutcome::OfCase(1)), c.text);
        }
        // Another run is refused meanwhile, naming this one and the case its control file names.
        EXPECT_EQ(runoutcome::GoingRefusal(r.simulate),
                  "ケース 1 の" + runoutcome::RunName(c.batch) + "が実行中です。コンソールに終了が表示されてから実行してください。");
        // A change of the case's folder waits for it too; another case's does not.
        EXPECT_EQ(runoutcome::CaseInUseRefusal(r.simulate, 1, "削除してください。"),
                  "ケース 1 の" + runoutcome::RunName(c.batch) + "が実行中です。コンソールに終了が表示されてから削除してください。");
        EXPECT_EQ(runoutcome::CaseInUseRefusal(r.simulate, 2, "削除してください。"), "");
        // The console closed on it: stopped, no longer going.
        ASSERT_EQ(runoutcome::RecordClosed(r.simulate, c.batchFile), "");
        EXPECT_EQ(runoutcome::GoingRefusal(r.simulate), "");
        EXPECT_EQ(runoutcome::CaseInUseRefusal(r.simulate, 1, "削除してください。"), "");
        EXPECT_FALSE(outcome(c.batch).running);
        EXPECT_TRUE(outcome(c.batch).closed);
        fs::remove(runoutcome::ClosedRecord(r.simulate, c.batch));
        // Ended of itself: its record goes and the results speak.
        ASSERT_EQ(runoutcome::RecordRunning(r.simulate, c.batchFile, std::stoll(going)), "");
        runoutcome::RecordEnded(r.simulate, c.batchFile);
        EXPECT_FALSE(fs::exists(runoutcome::RunningRecord(r.simulate, c.batch)));
        EXPECT_TRUE(outcome(c.batch).ended);
        // A record left by a program killed with its batch names a group that runs no more.
        r.file(runoutcome::RunningRecord(r.simulate, c.batch), "999999999");
        EXPECT_FALSE(outcome(c.batch).running);
        EXPECT_TRUE(outcome(c.batch).ended);
    }

    FlowRoot r;
    for (const char* plot : {"Jyudan.bat", "ryuka.bat"})
        EXPECT_EQ(runoutcome::RecordRunning(r.simulate, plot, std::stoll(going)), "") << plot;
    EXPECT_TRUE(fs::is_empty(r.simulate));
    EXPECT_EQ(runoutcome::RecordRunning(r.simulate + "/none", "Kasyo.Bat", std::stoll(going)), r.simulate + "/none/riverbed.running");
}

// A process group of its own that runs until the test ends, as a console's batch does.
class OwnGroup {
public:
    OwnGroup() : pid_(::fork())
    {
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::pause();
            ::_exit(0);
        }
        ::setpgid(pid_, pid_);
    }
    ~OwnGroup()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    OwnGroup(const OwnGroup&) = delete;
    OwnGroup& operator=(const OwnGroup&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

// A running record whose removal a power cut took back tells nothing after the restart, nor
// once its group's number leads another group: it names the boot and the group leader's start.
// A record of the build before, the number alone, tells as it did.
TEST(RunOutcome, ARunningRecordTellsOfItsOwnGroupAlone)
{
    FlowRoot r;
    const OwnGroup batch;
    ASSERT_EQ(runoutcome::RecordRunning(r.simulate, "Kasyo.Bat", batch.pid()), "");
    const std::string record = runoutcome::RunningRecord(r.simulate, runoutcome::Batch::Riverbed);
    const std::string result = r.caseDir + "/ZvC00001/Kasyores01.Dat";
    fs::create_directories(fs::path(result).parent_path());
    r.file(r.simulate + "/DURNEL.INP", cp932::fromUtf8(result + "\r\n"));
    const auto running = [&] { return runoutcome::Riverbed(r.simulate, {result}).running; };
    EXPECT_TRUE(running());
    const process::Group now = process::GroupLedBy(batch.pid());
    ASSERT_FALSE(now.boot.empty());
    ASSERT_GT(now.start, 0u);
    const std::string id = std::to_string(batch.pid());
    const struct {
        const char* how;
        std::string bytes;
        bool running;
    } cases[] = {
        {"this boot, this leader", id + " " + now.boot + " " + std::to_string(now.start), true},
        {"another boot", id + " 00000000-0000-0000-0000-000000000000 " + std::to_string(now.start), false},
        {"the number taken by a later group", id + " " + now.boot + " " + std::to_string(now.start - 1), false},
        {"written by the build before", id, true},
    };
    for (const auto& c : cases) {
        r.file(record, c.bytes);
        EXPECT_EQ(running(), c.running) << c.how;
    }
}
