/*
 * Lays out a data root in a scratch folder, then checks the installed batches by their bytes and
 * by running them through the vcmd program. The tests call layOut first, since it makes the
 * simulate and Bin folders they fill. One test puts shell scripts in Bin that log how they were
 * called; another links the real engines there and feeds them a small river system. Both runs
 * start in the simulate folder, where the programs find their input and leave their output. The
 * environment must name the built programs and the source tree.
 */
#include "setup/dataroot/batchfiles.h"
#include "setup/dataroot/dataroot.h"
#include "platform/testing/scratch.h"

#include "platform/text/cp932.h"
#include "engines/common/fixed.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class BatchTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"batches"};
    // Built from scratch, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    fs::path root = scratch.path();
    void SetUp() override
    {
        fs::create_directories(root / "win");
        ::setenv("VALMORA_WINDIR", (root / "win").c_str(), 1);
    }
    // The empty second field installs no programs, so a test decides which ones the batches find
    // in Bin.
    std::vector<std::string> layOut() { return setup::layOut({(root / "data").string(), "", (root / "win").string()}); }
};

TEST_F(BatchTest, InstalledOnceAndNeverOverwritten)
{
    layOut();
    const fs::path flow = root / "data/simulate/Flowbat.bat";
    EXPECT_EQ(testsupport::ReadFile(flow), "@echo off\r\nrem Non-uniform flow: network, section tables, water levels\r\n"
                              "selmar\r\nruvane\r\npavlek\r\n");
    // Eleven characters are the nine of "@echo off" plus CR LF.
    EXPECT_EQ(testsupport::ReadFile(root / "data/simulate/Kasyo.Bat").substr(0, 11), "@echo off\r\n");

    // A batch the user changed (under another spelling) stays as it is; a second run
    // reports nothing for the batches.
    fs::remove(flow);
    // The name differs from the removed file only in case, so the installer has to find it without
    // regard to case to leave it alone.
    std::ofstream(root / "data/simulate/FLOWBAT.BAT") << "rem mine\r\n";
    for (const auto& line : layOut())
        EXPECT_EQ(line.find(".bat"), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(flow));
    EXPECT_EQ(testsupport::ReadFile(root / "data/simulate/FLOWBAT.BAT"), "rem mine\r\n");
}

TEST_F(BatchTest, EachBatchRunsItsProgramsInOrderFromBin)
{
    layOut();
    // Stand-ins for the engines and the viewer: each notes its name, working folder and
    // arguments (one "[...]" each, so that a split argument shows).
    for (const char* program : {"selmar", "ruvane", "pavlek", "tobrin", "ostrin", "durnel", "jyudan", "ryuka", "yarlow",
                                "oudan", "wendar", "quillet", "vistel"}) {
        // The script logs to ran.txt by a relative name and appends, so one file in the working
        // folder shows the order of the calls. A program started from another folder would leave
        // its line elsewhere.
        const fs::path p = root / "data/Bin" / program;
        std::ofstream(p) << "#!/bin/sh\nprintf '%s %s' " << program << " \"$(pwd)\" >> ran.txt\n"
                         << "for a in \"$@\"; do printf ' [%s]' \"$a\" >> ran.txt; done\necho >> ran.txt\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    const fs::path simulate = root / "data/simulate";
    const std::string here = fs::canonical(simulate).string();
    const std::string vcmd = std::string(std::getenv("VALMORA_BIN_DIR")) + "/vcmd";
    const std::string plot = (root / "my plots/fig1.plt").string();
    // Each expected line is a program name and its bracketed arguments; the working folder is put
    // in between when the row is checked.
    struct Row {
        const char* batch;
        std::vector<std::string> ran;
    } rows[] = {
        {"Flowbat.bat", {"selmar", "ruvane", "pavlek"}},
        {"Kasyo.Bat", {"tobrin", "ostrin", "durnel"}},
        {"vistel.bat", {"vistel"}},
        {"ryuka.bat", {"ryuka", "quillet [1] [" + plot + "]"}},
        {"Jyudan.bat", {"jyudan", "quillet [2] [" + plot + "]"}},
        {"oudan.bat", {"oudan", "quillet [3] [" + plot + "]"}},
        {"yarlow.bat", {"yarlow", "quillet [4] [" + plot + "]"}},
        {"DoJyudan.bat", {"wendar", "jyudan", "quillet [5] [" + plot + "]"}},
        {"DoOudan.bat", {"wendar", "oudan", "quillet [6] [" + plot + "]"}},
    };
    for (const Row& r : rows) {
        // The scripts append, so the lines of the row before have to go first.
        fs::remove(simulate / "ran.txt");
        // Started as the main program and the viewer start them: the plot file one argument.
        const std::string command =
            "cd '" + simulate.string() + "' && '" + vcmd + "' /c " + r.batch + " '" + plot + "' < /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string expected;
        for (const std::string& line : r.ran) {
            // Splits at the first blank: "quillet [1] [x]" becomes "quillet", the folder, then "
            // [1] [x]". A line without a blank, such as "selmar", is taken whole and gets only the
            // folder.
            const std::size_t blank = line.find(' ');
            expected += line.substr(0, blank) + " " + here + (blank == std::string::npos ? "" : line.substr(blank)) + "\n";
        }
        EXPECT_EQ(testsupport::ReadFile(simulate / "ran.txt"), expected) << r.batch;
    }
}

// The riverbed batch on a system whose bed material includes a tributary sample and a sample
// between section marks: the porosity and exchange-layer files list the main river's marks
// only, and the run still goes through to the riverbed results.
TEST_F(BatchTest, RiverbedBatchRunsWithATributarySample)
{
    layOut();
    const fs::path bin = root / "data/Bin";
    const fs::path simulate = root / "data/simulate";
    const fs::path built = std::getenv("VALMORA_BIN_DIR");
    // Links under the engines' own names let the batch find them in Bin as it would installed
    // copies.
    for (const char* engine : {"tobrin", "ostrin", "durnel"})
        fs::create_symlink(built / engine, bin / engine);
    // The main river of 20 sections 0.2 km apart, without the work files of the first two engines.
    for (const auto& e : fs::directory_iterator(fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures/riverbed/main20"))
        if (e.is_regular_file() && e.path().filename() != "Ostrin.Wrk" && e.path().filename() != "Tobrin.Wrk")
            fs::copy_file(e.path(), simulate / e.path().filename());

    // Test lines are written here in UTF-8 and stored as CP932 with CR LF, the form of the input
    // files.
    auto write = [&](const char* name, const std::vector<std::string>& utf8Lines) {
        std::string bytes;
        for (const std::string& l : utf8Lines)
            bytes += cp932::fromUtf8(l) + "\r\n";
        testsupport::WriteFile(simulate / name, bytes);
    };
    auto F = [](double v) { return eng::fmtF(v, 10, 3).text(); };
    // The name is padded to 19 so that the numbers after it start in a fixed column.
    const std::string main = eng::fmtA("本川", 19);
    write("TOBRIN.INP", {"data721.dat", "Tobrin.Wrk", "Tobrin.Chk"});
    write("data721.dat", {main + F(0) + F(0) + "0000" + eng::fmtI(1, 10).text() + F(0) + F(0) + F(0), std::string(19, ' ') + F(0),
                          std::string(19, ' ') + F(0), F(0) + F(3.8) + F(200) + F(102.6)});
    write("OSTRIN.INP", {"Kasyojou01.Dat", "data714.dat", "Dataku.Dat", "Datakok.Dat", "Ostrin.Wrk"});
    // Classes around 0.5, 5 and 50 mm, porosity and exchange layer from the files.
    write("Kasyojou01.Dat", {"2     0.4002     0.500", " 3" + F(0.1) + F(0.9) + F(9.1) + F(90.9)});
    // The class limits 0.1, 0.9, 9.1 and 90.9 have the midpoints 0.5, 5 and 50. The ten values
    // here lie inside those limits, and all samples share them.
    std::string curve;
    for (double d : {0.5, 0.8, 1.0, 2.0, 4.0, 6.0, 8.0, 12.0, 30.0, 60.0})
        curve += F(d);
    std::vector<std::string> samples, porosity, layer;
    auto sample = [&](int code, const std::string& river, double km) {
        samples.push_back(std::to_string(code) + eng::fmtA(river, 19) + F(km) + F(0) + F(5) + curve);
    };
    // Positions run from 0 to 0.2 * 19 = 3.8, the end position given in data721.dat. Each gets a
    // sample, a porosity of 0.4 and a layer of 0.5.
    for (int i = 0; i < 20; ++i) {
        sample(0, "本川", 0.2 * i);
        porosity.push_back(" " + main + F(0.2 * i) + F(0.4));
        layer.push_back(" " + main + F(0.2 * i) + F(0.5));
    }
    // 1.1 falls between the marks 1.0 and 1.2 and so has no line in the porosity and layer files;
    // neither has the tributary sample after it.
    sample(0, "本川", 1.1);
    sample(1, "支川", 0.5);
    write("data714.dat", samples);
    write("Dataku.Dat", porosity);
    write("Datakok.Dat", layer);

    const std::string vcmd = (built / "vcmd").string();
    const std::string command = "cd '" + simulate.string() + "' && '" + vcmd + "' /c Kasyo.Bat < /dev/null > run.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string console = testsupport::ReadFile(simulate / "run.txt");
    // The console text goes with a failure because the run's output was sent to run.txt and would
    // not be seen otherwise.
    for (const char* marker : {"Tobrin.err", "Ostrin.err", "Durnel.err"})
        EXPECT_FALSE(fs::exists(simulate / marker)) << marker << "\n" << console;
    const std::string work = cp932::toUtf8(testsupport::ReadFile(simulate / "Ostrin.Wrk"));
    // The tributary sample must reach the second engine's work file: the name padded from 4 bytes
    // to 19 gives 15 blanks, and 0.500 in a field of ten gives 5 more.
    EXPECT_NE(work.find("1支川                    0.500"), std::string::npos) << work;
    EXPECT_FALSE(testsupport::ReadFile(simulate / "Kasyores01.Dat").empty()) << console;
}

} // namespace
