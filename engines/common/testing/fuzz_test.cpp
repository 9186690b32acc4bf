// Every engine on its fixtures with numbers changed in every field: negative, zero, tiny,
// huge, shifted. Whatever an engine reads, it stops or ends normally: it never crashes, hangs,
// trips a sanitizer (in the sanitize build) or ends normally with a result file that holds a
// number that is not finite. The changes come from a fixed seed, so a failure is repeated by
// running the test again; the run's folder is kept and named.
#include "engines/common/testing/enginecase.h"

#include "platform/testing/scratch.h"

#include <gtest/gtest.h>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Runs per engine, spread over its fixtures, in slices that run as tests of their own (each
// with a seed of its own), so that the sanitizer build's shards stay short.
constexpr int kRuns = 200;
constexpr int kSlices = 4;
constexpr int kRunsPerSlice = kRuns / kSlices;
// A run that takes longer is taken for a hang.
constexpr int kTimeoutSeconds = 60;

// A case that ends normally as it stands: only those say what a changed number changes.
bool EndsNormally(const fs::path& caseDir)
{
    const fs::path exit = caseDir / "expected" / "exit";
    return !fs::exists(exit) || std::stoi(testsupport::ReadFile(exit)) == 0;
}

// The folder that holds a case's inputs.
fs::path InputsOf(const fs::path& caseDir)
{
    return fs::is_directory(caseDir / "input") ? caseDir / "input" : caseDir;
}

// The input folders of each fixture of an engine, copied in order into the run's folder.
std::vector<std::vector<fs::path>> SeedsOf(const std::string& engine)
{
    std::vector<std::vector<fs::path>> seeds;
    const auto add = [&](const std::string& family, const std::function<bool(const fs::path&)>& take) {
        for (const fs::path& c : enginecase::Cases(family))
            if (EndsNormally(c) && take(c))
                seeds.push_back({InputsOf(c)});
    };
    const auto any = [](const fs::path&) { return true; };
    if (engine == "selmar" || engine == "tobrin") {
        add("network", [&](const fs::path& c) { return c.filename().string().starts_with("tobrin_") == (engine == "tobrin"); });
    } else if (engine == "ruvane") {
        add("sections", any);
    } else if (engine == "pavlek") {
        // The table and work files Ruvane makes of the reach, then the flow inputs.
        seeds.push_back({enginecase::FixtureDir("sections") / "reach" / "expected",
                         enginecase::FixtureDir("flow") / "reach" / "input"});
    } else if (engine == "wendar") {
        add("dbplot", any);
    } else if (engine == "ostrin") {
        add("grain", any);
    } else if (engine == "vistel") {
        add("hq", any);
    } else if (engine == "durnel") {
        add("riverbed", [](const fs::path& c) { return fs::exists(c / "DURNEL.INP"); });
    } else {
        add("plot", [&](const fs::path& c) {
            return fs::exists(c / "program") && testsupport::ReadFile(c / "program").starts_with(engine);
        });
    }
    return seeds;
}

// A number in a line: its first byte and its width.
struct Token {
    std::size_t at, width;
};

// Numbers standing on their own (not the digits of a name such as data7311.dat).
std::vector<Token> Numbers(const std::string& line)
{
    static const std::regex number(R"([-+]?(\d+\.?\d*|\.\d+)([EeDd][-+]?\d+)?)");
    std::vector<Token> tokens;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator(); ++it) {
        const std::size_t at = static_cast<std::size_t>(it->position()), width = static_cast<std::size_t>(it->length());
        const unsigned char before = at == 0 ? ' ' : static_cast<unsigned char>(line[at - 1]);
        if (std::isalpha(before) || before == '_' || before >= 0x80)
            continue;
        tokens.push_back({at, width});
    }
    return tokens;
}

// A value no river has, or one just past what the field held, in the field's width.
std::string Mutation(const std::string& field, std::mt19937& rng)
{
    const std::string kinds[] = {"0", "-1", "-" + field.substr(field.find_first_not_of("+-")), "1E30", "-1E30",
                                 "1E-30", "9" + field, "0.001", "-0.001", "99999", "2", "-200", "1E9", "3", "1"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kinds) - 1);
    for (int tries = 0; tries < 20; ++tries) {
        std::string v = kinds[pick(rng)];
        if (v.size() <= field.size())
            return std::string(field.size() - v.size(), ' ') + v;
    }
    return std::string(field.size() - 1, ' ') + std::to_string(std::uniform_int_distribution<int>(0, 9)(rng));
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Changes one number somewhere in the inputs; returns what changed, for the failure.
std::string Mutate(const std::vector<fs::path>& files, std::mt19937& rng)
{
    for (int tries = 0; tries < 50; ++tries) {
        const fs::path& file = files[std::uniform_int_distribution<std::size_t>(0, files.size() - 1)(rng)];
        const std::string text = testsupport::ReadFile(file);
        std::vector<std::string> lines = Lines(text);
        if (lines.empty())
            continue;
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(rng);
        const std::vector<Token> tokens = Numbers(lines[n]);
        if (tokens.empty())
            continue;
        const Token t = tokens[std::uniform_int_distribution<std::size_t>(0, tokens.size() - 1)(rng)];
        const std::string before = lines[n].substr(t.at, t.width);
        const std::string after = Mutation(before, rng);
        lines[n].replace(t.at, t.width, after);
        std::string out;
        for (const std::string& l : lines)
            out += l + "\n";   // a line's CR stays in the line
        std::ofstream(file, std::ios::binary | std::ios::trunc) << out;
        return file.filename().string() + " " + std::to_string(n + 1) + " 行目 \"" + before + "\" -> \"" + after + "\"";
    }
    return "nothing changed";
}

// A number that is not finite, as printf or a stream writes one.
bool HoldsNonFinite(const std::string& text)
{
    static const std::regex nonFinite(R"((^|[^A-Za-z])[-+]?(nan|inf|NaN|NAN|INF|Inf)([^A-Za-z]|$))");
    return std::regex_search(text, nonFinite);
}

// Engines that keep an error marker end with status 0 on a stop too, so that the batch goes on:
// the marker left behind tells the stop.
bool StoppedByMarker(const fs::path& work, const std::set<fs::path>& given)
{
    for (const auto& entry : fs::directory_iterator(work))
        if (!given.count(entry.path()) && entry.path().extension() == ".err")
            return true;
    return false;
}

class EngineFuzz : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(EngineFuzz, NoCrashNoSanitizerReportNoNonFiniteResult)
{
    const auto& [engine, slice] = GetParam();
    const fs::path exe = enginecase::ProgramOf(ENGINE_PROGRAMS, engine);
    const std::vector<std::vector<fs::path>> seeds = SeedsOf(engine);
    ASSERT_FALSE(seeds.empty()) << "no fixture of " << engine << " ends normally";
    const std::string seedText = engine + "/" + std::to_string(slice);
    std::seed_seq seed(seedText.begin(), seedText.end());
    std::mt19937 rng(seed);
    int normalEnds = 0;
    for (int run = slice * kRunsPerSlice; run < (slice + 1) * kRunsPerSlice; ++run) {
        testsupport::ScratchDir scratch("fuzz_" + engine);
        const fs::path work = scratch.path();
        for (const fs::path& from : seeds[static_cast<std::size_t>(run) % seeds.size()])
            for (const auto& entry : fs::directory_iterator(from)) {
                const std::string name = entry.path().filename().string();
                if (name != "expected" && name != "stdin.txt" && name != "program")
                    fs::copy(entry.path(), work / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            }
        std::vector<fs::path> inputs;
        for (const auto& entry : fs::recursive_directory_iterator(work))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        std::set<fs::path> given(inputs.begin(), inputs.end());
        std::string changed = Mutate(inputs, rng);
        if (std::bernoulli_distribution(0.5)(rng))
            changed += ", " + Mutate(inputs, rng);

        const std::string cmd = "cd '" + work.string() + "' && timeout -s KILL " + std::to_string(kTimeoutSeconds) +
                                " '" + exe.string() + "' < /dev/null 2>&1";
        std::string console;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p) << "cannot start " << exe;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            console.append(buf, n);
        const int status = WEXITSTATUS(pclose(p));

        SCOPED_TRACE(engine + " run " + std::to_string(run) + ": " + changed + " (folder " + work.string() + ")");
        bool failed = false;
        const auto fail = [&](const std::string& why) {
            ADD_FAILURE() << why << "\n" << console.substr(0, 4000);
            failed = true;
        };
        if (console.find("Sanitizer") != std::string::npos || console.find("runtime error:") != std::string::npos)
            fail("a sanitizer report");
        else if (status > 2)
            fail("ended with status " + std::to_string(status) + " (a crash, a signal or a hang)");
        else if (status == eng::kExitNormal && !StoppedByMarker(work, given) && ++normalEnds)
            for (const auto& entry : fs::recursive_directory_iterator(work))
                if (entry.is_regular_file() && !given.count(entry.path()) &&
                    HoldsNonFinite(testsupport::ReadFile(entry.path())))
                    fail("a normal end that wrote a number that is not finite to " + entry.path().filename().string());
        if (failed)
            scratch.keep();
    }
    // How much of the fuzz reached the computation, for whoever tunes the changes.
    RecordProperty("normal_ends", normalEnds);
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineFuzz,
                         ::testing::Combine(::testing::Values("selmar", "tobrin", "ruvane", "pavlek", "wendar", "ostrin",
                                                              "vistel", "durnel", "jyudan", "ryuka", "yarlow", "oudan"),
                                            ::testing::Range(0, kSlices)),
                         [](const auto& info) {
                             return std::get<0>(info.param) + "_" + std::to_string(std::get<1>(info.param));
                         });

} // namespace
