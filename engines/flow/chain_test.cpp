// Ruvane then Pavlek on the reach fixture: the four result files against their golden copies.
#include "scratch.h"
// Layouts are compared byte for byte; numbers that come out of an iteration may differ by two
#include "scratch.h"
// units of their last decimal.
#include "scratch.h"
#include <gtest/gtest.h>
#include "scratch.h"

#include "scratch.h"
#include <cmath>
#include "scratch.h"
#include <cstdlib>
#include "scratch.h"
#include <filesystem>
#include "scratch.h"
#include <fstream>
#include "scratch.h"
#include <sstream>
#include "scratch.h"
#include <unistd.h>
#include "scratch.h"

#include "scratch.h"
namespace fs = std::filesystem;
#include "scratch.h"

#include "scratch.h"
namespace {
#include "scratch.h"

#include "scratch.h"
// Splits at LF only. The file is read in binary, so a CR stays at the end of its line and a
// changed line ending shows up in the length check. A file that can't be opened gives no lines.
std::vector<std::string> lines(const fs::path& p)
#include "scratch.h"
{
#include "scratch.h"
    std::ifstream in(p, std::ios::binary);
#include "scratch.h"
    std::vector<std::string> out;
#include "scratch.h"
    std::string l;
#include "scratch.h"
    while (std::getline(in, l))
#include "scratch.h"
        out.push_back(l);
#include "scratch.h"
    return out;
#include "scratch.h"
}
#include "scratch.h"

#include "scratch.h"
// Splits at white space, which loses the column positions; expectSameFile compares line lengths
// for that reason. Two fields that touch, such as 1.000-2.000, come out as one token.
std::vector<std::string> tokens(const std::string& line)
#include "scratch.h"
{
#include "scratch.h"
    std::istringstream s(line);
#include "scratch.h"
    std::vector<std::string> out;
#include "scratch.h"
    for (std::string t; s >> t;)
#include "scratch.h"
        out.push_back(t);
#include "scratch.h"
    return out;
#include "scratch.h"
}
#include "scratch.h"

#include "scratch.h"
// Two units of the last decimal of `t` when it is a plain number, else -1.
#include "scratch.h"
double tolerance(const std::string& t)
#include "scratch.h"
{
#include "scratch.h"
    char* end = nullptr;
#include "scratch.h"
    std::strtod(t.c_str(), &end);
#include "scratch.h"
    // Text left over after the number means a word or two joined fields, and such a token has to
    // match exactly.
    if (end != t.c_str() + t.size())
#include "scratch.h"
        return -1;
#include "scratch.h"
    auto point = t.find('.');
#include "scratch.h"
    int decimals = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
#include "scratch.h"
    // For 12.345 this is 0.002, for a whole number 2. The small extra absorbs binary rounding when
    // the difference is exactly two units.
    return 2.0 * std::pow(10.0, -decimals) + 1e-9;
#include "scratch.h"
}
#include "scratch.h"

#include "scratch.h"
void expectSameFile(const fs::path& expected, const fs::path& got)
#include "scratch.h"
{
#include "scratch.h"
    const auto want = lines(expected), have = lines(got);
#include "scratch.h"
    // ASSERT leaves only this function, so the caller goes on to its next file and sees the
    // failure through HasFailure.
    ASSERT_EQ(want.size(), have.size()) << got;
#include "scratch.h"
    for (std::size_t n = 0; n < want.size(); ++n) {
#include "scratch.h"
        EXPECT_EQ(want[n].size(), have[n].size()) << got.filename() << " line " << n + 1;
#include "scratch.h"
        const auto a = tokens(want[n]), b = tokens(have[n]);
#include "scratch.h"
        // The loop below indexes both token lists with k, so the counts must agree first.
        ASSERT_EQ(a.size(), b.size()) << got.filename() << " line " << n + 1;
#include "scratch.h"
        for (std::size_t k = 0; k < a.size(); ++k) {
#include "scratch.h"
            if (a[k] == b[k])
#include "scratch.h"
                continue;
#include "scratch.h"
            const double tol = tolerance(a[k]);
#include "scratch.h"
            // The tolerance comes from the expected token: 10.345 accepts 10.347 but not 10.348.
            // Both tokens are tested as numbers first, and the short circuit keeps std::stod away
            // from words, on which it would throw.
            EXPECT_TRUE(tol > 0 && tolerance(b[k]) > 0 && std::fabs(std::stod(a[k]) - std::stod(b[k])) <= tol)
#include "scratch.h"
                << got.filename() << " line " << n + 1 << ": " << a[k] << " vs " << b[k];
#include "scratch.h"
        }
#include "scratch.h"
    }
#include "scratch.h"
}
#include "scratch.h"

#include "scratch.h"
} // namespace
#include "scratch.h"

#include "scratch.h"
// Runs both programs as separate processes in one folder, so that Pavlek works on what Ruvane left
// there.
TEST(Chain, RuvaneThenPavlekOnTheReachFixture)
#include "scratch.h"
{
#include "scratch.h"
    // The environment variable must be set to the root of the source tree.
    const fs::path fixtures = fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures";
#include "scratch.h"
    testsupport::ScratchDir scratch("pavlek_chain");
#include "scratch.h"
    const fs::path work = scratch.path();
#include "scratch.h"
    fs::copy(fixtures / "sections" / "reach" / "input", work, fs::copy_options::recursive);
#include "scratch.h"
    // The flow inputs go on top of the section inputs; without overwrite_existing a name present
    // in both folders would make the copy throw.
    fs::copy(fixtures / "flow" / "reach" / "input", work, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
#include "scratch.h"
    // Each std::system call starts a new shell, so the change of folder has to be part of every
    // command.
    const std::string cd = "cd '" + work.string() + "' && ";
#include "scratch.h"
    // Input from /dev/null gives a pause end of file at once, so that the test can't hang on it.
    ASSERT_EQ(std::system((cd + RUVANE_EXE " < /dev/null > ruvane.txt").c_str()), 0);
#include "scratch.h"
    ASSERT_EQ(std::system((cd + PAVLEK_EXE " < /dev/null > console.txt").c_str()), 0);
#include "scratch.h"
    EXPECT_FALSE(fs::exists(work / "Pavlek.err"));
#include "scratch.h"
    for (const char* name : {"flow.dsk", "data7311.dat", "data7312.dat", "data7313.dat"})
#include "scratch.h"
        expectSameFile(fixtures / "flow" / "reach" / "expected" / name, work / name);
#include "scratch.h"
    if (HasFailure())
#include "scratch.h"
        scratch.keep();
#include "scratch.h"
}
#include "scratch.h"
