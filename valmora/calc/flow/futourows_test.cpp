#include "valmora/calc/flow/futourows.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"
#include "shared/common/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One section whose data7312 line is missing: the list shows what data7311 gave.
KekkaFutou2Rows withoutData7312()
{
    KekkaFutou2Rows list;
    KekkaFutou2Rows::Row row;
    row[FutouCol::Level] = "     9.200";
    row[FutouCol::Velocity] = "     2.000";
    list.Rows.push_back(row);
    list.Dat7311 = {{"title"}, std::vector<std::string>(15, "     0.000")};
    list.Dat7312 = {{"title"}};
    return list;
}

// The files of one section as the engine writes them: width 100, mean velocity 2, level 9.2.
void writeOneSection(const FutouResultPaths& paths, const std::string& width = "   100.000",
                     const std::string& velocity = "      2.00")
{
    testsupport::WriteFile(paths.data7311, "title\r\n   1     1.200    10.000    11.000    11.000     1.000     9.200"
                                           "     2.000     0.000     0.000     9.200     200.0     100.0" +
                                               velocity + "      0.40     9.400\r\n");
    testsupport::WriteFile(paths.data7312, "title\r\naoba                    1.200" + width + "     0.000     0.400\r\n");
    testsupport::WriteFile(paths.data7313, "title\r\n");
}

} // namespace

// A radius or sandbar height is written into its ten columns only as a number the list and
// the engines read back as it: what its field cannot hold, or would write as 0, is refused
// naming the box and the section, and nothing changes; what is taken reads back as itself.
TEST(FlowListRows, AnEditTheFieldCannotWriteAsItselfIsRefusedNamingTheBox)
{
    testsupport::ScratchDir dir("futou");
    const FutouResultPaths paths = FutouResultPathsIn(dir.str());
    const std::string place = "。河川 aoba 距離標 1.200 入力画面 不等流計算結果リスト";
    struct Case {
        int col;
        double value;
        std::string refusal; // "" taken
        const char* shown = "";
        std::string width = "   100.000";
        std::string velocity = "      2.00";
    };
    const Case cases[] = {
        {FutouCol::Radius, 1e12, "曲率半径(m) 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ≦ (曲率半径) ≦ 999999 (m)"},
        {FutouCol::Radius, 12345678901, "曲率半径(m) 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ≦ (曲率半径) ≦ 999999 (m)"},
        {FutouCol::Radius, -500, "曲率半径(m) 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ≦ (曲率半径) ≦ 999999 (m)"},
        {FutouCol::Radius, 0.0004, "曲率半径(m) の値 0.0004 は 10 桁の欄に 0 と書かれます" + place},
        {FutouCol::Sandbar, 0.0004, "砂州(m) の値 0.0004 は 10 桁の欄に 0 と書かれます" + place},
        {FutouCol::Sandbar, 1e12, "砂州(m) 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ≦ (砂州) ≦ 10000 (m)"},
        {FutouCol::Sandbar, -0.1, "砂州(m) 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ≦ (砂州) ≦ 10000 (m)"},
        // A bend its field cannot hold is refused at the radius that gives it.
        {FutouCol::Radius, 0.001, "湾曲(m) の値 49970688000.000 が 10 桁に収まりません" + place, "", "   99999.0", "     99.00"},
        {FutouCol::Radius, 999999, "", "999999.000"},
        {FutouCol::Radius, 0, "", "     0.000"},
        {FutouCol::Radius, 500, "", "   500.000"},
        {FutouCol::Sandbar, 10000, "", " 10000.000"},
        // One its field writes as another is refused naming the decimals it takes.
        {FutouCol::Sandbar, 0.0005, "砂州(m) 数値桁数エラー (小数点以下は 3 桁まで)", ""},
        {FutouCol::Sandbar, 0.005, "", "     0.005"},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(FutouHeadings[c.col]) + " " + numbers::Text(c.value);
        writeOneSection(paths, c.width, c.velocity);
        KekkaFutou2Rows list;
        ASSERT_EQ(list.Data7311Dat_Seek(paths.data7311), 0) << label;
        ASSERT_EQ(list.Data7312Dat_Seek(paths.data7312), 0) << label;
        const auto rows = list.Rows;
        EXPECT_EQ(list.EditRefusal(1, c.col, c.value), c.refusal) << label;
        EXPECT_EQ(list.Edit(1, c.col, c.value), c.refusal.empty()) << label;
        ASSERT_EQ(list.Save(paths), 0) << label;
        KekkaFutou2Rows again;
        ASSERT_EQ(again.Data7311Dat_Seek(paths.data7311), 0) << label;
        ASSERT_EQ(again.Data7312Dat_Seek(paths.data7312), 0) << label;
        EXPECT_EQ(again.Rows, list.Rows) << label;
        if (c.refusal.empty())
            EXPECT_EQ(again.Rows[0][std::size_t(c.col)], c.shown) << label;
        else
            EXPECT_EQ(again.Rows, rows) << label;
    }
}

// A sandbar raises the level it is edited at to the millimetre, at a level of 10000 m too,
// which a single would put a millimetre off: 9999.995 and 0.021 give 10000.016.
TEST(FlowListRows, ASandbarRaisesTheLevelToTheMillimetre)
{
    KekkaFutou2Rows list = withoutData7312();
    list.Rows[0][FutouCol::Level] = "  9999.995";
    ASSERT_TRUE(list.Edit(1, FutouCol::Sandbar, 0.021));
    EXPECT_EQ(list.Rows[0][FutouCol::CalcLevel], " 10000.016");
    EXPECT_EQ(list.Dat7311[1][10], " 10000.016");
    EXPECT_EQ(list.Dat7311[1][9], "     0.021");
}

TEST(FlowListRows, AnEditThatCannotReachItsFileFieldChangesNothing)
{
    KekkaFutou2Rows list = withoutData7312();
    const auto rows = list.Rows;
    const auto dat7311 = list.Dat7311;
    for (const auto& [row, col] : {std::pair{1, FutouCol::Radius}, std::pair{0, FutouCol::Sandbar},
                                   std::pair{2, FutouCol::Sandbar}, std::pair{1, FutouCol::Level}}) {
        EXPECT_FALSE(list.Edit(row, col, 250)) << row << "/" << col;
        EXPECT_EQ(list.Rows, rows) << row << "/" << col;
        EXPECT_EQ(list.Dat7311, dat7311) << row << "/" << col;
    }
    // The sandbar lives in data7311, so it is edited without the missing line.
    ASSERT_TRUE(list.Edit(1, FutouCol::Sandbar, 0.25));
    EXPECT_EQ(list.Rows[0][FutouCol::CalcLevel], "     9.450");
    EXPECT_EQ(list.Dat7311[1][10], "     9.450");
    EXPECT_EQ(list.Dat7311[1][9], "     0.250");
}

// 保存 killed at random moments (a child process per save, SIGKILL), each followed by the
// next reading of the list: data7311 and data7312 are both the old ones or both the new,
// and nothing else is left beside them.
TEST(FlowListRows, ASaveKilledAnywhereLeavesThePairOldOrNew)
{
    testsupport::ScratchDir dir("futou");
    const FutouResultPaths paths = FutouResultPathsIn(dir.str());
    KekkaFutou2Rows list;
    for (int i = 0; i < 20000; ++i) {
        list.Dat7311.push_back(std::vector<std::string>(15, "     1.000"));
        list.Dat7312.push_back({"aoba               ", "     2.000"});
    }
    const auto putOld = [&] {
        testsupport::WriteFile(paths.data7311, "old 7311\r\n");
        testsupport::WriteFile(paths.data7312, "old 7312\r\n");
    };
    putOld();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(list.Save(paths), 0);
    const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const std::string new7311 = testsupport::ReadFile(paths.data7311);
    const std::string new7312 = testsupport::ReadFile(paths.data7312);
    ASSERT_EQ(new7312.substr(0, 31), "aoba                    2.000\r\n");

    std::mt19937 random(20261214);
    std::uniform_int_distribution<long> moment(0, long(oneSave.count() * 6 / 5));
    for (int attempt = 1; attempt <= 20; ++attempt) {
        putOld();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::_exit(list.Save(paths) == 0 ? 0 : 1);
        }
        ::usleep(useconds_t(moment(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        KekkaFutou2Rows::FinishSave(paths);
        const std::string a = testsupport::ReadFile(paths.data7311);
        const std::string b = testsupport::ReadFile(paths.data7312);
        EXPECT_TRUE((a == "old 7311\r\n" && b == "old 7312\r\n") || (a == new7311 && b == new7312)) << attempt;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Data7312.Dat", "data7311.dat"})) << attempt;
    }
}

// A save whose second rename meets an I/O error says so naming that file and the cause, and
// leaves the old pair: at once, after the next start and at the next reading of the list.
TEST(FlowListRows, ASaveTheUserIsToldFailedLeavesTheOldPair)
{
    testsupport::ScratchDir dir("futou");
    const FutouResultPaths paths = FutouResultPathsIn(dir.str());
    testsupport::WriteFile(paths.data7311, "old 7311\r\n");
    testsupport::WriteFile(paths.data7312, "old 7312\r\n");
    KekkaFutou2Rows list;
    list.Dat7311 = {{"new 7311"}};
    list.Dat7312 = {{"new 7312"}};
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.what == files::Change::Renamed && e.to == paths.data7312 ? EIO : 0;
                           },
                           {}});
    msg::ScriptedMessages boxes;
    EXPECT_EQ(list.Save(paths), -1);
    files::observeChanges({});
    ASSERT_EQ(boxes.shown().size(), 1u);
    const std::string text = boxes.last().prompt;
    EXPECT_NE(text.find("'" + paths.data7312 + "'"), std::string::npos) << text;
    EXPECT_NE(text.find("デバイス I/O エラーです。"), std::string::npos) << text;
    const auto oldPair = [&] {
        EXPECT_EQ(testsupport::ReadFile(paths.data7311), "old 7311\r\n");
        EXPECT_EQ(testsupport::ReadFile(paths.data7312), "old 7312\r\n");
    };
    oldPair();
    files::finishReplacingIn(dir.str());
    oldPair();
    KekkaFutou2Rows::FinishSave(paths);
    oldPair();
}
