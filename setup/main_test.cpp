// valmora-setup run as a user runs it: an option it does not know lays out nothing.
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// What one run left behind; status is the exit code, or -1 when the shell did not exit normally.
struct Outcome {
    int status;
    std::string out, err;
};

Outcome setup(const testsupport::ScratchDir& dir, const std::string& args)
{
    // The captures lie beside cwd and win, not in them, or the emptiness checks would fail on
    // them.
    const auto out = dir / "out.txt", err = dir / "err.txt";
    // args stays unquoted so the shell splits "--bogus root" into two words; the cd makes a
    // relative root land in cwd, which must already exist.
    const std::string command = "cd '" + (dir / "cwd").string() + "' && VALMORA_WINDIR='" + (dir / "win").string() +
                                "' '" VALMORA_SETUP "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::ReadFile(out), testsupport::ReadFile(err)};
}

struct OptionCase {
    const char* args;
    int status;
    bool usageOnStdout;
};

TEST(SetupCommand, AnOptionIsNeverTakenForADataRoot)
{
    // "root --bogus" puts the option last: main scans every word before it lays anything out, so
    // it still exits with 2.
    const OptionCase cases[] = {
        {"--help", 0, true}, {"-h", 0, true}, {"--sample --help", 0, true},
        {"--version", 2, false}, {"-x", 2, false}, {"--bogus root", 2, false}, {"root --bogus", 2, false},
    };
    for (const OptionCase& c : cases) {
        testsupport::ScratchDir dir("setupcommand");
        std::filesystem::create_directories(dir / "cwd");
        std::filesystem::create_directories(dir / "win");
        const Outcome run = setup(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_NE((c.usageOnStdout ? run.out : run.err).find("usage: valmora-setup"), std::string::npos) << c.args;
        EXPECT_TRUE(std::filesystem::is_empty(dir / "cwd")) << c.args << ": something was laid out";
        // VALMORA_WINDIR points here, so settings naming a root would show up as a file.
        EXPECT_TRUE(std::filesystem::is_empty(dir / "win")) << c.args << ": a data root was named";
    }
}

} // namespace
