// The network routines on river tables built by hand (whole runs are in network_cases_test).
#include "engines/network/network.h"

#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace network {
namespace {

// Gives a name the form it has after RED721: CP932 bytes, filled with blanks to kNameBytes. The
// routines compare names exactly, so an unpadded one would match nothing.
std::string pad(const std::string& name)
{
    return cp932::fromUtf8(eng::fmtA(name, kNameBytes));
}

struct Row {
    float from, to, q, level;
};

// An end left out becomes a blank name, which means no connection. RowCount is taken from the
// rows, as RNKSET needs the two to agree.
TributaryCondition river(const std::string& name, const std::vector<Row>& rows, const std::string& down = "",
                         float downKm = 0, const std::string& up = "", float upKm = 0)
{
    TributaryCondition c;
    c.Name = pad(name);
    c.DownstreamRiver = pad(down);
    c.DownstreamKm = downKm;
    c.UpstreamRiver = pad(up);
    c.UpstreamKm = upKm;
    for (const Row& r : rows)
        c.Rows.push_back({r.from, r.to, r.q, r.level});
    c.RowCount = static_cast<int>(c.Rows.size());
    return c;
}

// A model filled by hand that collects its report lines. The report function holds a pointer to
// this object, so a copy would go on writing into the lines of the original.
struct Model {
    NetworkModel m;
    std::vector<std::string> lines;

    explicit Model(std::vector<TributaryCondition> rivers)
    {
        m.Conditions = std::move(rivers);
        m.ConditionCount = static_cast<int>(m.Conditions.size());
        m.report = [this](const eng::Formatted& l) { lines.push_back(l.text()); };
    }
    std::vector<int> ranks() const
    {
        std::vector<int> r;
        for (const RiverSection& s : m.Sections)
            r.push_back(s.Rank);
        return r;
    }
    // One is added to the zero-based positions, so the numbers match a count through the rivers
    // and their rows.
    std::vector<int> order() const // 1-based section numbers
    {
        std::vector<int> o;
        for (int p : m.ComputationOrder)
            o.push_back(p + 1);
        return o;
    }
};

// Three stretches of 1 km, with a level only at the mouth. As first river they take ranks 1 to 3,
// and junctions can lie at km 0, 1 or 2.
const std::vector<Row> kTrunkRows{{0, 1, 100, 5}, {1, 2, 100, 0}, {2, 3, 100, 0}};

// Row order: the last failing row decides, and one-row rivers are never reported.
TEST(CheckRowOrder, BlockOfTheLastFailure)
{
    struct Case {
        std::vector<Row> rows;
        std::string heading; // empty: passes
    };
    // In the third case 2.5 lies below 3, but the row starts where the one before ends, so only
    // the order fails. The fifth case adds a row starting at 2 instead of 2.5, and this last
    // failure changes the heading. The single row {3, 1} has nothing to be compared with.
    const std::vector<Case> cases{
        {{{0, 1, 1, 5}, {1, 2, 1, 0}, {2, 3, 1, 0}}, ""},
        {{{0, 1, 1, 5}, {2, 3, 1, 0}}, " 区間設定が連続でない"},
        {{{0, 1, 1, 5}, {1, 3, 1, 0}, {3, 2.5f, 1, 0}}, " 区間設定が昇順でない "},
        {{{0, 1, 1, 5}, {0, 2, 1, 0}}, " 区間設定が連続でない"},
        {{{0, 1, 1, 5}, {1, 3, 1, 0}, {3, 2.5f, 1, 0}, {2, 4, 1, 0}}, " 区間設定が連続でない"},
        {{{3, 1, 1, 5}}, ""},
    };
    for (const Case& c : cases) {
        Model t({river("M", c.rows)});
        const int flag = CHK721(t.m);
        if (c.heading.empty()) {
            EXPECT_EQ(flag, 0);
            EXPECT_TRUE(t.lines.empty());
            continue;
        }
        EXPECT_EQ(flag, 1) << c.heading;
        // A blank line, the heading and the river name, then all rows of the river.
        ASSERT_EQ(t.lines.size(), 3 + c.rows.size());
        EXPECT_EQ(t.lines[0], " ");
        EXPECT_EQ(t.lines[1], c.heading);
        EXPECT_EQ(t.lines[2], " 対象河川 : M                  ");
        EXPECT_EQ(t.lines[3], "      0.000     1.000     1.000     5.000");
    }
}

TEST(CheckRivers, DischargeLevelAndJunctionBlocks)
{
    struct Case {
        const char* name;
        std::vector<TributaryCondition> rivers;
        std::vector<std::string> lines;
    };
    // A junction must fall on a row start: on the trunk km 0 passes, km 3 fails although the last
    // row ends there, and 1.5 lies inside a row. The km values listed in such a block are the row
    // starts of the connected river, not of the river named as target.
    const std::vector<Case> cases{
        {"zero discharge",
         {river("M", {{0, 1, 0, 5}})},
         {" ", " 流量が不定", " 対象河川 : M                  ", "      0.000     1.000     0.000     5.000"}},
        {"negative discharge",
         {river("M", {{0, 1, 10, 5}, {1, 2, -1, 0}})},
         {" ", " 流量が不定", " 対象河川 : M                  ", "      0.000     1.000    10.000     5.000",
          "      1.000     2.000    -1.000     0.000"}},
        // The mouth starts from its level: 0.000 is sea level.
        {"main river at sea level", {river("M", {{0, 1, 10, 0}})}, {}},
        {"tributary without a level", {river("M", kTrunkRows), river("T", {{0, 1, 10, 0}}, "M", 1)}, {}},
        {"tributary at the trunk's first start", {river("M", kTrunkRows), river("T", {{0, 1, 10, 0}}, "M", 0)}, {}},
        {"tributary at the trunk's last end",
         {river("M", kTrunkRows), river("T", {{0, 1, 10, 0}}, "M", 3)},
         {" ", " 下流位置が接続河川で区間分割されていない", " 対象河川 : T                  ",
          " 接続河川 : M                       3.000", "      0.000", "      1.000", "      2.000"}},
        {"branch leaving between row starts",
         {river("M", kTrunkRows), river("B", {{0, 1, 10, 4}}, "", 0, "M", 1.5f)},
         {" ", " 上流位置が接続河川で区間分割されていない", " 対象河川 : B                  ",
          " 接続河川 : M                       1.500", "      0.000", "      1.000", "      2.000"}},
        {"junction with a river not in the file",
         {river("M", kTrunkRows), river("T", {{0, 1, 10, 0}}, "X川", 1)},
         {" ", "  接続する河川がない、D/Bから設定して下さい ", " 対象河川 : T                  ",
          " 接続河川 : X川                "}},
    };
    for (const Case& c : cases) {
        Model t(c.rivers);
        EXPECT_EQ(CHK721(t.m), c.lines.empty() ? 0 : 1) << c.name;
        // Comparing the whole list also proves that no other check wrote a block for the same
        // input.
        EXPECT_EQ(t.lines, c.lines) << c.name;
    }
}

TEST(CheckRivers, BlocksAreGroupedByCheckNotByRiver)
{
    // Both rivers fail on their discharge alone: the level of 0 adds no block, and the blocks
    // follow the order of the rivers.
    Model t({river("M", {{0, 1, 0, 0}}), river("N", {{0, 1, -2, 0}})});
    EXPECT_EQ(CHK721(t.m), 1);
    const std::string m = eng::fmtA("M", kNameBytes);
    const std::string n = eng::fmtA("N", kNameBytes);
    EXPECT_EQ(t.lines, (std::vector<std::string>{
                           " ", " 流量が不定", " 対象河川 : " + m, "      0.000     1.000     0.000     0.000",
                           " ", " 流量が不定", " 対象河川 : " + n, "      0.000     1.000    -2.000     0.000"}));
}

TEST(Netset, WorkedExampleRanksLinksAndJunctionMirror)
{
    // T joins M at km 1, so its own side is the tributary width 20 and angle 45, while M's section
    // starting at km 1 has to show 30 and 10 as its own.
    TributaryCondition t = river("T", {{0, 1, 30, 0}, {1, 2, 30, 0}}, "M", 1);
    t.WidthMainBefore = 30;
    t.WidthTributaryBefore = 20;
    t.WidthMainAfter = 35;
    t.AngleMain = 10;
    t.AngleTributary = 45;
    // Sections 1 to 3 are M, 4 and 5 are T, 6 and 7 are B.
    Model w({river("M", kTrunkRows), t, river("B", {{0, 1, 20, 4}, {1, 2, 20, 0}}, "", 0, "M", 2)});
    ASSERT_EQ(NETSET(w.m), 0);
    EXPECT_TRUE(w.lines.empty());
    // M has 1 to 3. B leaves at km 2, the end of M's second stretch, so its two rows end at rank
    // 2. T goes on from the trunk's top rank 3 with 4 and 5.
    EXPECT_EQ(w.ranks(), (std::vector<int>{1, 2, 3, 4, 5, 1, 2}));
    // Equal ranks stand together: sections 1 and 6 with rank 1, then 2 and 7 with rank 2.
    EXPECT_EQ(w.order(), (std::vector<int>{1, 6, 2, 7, 3, 4, 5}));
    EXPECT_EQ(w.m.TopRank, 5);
    const RiverSection& m2 = w.m.Sections[1];
    EXPECT_EQ(std::vector<float>({m2.OwnWidthBefore, m2.OtherWidthBefore, m2.WidthAfter, m2.OwnAngle, m2.OtherAngle}),
              std::vector<float>({30, 20, 35, 10, 45}));
    // B's top section, the one that touches the leaving point on M.
    const RiverSection& b2 = w.m.Sections[6];
    EXPECT_EQ(b2.UpstreamLinked, 1);
    EXPECT_EQ(b2.UpstreamRiver, pad("M"));
    EXPECT_EQ(b2.UpstreamKm, 2);
    // T's lowest section holds the link to the junction.
    EXPECT_EQ(w.m.Sections[3].DownstreamRiver, pad("M"));
    EXPECT_EQ(w.m.Sections[3].DownstreamKm, 1);
}

TEST(Netset, RankingCases)
{
    // ranks is in table order, river by river; order lists section numbers counted from 1.
    struct Case {
        const char* name;
        std::vector<TributaryCondition> rivers;
        std::vector<int> ranks;
        std::vector<int> order;
    };
    // In the third case U finds T unranked in the first pass and waits while T gets 4 and 5; the
    // second pass gives U rank 6, although U stands before T in the table.
    const std::vector<Case> cases{
        // Both connections blank: a side channel by rule, never ranked, sorted first.
        {"unconnected river", {river("M", kTrunkRows), river("S", {{0, 1, 5, 1}})}, {1, 2, 3, -888}, {4, 1, 2, 3}},
        // A branch longer than the trunk stretch below its leaving point ranks at 0 and below.
        {"long branch",
         {river("M", kTrunkRows), river("B", {{0, 1, 5, 4}, {1, 2, 5, 0}, {2, 3, 5, 0}}, "", 0, "M", 1)},
         {1, 2, 3, -1, 0, 1},
         {4, 5, 1, 6, 2, 3}},
        // A tributary of a tributary listed before its parent is ranked in the next pass.
        {"tributary of a later tributary",
         {river("M", kTrunkRows), river("U", {{0, 1, 5, 0}}, "T", 1), river("T", {{0, 1, 9, 0}, {1, 2, 9, 0}}, "M", 1)},
         {1, 2, 3, 6, 4, 5},
         {1, 2, 3, 5, 6, 4}},
        // A side channel leaves M at km 2 and rejoins it at km 1: level with the stretch below.
        {"side channel",
         {river("M", kTrunkRows), river("S", {{1, 2, 5, 0}}, "M", 1, "M", 2)},
         {1, 2, 3, 2},
         {1, 2, 4, 3}},
    };
    for (const Case& c : cases) {
        Model t(c.rivers);
        EXPECT_EQ(NETSET(t.m), 0) << c.name;
        // A lookup that finds a section without a rank is not a warning; only a missing section
        // is.
        EXPECT_TRUE(t.lines.empty()) << c.name;
        EXPECT_EQ(t.ranks(), c.ranks) << c.name;
        EXPECT_EQ(t.order(), c.order) << c.name;
    }
}

TEST(Netset, SideChannelLinksBothEnds)
{
    // S has a single row, so the same section is the lowest and the topmost and receives both
    // links.
    Model t({river("M", kTrunkRows), river("S", {{1, 2, 5, 0}}, "M", 1, "M", 2)});
    ASSERT_EQ(NETSET(t.m), 0);
    const RiverSection& s = t.m.Sections[3];
    EXPECT_EQ(s.DownstreamRiver, pad("M"));
    EXPECT_EQ(s.DownstreamKm, 1);
    EXPECT_EQ(s.UpstreamRiver, pad("M"));
    EXPECT_EQ(s.UpstreamKm, 2);
    EXPECT_EQ(s.UpstreamLinked, 1);
}

TEST(Netset, StretchWithoutLevelContinuesFromTheOneBelow)
{
    // The second row has level 0, so it links to its own river at km 1, where the row below ends.
    Model without({river("M", {{0, 1, 5, 10}, {1, 2, 5, 0}})});
    ASSERT_EQ(NETSET(without.m), 0);
    EXPECT_EQ(without.m.Sections[1].DownstreamRiver, pad("M"));
    EXPECT_EQ(without.m.Sections[1].DownstreamKm, 1);
    // With a level of its own, 9, the second row gets no link, and the km stays at its initial 0.
    Model with({river("M", {{0, 1, 5, 10}, {1, 2, 5, 9}})});
    ASSERT_EQ(NETSET(with.m), 0);
    EXPECT_TRUE(isBlankName(with.m.Sections[1].DownstreamRiver));
    EXPECT_EQ(with.m.Sections[1].DownstreamKm, 0);
}

TEST(Netset, WarningsLeaveTheRunGoing)
{
    // A tributary without rows has no section to look up.
    Model empty({river("M", kTrunkRows), river("T川", {}, "M", 1)});
    EXPECT_EQ(NETSET(empty.m), 0);
    // The name fills ten columns, of which T川 takes three, and the km fills eight. The km is 0
    // because there is no first row to take it from. One pass leaves nothing unranked, so the
    // warning comes once.
    EXPECT_EQ(empty.lines, (std::vector<std::string>{"  WARNING SUB. RNKGET", " T川" + std::string(7, ' ') + "   0.000"}));
    // A side channel whose rejoin point starts no row of the river keeps -888.
    Model side({river("M", kTrunkRows), river("S", {{1, 2, 5, 0}}, "M", 0.5f, "M", 2)});
    EXPECT_EQ(NETSET(side.m), 0);
    // Leaving at km 2 is found, but no row of M starts at 0.5.
    EXPECT_EQ(side.lines, (std::vector<std::string>{"  WARNING  SUB. NETSET "}));
    EXPECT_EQ(side.m.Sections[3].Rank, kSideChannel);
}

// Inputs that pass the checks but that no ranking pass can reach end the repetition and fail.
TEST(Netset, UnreachableRiversFailInsteadOfLoopingForever)
{
    struct Case {
        const char* name;
        std::vector<TributaryCondition> rivers;
        std::vector<std::string> named;
    };
    // B leaves T, and only branches off the trunk are ranked. No trunk row ends at km 0, so a
    // branch leaving there finds no base. A and C each wait for the other to be ranked.
    const std::vector<Case> cases{
        {"branch of a tributary",
         {river("M", kTrunkRows), river("T", {{0, 1, 9, 0}, {1, 2, 9, 0}}, "M", 1),
          river("B", {{0, 1, 5, 4}}, "", 0, "T", 1)},
         {"B"}},
        {"branch leaving at the trunk's first start", {river("M", kTrunkRows), river("B", {{0, 1, 5, 4}}, "", 0, "M", 0)},
         {"B"}},
        {"rivers joining each other",
         {river("M", kTrunkRows), river("A", {{0, 1, 5, 0}}, "C", 0), river("C", {{0, 1, 5, 0}}, "A", 0)},
         {"A", "C"}},
    };
    for (const Case& c : cases) {
        Model t(c.rivers);
        // Every junction here falls on a row start of a known river, so CHK721 lets these tables
        // through and the failure belongs to NETSET.
        EXPECT_EQ(CHK721(t.m), 0) << c.name;
        EXPECT_EQ(NETSET(t.m), 1) << c.name;
        std::vector<std::string> expected{" ", " 計算順序を決められない河川がある"};
        for (const std::string& n : c.named)
            expected.push_back(" 対象河川 : " + eng::fmtA(n, kNameBytes));
        EXPECT_EQ(t.lines, expected) << c.name;
    }
}

TEST(Netset, HundredSectionsFitTheTableAndOneMoreDoesNot)
{
    // Fifty rows is the most RED721 accepts for one river, so two such rivers fill the table
    // exactly.
    std::vector<Row> fifty;
    for (int j = 0; j < 50; ++j)
        fifty.push_back({float(j), float(j + 1), 5, j == 0 ? 3.0f : 0.0f});
    Model full({river("M", fifty), river("T", fifty, "M", 0)});
    EXPECT_EQ(NETSET(full.m), 0);
    EXPECT_EQ(full.m.RiverSectionCount, 100);
    EXPECT_TRUE(full.lines.empty());

    // The single row of U would be section 101.
    Model over({river("M", fifty), river("T", fifty, "M", 0), river("U", {{0, 1, 1, 0}}, "M", 0)});
    EXPECT_EQ(NETSET(over.m), 1);
    // The refused section is not counted.
    EXPECT_EQ(over.m.RiverSectionCount, 100);
    EXPECT_EQ(over.lines, (std::vector<std::string>{" 河川区間総が制限数100を越えています。"}));
}

TEST(WorkFile, RecordColumns)
{
    RiverSection s;
    s.Rank = kSideChannel;
    s.Discharge = 1234.5f;
    s.StartLevel = 12.3456f;
    s.River = pad("本川");
    s.FromKm = 1;
    s.ToKm = 2;
    s.BendSwitch = 1;
    // The offsets below count CP932 bytes, in which 本川 takes 4; in UTF-8 it takes 6 and would
    // shift everything after the name.
    const std::string rec = cp932::fromUtf8(sectionRecord(s).text());
    ASSERT_EQ(rec.size(), 158u);
    EXPECT_EQ(rec.substr(0, 5), " -888");
    EXPECT_EQ(rec.substr(10, 8), "  1234.5");
    // 12.3456 is rounded to three decimals, not cut off.
    EXPECT_EQ(rec.substr(18, 8), "  12.346");
    EXPECT_EQ(rec.substr(26, 19), pad("本川"));
    // A connection that was never set still fills its 19 columns with blanks, so the fields after
    // it keep their place.
    EXPECT_EQ(rec.substr(61, 19), std::string(19, ' '));
    EXPECT_EQ(rec.substr(80, 8), "   0.000");
    // The five junction values, seven columns each.
    EXPECT_EQ(rec.substr(115, 35), "    0.0    0.0    0.0    0.0    0.0");
    // The four switches, two columns each, with the bend switch last.
    EXPECT_EQ(rec.substr(150), " 0 0 0 1");
}

TEST(WorkFile, NoRiverGivesTheCountLineAlone)
{
    // Without rivers there is no trunk, so NETSET has to skip the ranking steps, which start from
    // the first river.
    Model none({});
    EXPECT_EQ(NETSET(none.m), 0);
    const std::vector<eng::Formatted> lines = NETOUT(none.m);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "    0");
}

class ReadConditions : public ::testing::Test {
protected:
    // Reads the lines as data721.dat; returns the input flag.
    int read(const std::vector<std::string>& lines)
    {
        // Binary mode keeps the written line ends as they are on any platform.
        std::ofstream out(path, std::ios::binary);
        for (const std::string& l : lines)
            out << cp932::fromUtf8(l) << "\r\n";
        // Closing flushes the stream; the file is read back on the next line.
        out.close();
        eng::FixedFile in = eng::FixedFile::read(path);
        // Lines add up over several calls, so a test that reads twice clears them in between.
        t.m.report = [this](const eng::Formatted& l) { t.lines.push_back(l.text()); };
        return RED721(t.m, in);
    }
    // Declared before path, which is built from it: members are initialised in the order of their
    // declaration.
    testsupport::ScratchDir scratch{"data721"};
    std::string path = (scratch / "data721.dat").string();
    Model t{{}};
};

// The name takes columns 1 to 19 and the km columns 20 to 29.
std::string blankConnection()
{
    return std::string(19, ' ') + "     0.000";
}

TEST_F(ReadConditions, EchoTidiesNamesAndReadsImpliedDecimals)
{
    using eng::fmtA;
    // The header stops after column 63, so the last two widths are missing; they read as 0 and are
    // echoed as 0.0. A written point overrides the implied decimals: 45.000 stays 45, while 45
    // without a point becomes 4.5.
    ASSERT_EQ(read({fmtA("本川", 19) + "    45.000" + "        45" + "0101" + "         1" + "       300",
                    fmtA(" 支川", 19) + "     1.000", fmtA("  派川", 19) + "      2500",
                    "      1000     2.000    10.000     5.000"}),
              0);
    ASSERT_EQ(t.m.ConditionCount, 1);
    const TributaryCondition& c = t.m.Conditions[0];
    EXPECT_EQ(c.DownstreamRiver, pad("支川")); // one leading blank goes
    EXPECT_EQ(c.UpstreamRiver, pad(" 派川"));  // of two, the second stays
    EXPECT_EQ(c.AngleTributary, 4.5f);         // one implied decimal in the header
    EXPECT_EQ(c.WidthMainBefore, 30.0f);
    EXPECT_EQ(c.UpstreamKm, 2.5f); // three elsewhere
    EXPECT_EQ(c.Rows[0].FromKm, 1.0f);
    EXPECT_EQ(c.PierSwitch, 1);
    EXPECT_EQ(t.lines, (std::vector<std::string>{
                           "  KASEN  1",
                           fmtA("本川", 19) + "      45.0       4.50101         1      30.0       0.0       0.0",
                           fmtA("支川", 19) + "     1.000", fmtA(" 派川", 19) + "     2.500",
                           "     1.000     2.000    10.000     5.000"})); // the row as laid out in the input, 40 columns
}

TEST_F(ReadConditions, TwentyRiversOfFiftyRowsPassAndOneMoreOfEitherStops)
{
    // Builds a header with only a name and, from column 44, the row count, then two blank
    // connections and the rows.
    auto block = [](int rows) {
        std::vector<std::string> b{"R" + std::string(18, ' ') + std::string(24, ' ') + eng::fmtI(rows, 10).text(),
                                   blankConnection(), blankConnection()};
        for (int j = 0; j < rows; ++j)
            b.push_back(eng::fmtF(j, 10, 3).text() + eng::fmtF(j + 1, 10, 3).text() + "     1.000     1.000");
        return b;
    };
    std::vector<std::string> twenty;
    // One river has the full 50 rows and the other 19 have one each, so both limits are reached in
    // a single file.
    for (int i = 0; i < 20; ++i)
        for (const std::string& l : block(i == 0 ? 50 : 1))
            twenty.push_back(l);
    EXPECT_EQ(read(twenty), 0);
    EXPECT_EQ(t.m.ConditionCount, 20);
    EXPECT_EQ(t.m.Conditions[0].Rows.size(), 50u);

    t.lines.clear();
    std::vector<std::string> more = twenty;
    // The header line is enough, because the river limit is tested before the connection lines are
    // read.
    more.push_back(block(1)[0]);
    EXPECT_EQ(read(more), 1);
    // The 20 rivers already read are dropped as well.
    EXPECT_EQ(t.m.ConditionCount, 0);
    EXPECT_EQ(t.lines.back(), " 河川数が制限数20を越えています。");

    t.lines.clear();
    EXPECT_EQ(read(block(51)), 1);
    EXPECT_EQ(t.m.ConditionCount, 0);
    EXPECT_EQ(t.lines.size(), 5u); // the block head, then the limit line instead of rows
    EXPECT_EQ(t.lines.back(), " 河川区間が制限数50を越えています。");
}

TEST_F(ReadConditions, NegativeRowCountNamesItsLine)
{
    try {
        // The two connection lines are needed: RED721 reads them before it judges the row count,
        // and without them the file would end inside the block and raise a different error.
        read({"R" + std::string(42, ' ') + eng::fmtI(-1, 10).text(), blankConnection(), blankConnection()});
        FAIL() << "no error";
    } catch (const eng::InputError& e) {
        EXPECT_NE(std::string(e.what()).find("1 行目 44-53 桁"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace network
