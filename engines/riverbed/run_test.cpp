// Whole runs of the engine on the fixture: the result files, the log, and each stop.
#include "engines/common/testing/enginecase.h"
#include "engines/riverbed/testing/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace durnel;
using namespace durnel::testing;

namespace {

// Blocks of a result file: their header lines and the widths of their data lines.
struct Block {
    std::string loop, sec, num;
    std::vector<std::size_t> widths;
};

std::vector<Block> Blocks(const RunFolder& f, const std::string& name)
{
    const std::vector<std::string> lines = f.Lines(name);
    std::vector<Block> blocks;
    for (std::size_t i = 0; i + 2 < lines.size();) {
        Block b{lines[i], lines[i + 1], lines[i + 2], {}};
        const int count = std::stoi(b.num.substr(5)) + (b.num.rfind("SNum=", 0) == 0 ? 1 : 0);
        for (int k = 0; k < count; ++k)
            b.widths.push_back(lines[i + 3 + static_cast<std::size_t>(k)].size());
        i += 3 + static_cast<std::size_t>(count);
        blocks.push_back(b);
    }
    return blocks;
}

} // namespace

TEST(Run, FixtureWritesTheFiveResultFilesAndTheLog)
{
    RunFolder f;
    f.Write("Durnel.err", {"left by an earlier run"});
    int status = -1;
    const std::string console = f.Run(&status);
    EXPECT_EQ(status, eng::kExitNormal);
    EXPECT_FALSE(f.Has("Durnel.err"));
    // The title keeps its trailing blanks up to 256 characters.
    EXPECT_EQ(console.substr(0, console.find('\n', 1) + 1),
              "\n CASE COMMENT1    : " + cp932::padRight("河床変動 試験ケース", 256) + "\n");
    EXPECT_TRUE(console.ends_with(" 河床変動計算終了\n"));

    // Two years, one hydrograph block each, output every year.
    struct File {
        const char* name;
        std::size_t width;
        int blocks;
        const char* num;
    } files[] = {
        {"Kasyores01.Dat", 104, 2, " Num=          20"},
        {"Kasyores02.Dat", 44, 3, " Num=          20"},
        {"Kasyores03.Dat", 44, 2, " Num=          20"},
        {"Kasyores04.Dat", 44, 2, " Num=          20"},
        {"Kasyores05.Dat", 74, 2, "SNum=           2"},
    };
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        const std::vector<Block> blocks = Blocks(f, file.name);
        ASSERT_EQ(static_cast<int>(blocks.size()), file.blocks);
        const int first = file.blocks == 3 ? 0 : 1;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            EXPECT_EQ(blocks[b].loop, "Loop=" + I(first + static_cast<int>(b), 12));
            EXPECT_EQ(blocks[b].sec, first + b == 0 ? " Sec=  .00000E+00" : " Sec=  .86400E+05");
            EXPECT_EQ(blocks[b].num, file.num);
            for (std::size_t w : blocks[b].widths)
                EXPECT_EQ(w, file.width);
        }
    }
    const std::vector<std::string> bed = f.Lines("Kasyores01.Dat");
    // Trapezoidal channel 40 m at the bottom, 50 m at the top, 3 m deep: mean bed 0.3 m up.
    EXPECT_EQ(bed[3].substr(0, 24), "SEG1     0.000   100.300");
    EXPECT_EQ(bed[22].substr(0, 14), "SEG2     3.800");
    EXPECT_EQ(f.Lines("Kasyores02.Dat")[3], "SEG1     0.000     0.300     0.500     0.200");
    EXPECT_EQ(f.Lines("Kasyores05.Dat")[5].substr(0, 4), " ALL");

    const std::string log = f.Text("Durnel.log");
    for (const char* echo : {"     *** 計算条件\n", "     河床変動あり\n", "      佐藤・吉川・芦田の式\n",
                             "     Time Step CFL条件\n", "     ＜ 計算粒径 ＞\n           0.000500\n",
                             "      セグメント分割数 =    2\n",
                             "  ハイドロ (距離標, インターバル(分), データ数)     3.800   60   25\n",
                             " ハイドロデータ READ END \n", " 最大変動地点(km)"})
        EXPECT_TRUE(Contains(log, echo)) << echo;
    EXPECT_FALSE(Contains(log, "河床変動計算終了"));
}

TEST(Run, OutputOnlyInTheYearsOfTheInterval)
{
    struct Case {
        int years, nouty;
        std::vector<std::string> loops;   // Loop lines of Kasyores01.Dat
    } cases[] = {{0, 1, {}}, {3, 2, {"Loop=           2"}}, {2, 5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.years) + " years, output every " + std::to_string(c.nouty));
        RunFolder f;
        f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 3, 0, c.years, c.nouty)});
        int status = -1;
        f.Run(&status);
        EXPECT_EQ(status, eng::kExitNormal);
        std::vector<std::string> loops;
        for (const std::string& l : f.Lines("Kasyores01.Dat"))
            if (l.rfind("Loop=", 0) == 0)
                loops.push_back(l);
        EXPECT_EQ(loops, c.loops);
        EXPECT_EQ(f.Lines("Kasyores02.Dat").size(), 23 * (1 + c.loops.size()));
    }
}

// A weir the bed has buried, by a millimetre or by 8 m, is computed: the bed at the weir is
// measured below a level 10 m above its crest, which its channel still fills.
TEST(Run, AWeirBuriedByTheBedIsComputed)
{
    for (double crest : {102.999, 95.0}) {
        SCOPED_TRACE(crest);
        RunFolder f;
        std::vector<std::string> structures = f.Lines("data716.dat");
        std::string bytes = cp932::fromUtf8(structures[0]);
        bytes.replace(60, 10, F(crest));
        structures[0] = cp932::toUtf8(bytes);
        f.Write("data716.dat", structures);
        int status = -1;
        const std::string console = f.Run(&status);
        EXPECT_EQ(status, eng::kExitNormal) << console;
    }
}

// Each stop, and each input that would end the run normally with numbers that mean nothing
// (a division by a mean diameter, a conveyance, a porosity or a depth of 0), keeps the
// marker and names where the input is wrong.
TEST(Run, EachStopKeepsTheMarkerAndWritesItsMessage)
{
    const auto fixture = [](const char* name, const char* replaces) {
        return [=](const RunFolder& f) {
            fs::copy_file(enginecase::FixtureDir("riverbed") / "bad-input" / name, f.dir / replaces,
                          fs::copy_options::overwrite_existing);
        };
    };
    // The bytes of line `line` of a file from column `from` on replaced by `field`.
    const auto fileField = [](const char* file, std::size_t line, std::size_t from, const std::string& field) {
        return [=](const RunFolder& f) {
            std::vector<std::string> lines = f.Lines(file);
            std::string bytes = cp932::fromUtf8(lines[line - 1]);   // columns count CP932 bytes
            bytes.replace(from - 1, field.size(), field);
            lines[line - 1] = cp932::toUtf8(bytes);
            f.Write(file, lines);
        };
    };
    const auto grainField = [&](std::size_t line, std::size_t from, const std::string& field) {
        return fileField("Ostrin.Wrk", line, from, field);
    };
    // The fixture's one structure is a weir at 3.0 km.
    const auto structureField = [&](std::size_t from, const std::string& field) {
        return fileField("data716.dat", 1, from, field);
    };

    auto pointsLine = [](int n) {
        std::vector<Point> p{{2, 0, 106, 0.04}};
        for (int j = 1; j < n - 1; ++j)
            p.push_back({0, 2.0 * j, 100, 0.03});
        p.push_back({3, 2.0 * n, 106, 0});
        return SectionLines(0, 0, "SEG1", p);
    };
    auto withFirstSection = [](const RunFolder& f, const std::vector<std::string>& first) {
        std::vector<std::string> sec = first;
        const std::vector<std::string> rest = f.Lines("data713.dat");
        sec.insert(sec.end(), rest.begin() + 6, rest.end());   // the fixture's sections have six lines
        f.Write("data713.dat", sec);
    };
    struct Case {
        const char* name;
        std::function<void(const RunFolder&)> change;
        std::string message;
        bool inLog;
    } cases[] = {
        {"301 points", [&](const RunFolder& f) { withFirstSection(f, pointsLine(301)); },
         " 河道断面座標数 300 を越えています。 距離標=     0.000", true},
        {"no low-water channel start",
         [&](const RunFolder& f) {
             std::vector<std::string> sec = f.Lines("data713.dat");
             sec[4].replace(64, 2, " 0");   // third point of the first section
             f.Write("data713.dat", sec);
         },
         " 断面コード2の指定がない, 距離標=      0.000", true},
        {"hydrograph of kind 1",
         [](const RunFolder& f) { f.Write("Datahy.Dat", HydroLines(3.8, 1, 1, 60, {100, 100})); },
         " 流量ハイドロデータでない, IH= 1", true},
        {"more than 80000 hydrograph steps",
         [](const RunFolder& f) { f.Write("Datahy.Dat", HydroLines(3.8, 2, 1, 60, std::vector<double>(1335, 100.0))); },
         " 流量ハイドロデータ50日を越えています。", true},
        {"fixed step under a minute",
         [](const RunFolder& f) { f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 2, 30, 1, 1)}); },
         " 固定時間ステップが 60 秒未満で計算が進みません SUB:CALCU DTFIX=    30.000", true},
        {"bed sill",
         [](const RunFolder& f) {
             f.Write("data716.dat", {"0" + River() + cp932::padRight("床止め", 20) + F(1.0) + I(5) + F(0.5)});
         },
         " 河川構造物種不明", true},
        {"more grain classes than the table holds",
         [](const RunFolder& f) { f.Write("Ostrin.Wrk", {"21" + F(1.0)}); },
         " 入力データが上限を越えています 粒径階数 > 20 ", true},
        {"blank class count", fixture("Ostrin-no-classes.Wrk", "Ostrin.Wrk"),
         "Ostrin.Wrk 1 行目 1-2 桁: 粒径階数が空白か 0 で平均粒径が 0 になります SUB:RSUIRI", true},
        {"class of no size", grainField(1, 3, "0.0000E+00"),
         "Ostrin.Wrk 1 行目 3-12 桁: 粒径は 0 mm より大きくなければなりません SUB:RSUIRI", true},
        {"class past the reals", grainField(1, 3, "1.0000E+30"),
         "Ostrin.Wrk 1 行目 3-12 桁: 粒径の 3 乗が実数の範囲を越え沈降速度を求められません SUB:RSUIRI", true},
        {"grading of nothing", grainField(2, 31, std::string(30, ' ')),
         "Ostrin.Wrk 2 行目 31-60 桁: 河床材料の粒度構成の合計が 0 で平均粒径が 0 になります SUB:RSUIRI", true},
        {"porosity 1", grainField(3, 31, "     1.000"),
         "Ostrin.Wrk 3 行目 31-40 桁: 空隙率は 0 以上 0.9 以下でなければなりません 河川=本川 距離標=     3.800 SUB:RSUIRI",
         true},
        // 0.999 makes the sample's levels run away ("H=-Infinity").
        {"porosity 0.999", grainField(3, 31, "     0.999"),
         "Ostrin.Wrk 3 行目 31-40 桁: 空隙率は 0 以上 0.9 以下でなければなりません 河川=本川 距離標=     3.800", true},
        {"a hydrograph discharge of -200", fileField("Datahy.Dat", 2, 1, "  -200.000"),
         "Datahy.Dat 2 行目 1-10 桁: 流量ハイドロの流量が負です 距離標=     3.800", true},
        {"a roughness of 1E-30 in the bed", fileField("data713.dat", 5, 87, "     1E-30"),
         "data713.dat 5 行目 87-96 桁: 河道内の粗度係数が 0.00001 未満です 距離標=     0.000", true},
        // A section's distance to its downstream neighbour; the fixture's is 200 m on line 37.
        {"an interval of -1", fileField("data713.dat", 37, 31, F(-1.0)),
         "data713.dat 37 行目 31-40 桁: 区間距離が負で下流断面までの距離になりません 河川=本川 距離標=     1.200 SUB:RDANMEN",
         true},
        {"an interval of -0.001", fileField("data713.dat", 37, 31, F(-0.001)),
         "data713.dat 37 行目 31-40 桁: 区間距離が負で下流断面までの距離になりません 河川=本川 距離標=     1.200", true},
        {"an interval of -200", fileField("data713.dat", 37, 31, F(-200.0)),
         "data713.dat 37 行目 31-40 桁: 区間距離が負で下流断面までの距離になりません 河川=本川 距離標=     1.200", true},
        {"roughness 0 in the bed", fixture("data713-zero-roughness.dat", "data713.dat"),
         "data713.dat 11 行目 119-128 桁: 河道内 (粗度係数が 0 でない最初の点と最後の点の間) の粗度係数が 0", true},
        // The grading of the exchange layer divides by its thickness.
        {"an exchange layer of no thickness", grainField(3, 41, "     0.000"),
         "Ostrin.Wrk 3 行目 41-50 桁: 交換層厚は 0 より大きくなければなりません SUB:RSUIRI", true},
        // The section's sums overflow at the first level, before any check of the profile.
        {"a starting level past the reals", fileField("Tobrin.Wrk", 2, 19, "  1.0E30"),
         " 水位と流量から断面の水理量が有限の値になりません SUB:CALHAR2 河川=本川 距離標=     0.000 水位=.10000E+31 "
         "流量=100.000",
         true},
        // The first hydrograph value; the subsections' friction slopes overflow at the first step.
        {"a discharge past the reals", fileField("Datahy.Dat", 2, 1, "      1E30"),
         " 水位と流量から断面の水理量が有限の値になりません SUB:FUTORU 河川=本川 距離標=     0.000 水位=102.600 "
         "流量=.10000E+31",
         true},
        {"a weir of next to no width", structureField(101, "     1E-30"),
         " 河川構造物による水位上昇が有限の値になりません SUB:STRACT 河川=本川 距離標=     3.000 構造物種=1 流量=100.000",
         true},
        {"a letter in a number", grainField(3, 31, "     0.4x0"),
         "Ostrin.Wrk 3 行目 31-40 桁: \"     0.4x0\" は数値ではありません SUB:RSUIRI", true},
        {"a missing input file", [](const RunFolder& f) { fs::remove(f.dir / "Datahy.Dat"); },
         "Datahy.Dat: ファイルを開けません SUB:DURNEL", true},
        // A weir crest 10 m or more below the section's lowest point leaves its channel no water
        // at the level the run measures the bed at the weir below.
        {"a weir crest 10 m below the section", structureField(61, F(90.0)),
         " 河川構造物の高さまたは幅が断面に合いません SUB:KSETTEI 河川=本川 距離標=     3.000 構造物種=1 堰天端高=90.000 "
         "最深河床高=103.000 下限=93.000",
         true},
        {"a negative weir width", structureField(101, F(-60.0)),
         " 河川構造物の高さまたは幅が断面に合いません SUB:KSETTEI 河川=本川 距離標=     3.000 構造物種=1 堰幅=-60.000",
         true},
        // Read as it stands, a crest of 1E+9 m rounds the bed change at the weir into metres.
        {"a weir crest far above the section", structureField(61, "   1.0E+09"),
         " 河川構造物の高さまたは幅が断面に合いません SUB:KSETTEI 河川=本川 距離標=     3.000 構造物種=1 "
         "堰天端高=1000000000.000 上限=203.000",
         true},
        {"a drop structure's step far above the section", structureField(51, I(4) + F(1.0e7, 10, 0) + F(30.0)),
         " 河川構造物の高さまたは幅が断面に合いません SUB:KSETTEI 河川=本川 距離標=     3.000 構造物種=4 "
         "段差=10000000.000 上限=100.000",
         true},
        {"a negative number of years",
         [](const RunFolder& f) { f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 2, 3600, -1, 1)}); },
         " 計算年数が負で計算するものがありません SUB:RJYOKEN NYEAR=-1", true},
        // A side channel first in the network file hands over a level of 0.
        {"starting level under the bed", fixture("Tobrin-below-bed.Wrk", "Tobrin.Wrk"),
         " 出発水位が最深河床高以下で水位を計算できません SUB:RKADO 河川=本川 距離標=     0.000 出発水位=0.000 "
         "最深河床高=100.000",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFolder f;
        c.change(f);
        int status = -1;
        const std::string console = f.Run(&status);
        EXPECT_EQ(status, eng::kExitStopped);
        EXPECT_TRUE(f.Has("Durnel.err"));
        EXPECT_TRUE(Contains(console, c.message)) << console;
        EXPECT_FALSE(Contains(console, "河床変動計算終了"));
        ASSERT_TRUE(f.Has("Durnel.log"));
        EXPECT_EQ(Contains(f.Text("Durnel.log"), c.message), c.inLog);
        for (int k = 1; k <= 5; ++k)
            EXPECT_FALSE(f.Has("Kasyores0" + std::to_string(k) + ".Dat")) << k;
    }
}

// A fixed step as long as a hydrograph block or longer ends at the block end and takes the
// block at its end's discharge; the run says so once, naming the block and the step, and so it
// does of a step from the block's start that leaves the block no more than its last tenth. The
// fixture's block is a day; the second hydrograph has two, of a day and of two hours and the
// minute that leads from the first block's last value to the second's first. A step that
// reaches twice as far as the block end (the longest the box stores among them) stops the run.
TEST(Run, AFixedStepAsLongAsABlockTakesTheBlockAtItsEnd)
{
    const auto twoBlocks = [](const RunFolder& f) {
        std::vector<std::string> hydro = HydroLines(3.8, 2, 1, 60, std::vector<double>(25, 300.0));
        for (const std::string& l : HydroLines(3.8, 2, 2, 60, {300.0, 250.0, 200.0}))
            hydro.push_back(l);
        f.Write("Datahy.Dat", hydro);
    };
    const std::string said = " 計算時間ステップ 1 つがハイドロブロック全体にわたり、ブロックはその末尾の流量だけで計算されます "
                             "SUB:CALCU ブロック=";
    struct Case {
        const char* dt;
        std::function<void(const RunFolder&)> hydrograph;
        bool ends;
        std::string spanned; // what the run says of the block it takes whole; empty: nothing
    } cases[] = {
        {"86280", nullptr, true, "1 時間ステップ(秒)= 86280.000 計算年=1"}, // two minutes short of the block
        {"86340", nullptr, true, "1 時間ステップ(秒)= 86340.000 計算年=1"},
        {"43260", nullptr, true, ""}, // a step past half a block takes its middle too
        {"86400", nullptr, true, "1 時間ステップ(秒)= 86400.000 計算年=1"},
        {"172800", nullptr, true, "1 時間ステップ(秒)= 86400.000 計算年=1"},
        {"172860", nullptr, false, ""},
        {"2147483647", nullptr, false, ""},
        {"7200", twoBlocks, true, "2 時間ステップ(秒)=  7200.000 計算年=1"},
        {"7260", twoBlocks, true, "2 時間ステップ(秒)=  7260.000 計算年=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        RunFolder f;
        f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 2, 0, 2, 1).replace(11, 10, cp932::padLeft(c.dt, 10))});
        if (c.hydrograph)
            c.hydrograph(f);
        int status = -1;
        const std::string console = f.Run(&status);
        const std::string log = f.Text("Durnel.log");
        if (!c.ends) {
            EXPECT_EQ(status, eng::kExitStopped) << console;
            EXPECT_TRUE(console.ends_with("ISTP>2*IED ERROR SUB : CALCU\n")) << console;
            EXPECT_TRUE(Contains(console, " JJ,ISTP,IED ")) << console;
            EXPECT_FALSE(Contains(log, "ISTP>2*IED")) << log;
            EXPECT_TRUE(f.Has("Durnel.err"));
            continue;
        }
        EXPECT_EQ(status, eng::kExitNormal) << console;
        EXPECT_TRUE(Contains(console, "河床変動計算終了")) << console;
        // Once in a run of two years, however many blocks a step takes whole.
        const std::size_t first = log.find(said);
        if (c.spanned.empty()) {
            EXPECT_EQ(first, std::string::npos) << log;
            continue;
        }
        ASSERT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.substr(first + said.size(), log.find('\n', first) - first - said.size()), c.spanned);
        EXPECT_EQ(log.find(said, first + 1), std::string::npos) << log;
        EXPECT_TRUE(Contains(console, said + c.spanned + "\n")) << console;
    }
}

// The log echoes every fixed step the box stores as written, however long.
TEST(Run, TheLogEchoesALongFixedStepAsItIs)
{
    RunFolder f;
    f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 2, 0, 1, 1).replace(11, 10, cp932::padLeft("16777216", 10))});
    f.Run();
    const std::string log = f.Text("Durnel.log");
    EXPECT_TRUE(Contains(log, "     Time Step 固定 Δt : 16777216.000(sec)\n")) << log;
    EXPECT_FALSE(Contains(log, "*****")) << log;
}

// The Courant condition has no reach to cross on a river of one section.
TEST(Run, OneSectionWithTheCourantStepStopsNamingIt)
{
    RunFolder f;
    Reach{.n = 1}.Write(f);
    f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 1, 0, 1, 1)});
    int status = -1;
    const std::string console = f.Run(&status);
    EXPECT_EQ(status, eng::kExitStopped) << console;
    EXPECT_TRUE(Contains(console, " 計算断面が 1 断面だけで CFL 条件の時間ステップを決められません SUB:CALCU 河川=本川 "
                                  "距離標=     0.000")) << console;
}

// A stop before the time loop leaves no result file: neither an earlier run's nor an empty one
// that a list could take for this run's.
TEST(Run, AStopInTheSetUpLeavesNoResultFile)
{
    const std::function<void(const RunFolder&)> changes[] = {
        [](const RunFolder& f) { fs::remove(f.dir / "Datahy.Dat"); },
        [](const RunFolder& f) { f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 2, 3600, -1, 1)}); },
    };
    for (const auto& change : changes) {
        RunFolder f;
        for (int k = 1; k <= 5; ++k)
            f.Write("Kasyores0" + std::to_string(k) + ".Dat", {"left by an earlier run"});
        change(f);
        int status = -1;
        const std::string console = f.Run(&status);
        EXPECT_EQ(status, eng::kExitStopped);
        EXPECT_TRUE(f.Has("Durnel.err"));
        for (int k = 1; k <= 5; ++k)
            EXPECT_FALSE(f.Has("Kasyores0" + std::to_string(k) + ".Dat")) << console;
    }
}

TEST(Run, AMissingControlFileStopsNamingIt)
{
    RunFolder f;
    fs::remove(f.dir / "DURNEL.INP");
    int status = -1;
    const std::string console = f.Run(&status);
    EXPECT_EQ(status, eng::kExitStopped);
    EXPECT_TRUE(Contains(console, "DURNEL.INP: ファイルを開けません SUB:DURNEL")) << console;
    EXPECT_TRUE(f.Has("Durnel.err"));
}

// Work files cut short by their writer: the run must not start from a level of 0.
TEST(Run, AnIncompleteNetworkWorkFileEndsTheRunKeepingTheMarker)
{
    struct Case {
        const char* fixture;
        const char* message;
    } cases[] = {
        {"Tobrin-truncated.Wrk", "Tobrin.Wrk 2 行目 19-26 桁: 出発水位の前でレコードが終わっています (作業ファイルが不完全です) SUB:RKADO"},
        {"Tobrin-short.Wrk", "Tobrin.Wrk: 1 行目の河川区間数 3 に対しファイルには 1 区間しかありません (作業ファイルが不完全です) SUB:RKADO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        RunFolder f;
        fs::copy_file(enginecase::FixtureDir("riverbed") / "bad-input" / c.fixture, f.dir / "Tobrin.Wrk",
                      fs::copy_options::overwrite_existing);
        int status = -1;
        const std::string console = f.Run(&status);
        EXPECT_EQ(status, eng::kExitStopped);
        EXPECT_TRUE(Contains(console, c.message)) << console;
        EXPECT_TRUE(f.Has("Durnel.err"));
        EXPECT_FALSE(Contains(console, "河床変動計算終了"));
    }
}

// A main river and a tributary after it in the section file, as the case writer lists them:
// the tributary is no upstream continuation of the main river, and its structures and its
// hydrograph station, at distances the main river has too, act on none of the main river's
// sections (a structure of another river first in the file blocks none after it).
TEST(Run, ATributaryIsLeftOutOfTheRunWithItsStructuresAndStations)
{
    RunFolder f;
    for (const char* name : {"data713.dat", "Ostrin.Wrk", "Datahy.Dat"})
        fs::copy_file(enginecase::FixtureDir("riverbed") / "two-rivers" / name, f.dir / name,
                      fs::copy_options::overwrite_existing);
    const std::string weir = f.Lines("data716.dat")[0];
    f.Write("data716.dat", {"1" + River("支川") + cp932::padRight("支川落差工", 20) + F(1.0) + I(4) + F(1.0) + F(30.0),
                            "1" + River("支川") + cp932::padRight("支川堰", 20) + F(1.25) + I(1) + F(-1.0) + F(0) + F(0) +
                                F(0) + F(-5.0),
                            weir});
    {
        SetUpRun run(f);
        durnel::SetUp(*run.m);
        const Model& m = *run.m;
        ASSERT_EQ(m.NSEC, 20);
        EXPECT_FLOAT_EQ(m.XKM(20), 3.8f);
        EXPECT_FLOAT_EQ(m.DX(1), 200.0f);
        EXPECT_EQ(m.RIVNAM(20), "本川");
        // Only the main river's weir, first in the table, so that the profile reaches it.
        ASSERT_EQ(m.NSTR, 1);
        EXPECT_FLOAT_EQ(m.XKSTR(1), 3.0f);
        EXPECT_EQ(m.KSEKI(16), 1);
        EXPECT_EQ(m.KRAKU(6), 0);
        EXPECT_NEAR(m.ZBINI(6), 101.3f, 1e-4);
        // The main river's station alone, at its upstream end.
        ASSERT_EQ(m.NHYD, 1);
        EXPECT_EQ(m.IHYD(1), 20);
        run.CloseLog();
    }
    int status = -1;
    const std::string console = f.Run(&status);
    EXPECT_EQ(status, eng::kExitNormal) << console;
    EXPECT_TRUE(console.ends_with(" 河床変動計算終了\n")) << console;
    const std::string leftOut =
        " 支川の断面・河川構造物・流量ハイドロは計算しません (本川のみ計算) SUB:RDANMEN 本川=本川 河川=支川 断面数=6 "
        "河川構造物数=2 流量ハイドロ数=1\n";
    EXPECT_TRUE(Contains(console, leftOut)) << console;
    EXPECT_TRUE(Contains(f.Text("Durnel.log"), leftOut));
    const std::vector<Block> blocks = Blocks(f, "Kasyores01.Dat");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].num, " Num=          20");
    // The initial bed at 1.0 km is the section's own, not raised by the tributary's drop.
    EXPECT_EQ(f.Lines("Kasyores01.Dat")[3 + 5].substr(0, 24), "SEG1     1.000   101.300");
}

// A weir that lifts the flow more than a hundred metres over its section's highest point, the
// bound at which the flow engine stops too, stops the run at the weir: the fixture's weir at
// 3.0 km (crest 104.5, width 60) on a section 109 m high, made 2 cm wide, or set 0.5 m wide
// with its crest at 199 m. The level named is the crest plus the critical depth of the
// fixture's 100 m3/s over the weir's effective width, 0.35 of its width (the engine's cube
// root, a power of 0.33333, is 1 cm more at 218 m).
TEST(Run, AWeirThatLiftsTheFlowPastTheBoundStops)
{
    const std::string said =
        " 計算水位が断面の最高点を越えすぎています SUB:STRACT 河川=本川 距離標=     3.000 構造物種=1 水位=";
    const auto critical = [](double B) { return std::cbrt(std::pow(100.0 / (0.35 * B), 2) / 19.6); };
    struct Case {
        double crest, width;
    } cases[] = {{104.5, 0.02}, {199.0, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string weir = F(c.crest) + F(0) + F(0) + F(0) + F(c.width);
        RunFolder f;
        std::string line = cp932::fromUtf8(f.Lines("data716.dat")[0]);
        line.replace(60, weir.size(), weir);
        f.Write("data716.dat", {cp932::toUtf8(line)});
        int status = -1;
        const std::string console = f.Run(&status);
        EXPECT_EQ(status, eng::kExitStopped) << console;
        const std::size_t at = console.find(said);
        ASSERT_NE(at, std::string::npos) << console;
        EXPECT_NEAR(std::stod(console.substr(at + said.size())), c.crest + critical(c.width), 0.02) << console;
        EXPECT_TRUE(Contains(console, " 上限=209.000\n")) << console;
        EXPECT_TRUE(Contains(f.Text("Durnel.log"), said));
        EXPECT_TRUE(f.Has("Durnel.err"));
        EXPECT_FALSE(f.Has("Kasyores01.Dat"));
    }
}
