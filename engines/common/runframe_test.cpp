#include "engines/common/runframe.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "platform/testing/crashfiles.h"
#include "platform/testing/scratch.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct ProbeRun {
    int status;
    std::string console;
};

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(dir / "input.dat") << "a\r\nb\r\n";
    }

    // Runs the probe engine in `dir`, feeding `answer` to its pause.
    ProbeRun run(const std::string& control, const std::string& answer = "")
    {
        if (!control.empty())
            std::ofstream(dir / "PROBE.INP") << control;
        std::ofstream(dir / "answer.txt") << answer;
        std::string cmd = "cd '" + dir.string() + "' && " FRAME_PROBE " < answer.txt";
        ProbeRun r{};
        FILE* p = popen(cmd.c_str(), "r");
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            r.console += buf;
        r.status = WEXITSTATUS(pclose(p));
        return r;
    }
    testsupport::ScratchDir scratch{"frame_probe"};
    fs::path dir = scratch.path();
};

} // namespace

TEST_F(ProbeTest, NormalEndKeepsTheLogAndDeletesTheMarker)
{
    ProbeRun r = run("0\r\nresult.dat\r\ninput.dat   \r\n"); // the path's trailing blanks are not part of it
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, " 入力 2 行\nStop - Program terminated.\n");
    EXPECT_FALSE(fs::exists(dir / "Probe.err"));
    EXPECT_EQ(slurp(dir / "Probe.log"), cp932::fromUtf8(" 入力 2 行") + "\r\n");
    EXPECT_EQ(slurp(dir / "result.dat"), cp932::fromUtf8(" 結果") + "\r\n");
}

// Whatever ends a run early, it leaves neither an earlier run's output nor what it wrote itself
// before the stop; its log and marker stay.
TEST_F(ProbeTest, EveryStopRemovesTheOutputsAndKeepsLogAndMarker)
{
    std::ofstream(dir / "bad.dat", std::ios::binary) << "\x81\x7f\r\n";
    const struct {
        std::string control, console;
    } stops[] = {
        {"1\r\nresult.dat\r\ninput.dat\r\n", " 河川名が不正です"},
        {"2\r\nresult.dat\r\ninput.dat\r\n", " SUB:INPUT "},
        {"3\r\nresult.dat\r\ninput.dat\r\n", "result.dat 2 行目 1-10 桁: 値 1E+09 が 10 桁の欄に収まりません"},
        {"0\r\nresult.dat\r\nnone.dat\r\n", "none.dat: ファイルを開けません"},
        {"0\r\nresult.dat\r\nbad.dat\r\n", "bad.dat 1 行目 1 桁目: CP932 の文字でないバイトがあります"},
    };
    for (const auto& stop : stops) {
        std::ofstream(dir / "result.dat") << "earlier";
        ProbeRun r = run(stop.control, "\n");
        EXPECT_NE(r.status, 0) << stop.control;
        EXPECT_NE(r.console.find(stop.console), std::string::npos) << r.console;
        EXPECT_FALSE(fs::exists(dir / "result.dat")) << stop.control;
        EXPECT_TRUE(fs::exists(dir / "Probe.err")) << stop.control;
        EXPECT_TRUE(fs::exists(dir / "Probe.log")) << stop.control;
    }
}

// A control file that cannot be taken as it stands stops the run naming the line, once the
// outputs its lines name are gone: a NUL would cut a path short, a byte that is no CP932
// would be read as another character.
TEST_F(ProbeTest, ABadControlLineStopsTheRunNamingItAfterTheNamedOutputsAreGone)
{
    const struct {
        std::string control, console;
        bool earlierLeft;
    } cases[] = {
        {std::string("0\r\nresult.dat\r\ninput.dat\0x\r\n", 29), "PROBE.INP 3 行目 10 桁目: NUL 文字があります", false},
        {"0\x81\x7f\r\nresult.dat\r\ninput.dat\r\n", "PROBE.INP 1 行目 2 桁目: CP932 の文字でないバイトがあります", false},
        {"0\r\nresult.dat\r\n", "PROBE.INP: 3 行必要ですが 2 行しかありません", false},
        // The output line's name ends at its NUL, as the system would have read it.
        {std::string("0\r\nresult.dat\0x\r\ninput.dat\r\n", 28), "PROBE.INP 2 行目 11 桁目: NUL 文字があります", false},
        {"0\r\nresult.dat\x81\x7f\r\ninput.dat\r\n", "PROBE.INP 2 行目 11 桁目: CP932 の文字でないバイトがあります", true},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "result.dat") << "earlier";
        ProbeRun r = run(c.control);
        EXPECT_EQ(r.status, eng::kExitAbnormal);
        EXPECT_NE(r.console.find(c.console), std::string::npos) << r.console;
        EXPECT_EQ(fs::exists(dir / "result.dat"), c.earlierLeft) << c.console;
        EXPECT_FALSE(fs::exists(dir / "result.da")) << c.console;
    }
}

TEST_F(ProbeTest, FatalBoxPausesThenStopsKeepingMarkerAndLog)
{
    ProbeRun r = run("1\r\nresult.dat\r\ninput.dat\r\n", "\n");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.console, " 入力 2 行\n*****\n 河川名が不正です\n*****\n"
                         "Pause - Please enter a blank line (to continue) or a DOS command.\n"
                         "Stop - Program terminated.\n");
    EXPECT_TRUE(fs::exists(dir / "Probe.err"));
    EXPECT_EQ(fs::file_size(dir / "Probe.err"), 0u);
    EXPECT_EQ(slurp(dir / "Probe.log"),
              cp932::fromUtf8(" 入力 2 行\r\n *****\r\n  河川名が不正です\r\n *****\r\n"));
}

TEST_F(ProbeTest, PauseNeverRunsWhatIsTypedAndEndOfInputCountsAsBlank)
{
    ProbeRun typed = run("1\r\nresult.dat\r\ninput.dat\r\n", "touch ran.txt\n");
    EXPECT_FALSE(fs::exists(dir / "ran.txt"));
    EXPECT_NE(typed.console.find("Stop - Program terminated."), std::string::npos);
    ProbeRun eof = run("1\r\nresult.dat\r\ninput.dat\r\n", "");
    EXPECT_NE(eof.console.find("Stop - Program terminated."), std::string::npos);
}

TEST_F(ProbeTest, StopWithTextAndAbnormalEndsKeepTheMarker)
{
    ProbeRun text = run("2\r\nresult.dat\r\ninput.dat\r\n");
    EXPECT_EQ(text.console, " 入力 2 行\n SUB:INPUT \n");
    EXPECT_TRUE(fs::exists(dir / "Probe.err"));

    ProbeRun missing = run("0\r\nresult.dat\r\nnone.dat\r\n");
    EXPECT_EQ(missing.status, eng::kExitAbnormal);
    EXPECT_NE(missing.console.find("none.dat: ファイルを開けません"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "Probe.err"));
    EXPECT_NE(slurp(dir / "Probe.log").find("none.dat"), std::string::npos);

    // A byte that is no CP932 text stops the run naming file, line and column.
    std::ofstream(dir / "bad.dat", std::ios::binary) << "a\r\nb\x81\x7f\r\n";
    ProbeRun badByte = run("0\r\nresult.dat\r\nbad.dat\r\n");
    EXPECT_EQ(badByte.status, eng::kExitAbnormal);
    EXPECT_NE(badByte.console.find("bad.dat 2 行目 2 桁目: CP932 の文字でないバイトがあります"), std::string::npos)
        << badByte.console;
    EXPECT_TRUE(fs::exists(dir / "Probe.err"));

    ProbeRun badNumber = run("x\r\nresult.dat\r\ninput.dat\r\n");
    EXPECT_EQ(badNumber.status, eng::kExitAbnormal);
    EXPECT_NE(badNumber.console.find("PROBE.INP 1 行目 1-1 桁"), std::string::npos);
}

TEST_F(ProbeTest, MissingControlFileIsAnAbnormalEnd)
{
    fs::remove(dir / "PROBE.INP");
    ProbeRun r = run("");
    EXPECT_EQ(r.status, eng::kExitAbnormal);
    EXPECT_NE(r.console.find("PROBE.INP"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "Probe.err")); // this engine creates its marker first
}

TEST(RunFrame, ControlLinesArePaddedAndBlankNumbersReadZero)
{
    testsupport::ScratchDir scratch("frame_lines");
    const fs::path dir = scratch.path();
    std::ofstream(dir / "X.INP") << "12\r\n\r\n";
    std::ostringstream console;
    std::istringstream input;
    eng::RunFrame f({"X.INP", "", "", false}, console, input, dir.string());
    auto lines = f.ReadControlLines(2, 10);
    EXPECT_EQ(lines[0].bytes(), "12        ");
    EXPECT_EQ(eng::RunFrame::ReadFixedInt(lines[0], 3), 12);
    EXPECT_EQ(eng::RunFrame::ReadFixedInt(lines[1], 10), 0);
}

// An output line removes the earlier run's file of that name, whatever its spelling; a line
// naming a folder (a blank one names the working folder) removes nothing.
TEST(RunFrame, OutputsOfAnEarlierRunAreRemovedWhenNamed)
{
    testsupport::ScratchDir scratch("frame_outputs");
    const fs::path dir = scratch.path();
    std::ofstream(dir / "Result.Dat") << "earlier";
    std::ofstream(dir / "X.INP") << "result.dat\r\nempty\r\n\r\n";
    fs::create_directory(dir / "empty");
    std::ostringstream console;
    std::istringstream input;
    eng::RunFrame f({"X.INP", "", "", false}, console, input, dir.string());
    const auto lines = f.ReadControlLines(3, 255, {1, 2, 3});
    EXPECT_EQ(f.PathOf(lines[0]), (dir / "result.dat").string());
    EXPECT_FALSE(fs::exists(dir / "Result.Dat"));
    EXPECT_TRUE(fs::is_directory(dir / "empty"));
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(console.str(), "");
}

TEST(TestEnvironment, TestsSeeTheSourceAndBinFolders)
{
    ASSERT_NE(std::getenv("VALMORA_SOURCE_DIR"), nullptr);
    EXPECT_TRUE(fs::exists(fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "engines/common"));
    ASSERT_NE(std::getenv("VALMORA_BIN_DIR"), nullptr);
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
}

TEST(RunFrame, ALogThatCannotBeWrittenEndsTheRunAbnormallyAndHidesNoMessage)
{
    testsupport::ScratchDir scratch("frame_full");
    const fs::path dir = scratch.path();
    fs::create_symlink("/dev/full", dir / "X.log");
    const eng::EngineTraits traits{"X.INP", "", "X.log", false};
    std::istringstream input;
    {
        std::ostringstream console;
        const int code = eng::runEngine(traits, [](eng::RunFrame& f) {
            f.OpenRunFiles();
            f.WriteLog("started");
        }, console, input, dir.string());
        EXPECT_EQ(code, eng::kExitAbnormal);
        EXPECT_NE(console.str().find("X.log: ファイルに書き込めません"), std::string::npos) << console.str();
    }
    {
        // The run's own fault comes first; the log failing as it is written does not replace it.
        std::ostringstream console;
        const int code = eng::runEngine(traits, [](eng::RunFrame& f) {
            f.OpenRunFiles();
            throw eng::InputError("a.dat 3 行目 1-5 桁");
        }, console, input, dir.string());
        EXPECT_EQ(code, eng::kExitAbnormal);
        EXPECT_NE(console.str().find("a.dat 3 行目 1-5 桁"), std::string::npos) << console.str();
    }
}

// A marker that cannot be removed at the normal end keeps the run as stopped: the end is not
// normal, and the console says why.
TEST(RunFrame, AMarkerThatStaysEndsTheRunAbnormally)
{
    testsupport::ScratchDir scratch("frame_marker");
    const fs::path dir = scratch.path();
    const eng::EngineTraits traits{"X.INP", "X.err", "X.log", false};
    const std::string marker = (dir / "X.err").string();
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.what == files::Change::Removed && e.path == marker ? EACCES : 0;
                           },
                           {}});
    std::ostringstream console;
    std::istringstream input;
    const int code = eng::runEngine(traits, [](eng::RunFrame& f) { f.OpenRunFiles(); }, console, input, dir.string());
    files::observeChanges({});
    EXPECT_EQ(code, eng::kExitAbnormal);
    EXPECT_NE(console.str().find(marker + ": エラーマーカーを削除できません"), std::string::npos) << console.str();
    EXPECT_TRUE(fs::exists(marker));
}

// A result the disk cannot take at the normal end is no result: the run stops as on any fault,
// its outputs removed and its marker kept, and the console names the file and the cause.
TEST(RunFrame, AResultThatCannotBeFlushedStopsTheRun)
{
    testsupport::ScratchDir scratch("frame_flush");
    const fs::path dir = scratch.path();
    std::ofstream(dir / "X.INP") << "result.dat\r\n";
    const std::string result = (dir / "result.dat").string();
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.what == files::Change::Flushed && e.path == result ? EIO : 0;
                           },
                           {}});
    std::ostringstream console;
    std::istringstream input;
    const int code = eng::runEngine({"X.INP", "X.err", "X.log", false}, [](eng::RunFrame& f) {
        f.OpenRunFiles();
        eng::LineWriter out(f.PathOf(f.ReadControlLines(1, 255, {1})[0]));
        out.line(" 結果");
        out.close();
    }, console, input, dir.string());
    files::observeChanges({});
    EXPECT_EQ(code, eng::kExitAbnormal);
    EXPECT_NE(console.str().find(result + ": ファイルに書き込めません。デバイス I/O エラーです。"), std::string::npos) << console.str();
    EXPECT_TRUE(fs::exists(dir / "X.err"));
    EXPECT_FALSE(fs::exists(result));
}

// A power cut at any moment of a run, its log and marker in the simulate folder and its
// result in a set's folder: wherever the marker is gone, the result and the log are missing
// or whole, so that no run reads as ended on a result cut short. So whether the engine
// removes the marker before its end message or leaves it to the normal end, and also where
// the disk keeps a folder's new and removed names in any order until the folder is flushed.
TEST(RunFrame, APowerCutLeavesNoRunThatReadsEndedWithoutItsWholeResults)
{
    for (const bool ownRemoval : {false, true}) {
        SCOPED_TRACE(ownRemoval ? "removed by the engine" : "removed at the normal end");
        testsupport::ScratchDir scratch("frame_crash");
        const fs::path root = scratch.path(), simulate = root / "simulate", set = root / "ZvC00001";
        fs::create_directories(simulate);
        fs::create_directories(set);
        std::ofstream(simulate / "X.INP") << (set / "Kasyores05.Dat").string() << "\r\n";
        const eng::EngineTraits traits{"X.INP", "X.err", "X.log", false};
        // Two pages and more, so that a result kept in part differs from the whole one.
        std::vector<std::string> lines(400, std::string(30, '7'));
        std::ostringstream console;
        std::istringstream input;
        std::vector<testsupport::CrashStates::State> states;
        {
            testsupport::RecordedFiles recorded(root.string());
            const int code = eng::runEngine(traits, [&](eng::RunFrame& f) {
                f.OpenRunFiles();
                const auto control = f.ReadControlLines(1, 255, {1});
                f.WriteLog("started");
                eng::LineWriter result(f.PathOf(control[0]));
                for (const std::string& line : lines)
                    result.line(line);
                result.close();
                f.WriteLog("ended");
                if (ownRemoval)
                    f.RemoveMarker();
            }, console, input, simulate.string());
            ASSERT_EQ(code, eng::kExitNormal) << console.str();
            states = recorded.states();
        }
        const std::string whole = slurp(set / "Kasyores05.Dat"), log = slurp(simulate / "X.log");
        testsupport::ScratchDir crash("frame_crash_states");
        const std::string failures = testsupport::checkEachState(states, crash.path(), "root", [&](const std::string& at) {
            const fs::path cut(at);
            if (fs::exists(cut / "simulate" / "X.err"))
                return std::string();
            for (const auto& [file, bytes] : {std::pair{cut / "ZvC00001" / "Kasyores05.Dat", whole}, {cut / "simulate" / "X.log", log}})
                if (fs::exists(file) && slurp(file) != bytes)
                    return file.filename().string() + " not whole without the marker";
            return std::string();
        });
        EXPECT_EQ(failures, "");
    }
}
