// Runs ruvane on every case folder of fixtures/sections in a temporary copy of its input and
// compares each file of the case's expected folder byte for byte (console.txt is the console).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p)
{
    // Binary mode keeps line endings as they are on disk, which the byte comparison needs.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

fs::path fixtureRoot()
{
    const char* src = std::getenv("VALMORA_SOURCE_DIR");
    return fs::path(src ? src : VALMORA_SOURCE_FALLBACK) / "fixtures" / "sections";
}

// Every folder with an input folder is a case.
std::vector<std::string> cases()
{
    std::vector<std::string> names;
    // The list is built before the test bodies run and from the compiled-in folder, while a body
    // opens its case under fixtureRoot(). With VALMORA_SOURCE_DIR set, the same case names must
    // exist there.
    for (const auto& e : fs::directory_iterator(fs::path(VALMORA_SOURCE_FALLBACK) / "fixtures" / "sections"))
        if (fs::is_directory(e.path() / "input"))
            names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting keeps the order of the tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

class SectionFixture : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(SectionFixture, MatchesExpectedFiles)
{
    fs::path cas = fixtureRoot() / GetParam();
    // The process id keeps simultaneous runs apart, and a folder left under the same name is
    // removed before the copy.
    fs::path work = fs::temp_directory_path() / ("ruvane_" + GetParam() + "_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::copy(cas / "input", work, fs::copy_options::recursive);

    // Input from /dev/null gives end of file at once, so a read of the console cannot hang the
    // test.
    std::string cmd = "cd '" + work.string() + "' && " RUVANE_EXE " < /dev/null > console.txt";
    int status = std::system(cmd.c_str());
    (void)status;

    // The exit status is not checked: a case expects a stopped run exactly when its expected
    // folder holds Ruvane.err.
    bool stopped = fs::exists(cas / "expected" / "Ruvane.err");
    EXPECT_EQ(fs::exists(work / "Ruvane.err"), stopped) << "error marker";
    for (const auto& e : fs::directory_iterator(cas / "expected")) {
        fs::path got = work / e.path().filename();
        ASSERT_TRUE(fs::exists(got)) << got;
        EXPECT_TRUE(slurp(e.path()) == slurp(got)) << "differs: " << e.path().filename() << " (kept in " << work << ")";
    }
    if (!HasFailure())
        fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionFixture, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             // Test names may not contain a hyphen, so a case a-b runs as a_b.
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-')
                                     c = '_';
                             return n;
                         });
