/*
 * Runs an engine on a scratch copy of a fixture folder and compares what it leaves with the files
 * kept beside the inputs. Cases finds the folders, RunCase takes one through copy, run and
 * comparison, and Slurp supplies the file contents. An extra output passes unnoticed unless
 * absent.txt names it.
 */
#include "enginecases.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <sstream>

namespace fs = std::filesystem;

namespace enginecases {

// A file that cannot be opened gives an empty string, not an error; RunCase relies on this where a
// case has no stdin.txt.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<fs::path> Cases(const std::string& engine)
{
    const char* source = std::getenv("VALMORA_SOURCE_DIR");
    fs::path root = fs::path(source ? source : VALMORA_SOURCE_ROOT) / "fixtures" / engine;
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory())
            cases.push_back(entry.path());
    // The directory iterator promises no order, so sorting keeps the sequence of cases the same
    // everywhere.
    std::sort(cases.begin(), cases.end());
    return cases;
}

void RunCase(const fs::path& caseDir, const eng::EngineTraits& traits,
             const std::function<void(eng::RunFrame&)>& body)
{
    SCOPED_TRACE(caseDir.filename().string());
    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path work = fs::temp_directory_path() /
                    ("enginecase_" + caseDir.parent_path().filename().string() + "_" + caseDir.filename().string() +
                     "_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    for (const auto& entry : fs::directory_iterator(caseDir)) {
        const fs::path name = entry.path().filename();
        if (name != "expected" && name != "stdin.txt")
            fs::copy(entry.path(), work / name, fs::copy_options::recursive);
    }

    std::ostringstream console;
    std::istringstream input(Slurp(caseDir / "stdin.txt"));
    eng::runEngine(traits, body, console, input, work.string());

    fs::path expected = caseDir / "expected";
    ASSERT_TRUE(fs::is_directory(expected));
    for (const auto& entry : fs::directory_iterator(expected)) {
        const std::string name = entry.path().filename().string();
        if (name == "console.txt") {
            EXPECT_EQ(console.str(), Slurp(entry.path())) << "console";
            continue;
        }
        if (name == "absent.txt") {
            std::istringstream names(Slurp(entry.path()));
            for (std::string absent; std::getline(names, absent);)
                EXPECT_FALSE(fs::exists(work / absent)) << absent << " was left behind";
            continue;
        }
        ASSERT_TRUE(fs::exists(work / name)) << name << " was not written";
        EXPECT_EQ(Slurp(work / name), Slurp(entry.path())) << name;
    }
    // A failed ASSERT returns before this and leaves the folder for inspection; a failed EXPECT
    // still gets here.
    fs::remove_all(work);
}

} // namespace enginecases
