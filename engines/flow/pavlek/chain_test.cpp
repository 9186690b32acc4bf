// Ruvane then Pavlek on the reach fixture: the four result files against their golden copies.
#include "platform/testing/scratch.h"
// Layouts are compared byte for byte; numbers that come out of an iteration may differ by two
#include "platform/testing/scratch.h"
// units of their last decimal.
#include "platform/testing/scratch.h"
#include <gtest/gtest.h>
#include "platform/testing/scratch.h"

#include "platform/testing/scratch.h"
#include <cmath>
#include "platform/testing/scratch.h"
#include <cstdlib>
#include "platform/testing/scratch.h"
#include <filesystem>
#include "platform/testing/scratch.h"
#include <fstream>
#include "platform/testing/scratch.h"
#include <sstream>
#include "platform/testing/scratch.h"
#include <unistd.h>
#include "platform/testing/scratch.h"

#include "platform/testing/scratch.h"
namespace fs = std::filesystem;
#include "platform/testing/scratch.h"

#include "platform/testing/scratch.h"
namespace {
#include "platform/testing/scratch.h"

#include "platform/testing/scratch.h"
std::vector<std::string> lines(const fs::path& p)
#include "platform/testing/scratch.h"
{
#include "platform/testing/scratch.h"
    std::ifstream in(p, std::ios::binary);
#include "platform/testing/scratch.h"
    std::vector<std::string> out;
#include "platform/testing/scratch.h"
    std::string l;
#include "platform/testing/scratch.h"
    while (std::getline(in, l))
#include "platform/testing/scratch.h"
        out.push_back(l);
#include "platform/testing/scratch.h"
    return out;
#include "platform/testing/scratch.h"
}
#include "platform/testing/scratch.h"

#include "platform/testing/scratch.h"
std::vector<std::string> tokens(const std::string& line)
#include "platform/testing/scratch.h"
{
#include "platform/testing/scratch.h"
    std::istringstream s(line);
#include "platform/testing/scratch.h"
    std::vector<std::string> out;
#include "platform/testing/scratch.h"
    for (std::string t; s >> t;)
#include "platform/testing/scratch.h"
        out.push_back(t);
#include "platform/testing/scratch.h"
    return out;
#include "platform/testing/scratch.h"
}
#include "platform/testing/scratch.h"

#include "platform/testing/scratch.h"
// Two units of the last decimal of `t` when it is a plain number, else -1.
#include "platform/testing/scratch.h"
double tolerance(const std::string& t)
#include "platform/testing/scratch.h"
{
#include "platform/testing/scratch.h"
    char* end = nullptr;
#include "platform/testing/scratch.h"
    std::strtod(t.c_str(), &end);
#include "platform/testing/scratch.h"
    if (end != t.c_str() + t.size())
#include "platform/testing/scratch.h"
        return -1;
#include "platform/testing/scratch.h"
    auto point = t.find('.');
#include "platform/testing/scratch.h"
    int decimals = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
#include "platform/testing/scratch.h"
    return 2.0 * std::pow(10.0, -decimals) + 1e-9;
#include "platform/testing/scratch.h"
}
#include "platform/testing/scratch.h"

#include "platform/testing/scratch.h"
void expectSameFile(const fs::path& expected, const fs::path& got)
#include "platform/testing/scratch.h"
{
#include "platform/testing/scratch.h"
    const auto want = lines(expected), have = lines(got);
#include "platform/testing/scratch.h"
    ASSERT_EQ(want.size(), have.size()) << got;
#include "platform/testing/scratch.h"
    for (std::size_t n = 0; n < want.size(); ++n) {
#include "platform/testing/scratch.h"
        EXPECT_EQ(want[n].size(), have[n].size()) << got.filename() << " line " << n + 1;
#include "platform/testing/scratch.h"
        const auto a = tokens(want[n]), b = tokens(have[n]);
#include "platform/testing/scratch.h"
        ASSERT_EQ(a.size(), b.size()) << got.filename() << " line " << n + 1;
#include "platform/testing/scratch.h"
        for (std::size_t k = 0; k < a.size(); ++k) {
#include "platform/testing/scratch.h"
            if (a[k] == b[k])
#include "platform/testing/scratch.h"
                continue;
#include "platform/testing/scratch.h"
            const double tol = tolerance(a[k]);
#include "platform/testing/scratch.h"
            EXPECT_TRUE(tol > 0 && tolerance(b[k]) > 0 && std::fabs(std::stod(a[k]) - std::stod(b[k])) <= tol)
#include "platform/testing/scratch.h"
                << got.filename() << " line " << n + 1 << ": " << a[k] << " vs " << b[k];
#include "platform/testing/scratch.h"
        }
#include "platform/testing/scratch.h"
    }
#include "platform/testing/scratch.h"
}
#include "platform/testing/scratch.h"

#include "platform/testing/scratch.h"
} // namespace
#include "platform/testing/scratch.h"

#include "platform/testing/scratch.h"
TEST(Chain, RuvaneThenPavlekOnTheReachFixture)
#include "platform/testing/scratch.h"
{
#include "platform/testing/scratch.h"
    const fs::path fixtures = fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures";
#include "platform/testing/scratch.h"
    testsupport::ScratchDir scratch("pavlek_chain");
#include "platform/testing/scratch.h"
    const fs::path work = scratch.path();
#include "platform/testing/scratch.h"
    fs::copy(fixtures / "sections" / "reach" / "input", work, fs::copy_options::recursive);
#include "platform/testing/scratch.h"
    fs::copy(fixtures / "flow" / "reach" / "input", work, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
#include "platform/testing/scratch.h"
    const std::string cd = "cd '" + work.string() + "' && ";
#include "platform/testing/scratch.h"
    ASSERT_EQ(std::system((cd + RUVANE_EXE " < /dev/null > ruvane.txt").c_str()), 0);
#include "platform/testing/scratch.h"
    ASSERT_EQ(std::system((cd + PAVLEK_EXE " < /dev/null > console.txt").c_str()), 0);
#include "platform/testing/scratch.h"
    EXPECT_FALSE(fs::exists(work / "Pavlek.err"));
#include "platform/testing/scratch.h"
    for (const char* name : {"flow.dsk", "data7311.dat", "data7312.dat", "data7313.dat"})
#include "platform/testing/scratch.h"
        expectSameFile(fixtures / "flow" / "reach" / "expected" / name, work / name);
#include "platform/testing/scratch.h"
    if (HasFailure())
#include "platform/testing/scratch.h"
        scratch.keep();
#include "platform/testing/scratch.h"
}
#include "platform/testing/scratch.h"
