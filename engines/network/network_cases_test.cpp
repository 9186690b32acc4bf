// Whole runs of selmar and tobrin on the folders of fixtures/network: each folder holds the
// control file and data721.dat of one case, and expected/ holds
//   console.txt  the console output,
//   exit         the exit status when it is not 0,
//   absent       names that must not exist after the run,
//   and every other file, compared byte for byte with the file of that name after the run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(NETWORK_FIXTURES))
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class NetworkCase : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        source = fs::path(NETWORK_FIXTURES) / GetParam();
        dir = fs::temp_directory_path() / ("network_case_" + std::to_string(::getpid()) + "_" + GetParam());
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), dir / entry.path().filename());
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(dir);
    }

    fs::path source;
    fs::path dir;
};

TEST_P(NetworkCase, OutputsMatchTheExpectedFiles)
{
    const bool tobrin = fs::exists(dir / "TOBRIN.INP");
    const std::string cmd = "cd '" + dir.string() + "' && " + (tobrin ? TOBRIN_EXE : SELMAR_EXE) + " < /dev/null";
    std::string console;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        console += buf;
    const int status = WEXITSTATUS(pclose(p));

    const fs::path expected = source / "expected";
    EXPECT_EQ(console, slurp(expected / "console.txt"));
    const int expectedStatus = fs::exists(expected / "exit") ? std::stoi(slurp(expected / "exit")) : 0;
    EXPECT_EQ(status, expectedStatus);

    std::istringstream absent(slurp(expected / "absent"));
    for (std::string name; std::getline(absent, name);)
        EXPECT_FALSE(fs::exists(dir / name)) << name << " should not be left";

    for (const auto& entry : fs::directory_iterator(expected)) {
        const std::string name = entry.path().filename().string();
        if (name == "console.txt" || name == "exit" || name == "absent")
            continue;
        ASSERT_TRUE(fs::exists(dir / name)) << name << " missing";
        EXPECT_EQ(slurp(dir / name), slurp(entry.path())) << name << " differs (kept in " << dir << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NetworkCase, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
