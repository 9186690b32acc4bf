// Runs each case of fixtures/plot: <case>/program names the engine, <case>/input holds the
// files it reads, <case>/expected the files it must write, byte for byte. Beside a plot file
// X, expected/X.dump is its pltdump listing (what a reviewer reads) and console.txt is the
// program's console output. VALMORA_UPDATE_GOLDEN=1 rewrites expected/ from the run.
#include "plotfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p)
{
    // Binary mode stops newline translation, which the byte-for-byte comparison needs. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void spit(const fs::path& p, const std::string& content)
{
    std::ofstream(p, std::ios::binary) << content;
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(PLOT_FIXTURES))
        if (fs::exists(e.path() / "program"))
            names.push_back(e.path().filename().string());
    // The order of directory_iterator is unspecified; sorting keeps the cases in the same order on
    // each run.
    std::sort(names.begin(), names.end());
    return names;
}

class PlotFixture : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(PlotFixture, WritesTheExpectedFiles)
{
    fs::path source = fs::path(PLOT_FIXTURES) / GetParam();
    // The process id keeps test processes running at the same time out of each other's directory.
    // A failed ASSERT returns before the removal at the end, so leftovers under this name are
    // cleared first.
    fs::path work = fs::temp_directory_path() / ("plotfix_" + GetParam() + "_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(source / "input", work, fs::copy_options::recursive);

    std::string program = slurp(source / "program");
    // A trailing newline would end up inside the quoted path. On a blank file find_last_not_of
    // gives npos, and npos + 1 is 0, so the whole string goes.
    program.erase(program.find_last_not_of(" \r\n") + 1);
    // Input from /dev/null gives an engine that reads the console an end of file instead of a
    // wait; stderr is merged into the captured text.
    std::string cmd = "cd '" + work.string() + "' && '" + PLOT_BIN + "/" + program + "' </dev/null 2>&1";
    std::string console;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        console += buf;
    pclose(p);

    // Being set is enough: an empty value or 0 also switches the update on.
    bool update = std::getenv("VALMORA_UPDATE_GOLDEN") != nullptr;
    fs::path expected = source / "expected";
    if (update) {
        fs::create_directories(expected);
        spit(expected / "console.txt", console);
        for (const auto& e : fs::directory_iterator(work)) {
            if (e.path().extension() != ".plt")
                continue;
            std::string plt = slurp(e.path());
            spit(expected / e.path().filename(), plt);
            spit(expected / (e.path().filename().string() + ".dump"), plot::dumpPlotFile(plt));
        }
    }
    // The names in expected/ decide what is compared. After an update the loop reads back what was
    // just saved.
    for (const auto& e : fs::directory_iterator(expected)) {
        std::string name = e.path().filename().string();
        std::string want = slurp(e.path());
        if (name == "console.txt") {
            EXPECT_EQ(console, want) << GetParam() << ": console";
        } else if (e.path().extension() == ".dump") {
            // stem() drops only the last extension: A.plt.dump leads to A.plt in the work
            // directory.
            fs::path plt = work / e.path().stem();
            EXPECT_EQ(plot::dumpPlotFile(slurp(plt)), want) << GetParam() << ": " << name;
        } else {
            ASSERT_TRUE(fs::exists(work / name)) << GetParam() << ": " << name << " not written";
            std::string got = slurp(work / name);
            // EXPECT_TRUE on the comparison keeps the two whole files out of the failure message,
            // where EXPECT_EQ would print them.
            EXPECT_TRUE(got == want) << GetParam() << ": " << name << " differs";
            // A position that could not be written (a division by zero, say) shows as asterisks.
            for (const std::string& line : plot::splitLines(got)) {
                auto code = plot::recordCode(line);
                bool position = code == plot::RecordCode::PL || code == plot::RecordCode::SY ||
                                code == plot::RecordCode::KA || code == plot::RecordCode::PO;
                if (position && line.size() >= 18) { // PO headers are shorter
                    EXPECT_EQ(line.substr(2, 16).find('*'), std::string::npos) << GetParam() << ": " << line;
                }
            }
        }
    }
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlotFixture, ::testing::ValuesIn(caseNames()),
                         [](const auto& info) {
                             // googletest accepts only letters, digits and underscores here, and
                             // names must be unique: cases a-b and a_b would both become a_b.
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });
