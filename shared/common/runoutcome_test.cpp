#include "shared/common/runoutcome.h"

#include "platform/testing/scratch.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(o.ended, c.ended);
        EXPECT_EQ(o.lastRun, c.control);
        EXPECT_EQ(o.engine, c.engine);
        EXPECT_EQ(o.started, c.started);
        EXPECT_EQ(runoutcome::Refusal(runoutcome::Batch::Flow, o).empty(), c.ended);
        runoutcome::ForgetEngineFiles(r.simulate, runoutcome::Batch::Flow);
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
