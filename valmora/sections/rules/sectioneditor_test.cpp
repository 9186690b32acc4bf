// The section editor's rules on a read reach: the load into the scratch copy, the panel
// check, stepping, saving and deleting in one transaction.
#include "valmora/sections/rules/sectioneditor.h"
#include "valmora/sections/rules/sectionroughness.h"
#include "valmora/sections/rules/sectionviewer.h"

#include "valmora/cases/testing/casestest.h"
#include "shared/store/dbaccess.h"
#include "shared/common/numbers.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/jet/testing/commitfault.h"
#include "platform/jet/testing/heldelsewhere.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/testing/crashfiles.h"
#include "platform/testing/otherprogram.h"
#include "platform/testing/scratch.h"
#include "platform/files/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <set>

using namespace sections;
using casetest::CaseTest;

namespace {

const std::string kRiver = "試験川";

class SectionEditorTest : public CaseTest {
protected:
    SectionsState sections;
    std::unique_ptr<SectionEditor> present, planned;

    void SetUp() override
    {
        CaseTest::SetUp();
        readReach(2010, SectionKind::Present);
        SectionDatabases dbs{[this]() -> jet::Workspace& { return workspace; }, [this]() -> jet::Database& { return *work; },
                             [this]() -> jet::Database& { return *result; }};
        present = std::make_unique<SectionEditor>(SectionKind::Present, sections, state, dbs);
        planned = std::make_unique<SectionEditor>(SectionKind::Planned, sections, state, dbs);
    }

    // A section of the test river in the work database: a 40 m wide trough 4 m deep.
    void addSection(int id, float km, float span, bool isPlanned = false)
    {
        const int flag = isPlanned ? 2 : 3;
        work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ) "
                      "VALUES (?, ?, ?, ?, ?, 2010, ?)",
                      {id, kRiver, kRiver, km, span, flag});
        work->execute(std::string("INSERT INTO ") + (isPlanned ? "計画河道断面テーブル" : "現況河道断面テーブル") +
                          " (レコード情報, 計画高水位, 座標数) VALUES (?, 3.5, 4)",
                      {id});
        const float rows[][3] = {{1, 0, 4}, {2, 10, 0}, {3, 30, 0}, {4, 40, 4}};
        int order = 0;
        for (const auto& r : rows)
            work->execute(std::string("INSERT INTO ") + (isPlanned ? "計画横断面図座標テーブル" : "現況横断面図座標テーブル") +
                              " (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) VALUES (?, ?, ?, ?, ?, 0.03)",
                          {id, ++order, int(r[0]), r[1], r[2]});
    }
    long count(jet::Database& db, const std::string& sql, const std::vector<jet::Value>& params = {})
    {
        return long(db.scalar(sql, params).toLong());
    }
    // Every row of a table but the section's, as text.
    std::string othersOf(const std::string& table, std::int32_t id)
    {
        std::string out;
        for (auto rs = work->openRecordset("SELECT * FROM " + jet::quoteName(table) + " WHERE レコード情報 <> ? ORDER BY rowid",
                                           jet::RecordsetType::Snapshot, {id});
             !rs.isEOF(); rs.MoveNext())
            out += mdlDb::FieldValues(rs) + "\n";
        return out;
    }
    std::int32_t idAt(const std::string& river, float km, int flag = 3)
    {
        return std::int32_t(work->scalar("SELECT レコード情報 FROM 河川マスターテーブル WHERE 支流名 = ? AND 距離標 = ? AND "
                                         "情報管理フラグ = ?",
                                         {river, km, flag})
                                .toLong());
    }
};

} // namespace

TEST_F(SectionEditorTest, LoadFillsTheScratchCopyThePanelAndTheState)
{
    msg::ScriptedMessages boxes;
    present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
    const std::int32_t id = idAt(fixture::kMainRiver, 5.0f);
    const OpenSection& s = present->Section();
    ASSERT_EQ(s.recordId, id);
    EXPECT_TRUE(boxes.shown().empty());
    // The scratch holds every present master row and only this section's points.
    EXPECT_EQ(count(*result, "SELECT COUNT(*) FROM 河川マスターテーブル"),
              count(*work, "SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 3"));
    EXPECT_EQ(count(*result, "SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ <> 3"), 0);
    EXPECT_EQ(count(*result, "SELECT COUNT(*) FROM 現況横断面図座標テーブル"), 8);
    EXPECT_EQ(count(*result, "SELECT COUNT(*) FROM 現況横断面図座標テーブル WHERE レコード情報 <> ?", {id}), 0);

    // Panel and state against the stored section (2010 survey: bed 0.2 m below 2004's).
    const float bed = fixture::mainBed(5.0f) - 0.2f;
    EXPECT_EQ(present->panel.river, fixture::kMainRiver);
    EXPECT_EQ(present->panel.distance, "5");
    EXPECT_EQ(present->panel.interval, "1000");
    EXPECT_EQ(bed, 9.8f);
    EXPECT_EQ(present->panel.attributes[4], "9.8");
    EXPECT_EQ(present->panel.attributes[16], "2010");
    EXPECT_EQ(present->panel.attributes[19], "0"); // the fixture's piles lie 0.1 apart
    EXPECT_EQ(present->panel.structure[0], "土");
    EXPECT_DOUBLE_EQ(s.waterLine, work->scalar("SELECT 計画高水位 FROM 現況河道断面テーブル WHERE レコード情報 = ?", {id}).toDouble());
    ASSERT_EQ(s.points.size(), 8u);
    EXPECT_EQ(s.lowWaterStart, 2);
    EXPECT_EQ(s.lowWaterEnd, 5);
    EXPECT_FALSE(present->Changed());
    EXPECT_DOUBLE_EQ(s.transform.sy, 10 * s.transform.sx);

    // A pile a fraction of a metre left of the origin stands at 0, not "-0".
    work->execute("UPDATE 現況河道断面テーブル SET [左岸杭座標(X)] = -0.3, [右岸杭座標(X)] = -2.6 WHERE レコード情報 = ?", {id});
    present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
    EXPECT_EQ(present->panel.attributes[17], "0");
    EXPECT_EQ(present->panel.attributes[18], "-3");
}

// A bed slope shows its digits (1/800 never reads 0.001), and an untouched slope is not
// written back rounded when another field is saved.
TEST_F(SectionEditorTest, ASlopeShowsWhatIsStored)
{
    msg::ScriptedMessages boxes;
    const std::int32_t id = idAt(fixture::kMainRiver, 5.0f);
    const std::pair<double, const char*> cases[] = {
        {0.00125, "0.00125"}, {1.0 / 1200, "0.00083333335"}, {0.001, "0.001"}, {0.0125, "0.0125"}, {1.5, "1.5"}, {0, "0"},
        {-0.002, "-0.002"},
    };
    for (const auto& [slope, shown] : cases) {
        work->execute("UPDATE 現況河道断面テーブル SET 現況河床勾配 = ? WHERE レコード情報 = ?", {slope, id});
        present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
        EXPECT_EQ(present->panel.attributes[5], shown) << slope;
    }
    work->execute("UPDATE 現況河道断面テーブル SET 現況河床勾配 = ? WHERE レコード情報 = ?", {1.0 / 1200, id});
    present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
    present->panel.attributes[4] = "7.5";
    present->PanelEdited();
    ASSERT_EQ(present->Save(), SaveResult::Saved);
    EXPECT_FLOAT_EQ(work->scalar("SELECT 現況河床勾配 FROM 現況河道断面テーブル WHERE レコード情報 = ?", {id}).toSingle(),
                    float(1.0 / 1200));
}

// A level box takes the level's range once edited; a stored level outside it, left alone,
// saves with another box and stays as stored.
TEST_F(SectionEditorTest, AStoredOddLevelLeftAloneNeverBlocksASave)
{
    msg::ScriptedMessages boxes;
    const std::int32_t id = idAt(fixture::kMainRiver, 5.0f);
    work->execute("UPDATE 現況河道断面テーブル SET 計画高水位 = 20000 WHERE レコード情報 = ?", {id});
    present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
    present->panel.attributes[4] = "7.5";
    present->PanelEdited();
    ASSERT_EQ(present->Save(), SaveResult::Saved) << boxes.last().prompt;
    EXPECT_EQ(work->scalar("SELECT 計画高水位 FROM 現況河道断面テーブル WHERE レコード情報 = ?", {id}).toSingle(), 20000.0f);
    present->panel.attributes[20] = "10001";
    present->PanelEdited();
    EXPECT_EQ(present->Save(), SaveResult::CheckFailed);
    EXPECT_EQ(boxes.last().prompt, "計画高水位 数値有効範囲エラー\r\n\r\n入力できる範囲：" + quantities::RangeText(quantities::Level));
    EXPECT_EQ(boxes.last().refused, "計画高水位");
}

// Every real field shows the shortest text that reads back as its stored single, whatever
// its digits; 保存 writes only the box the user changed, and a number typed again in another
// spelling ("1.50" for 1.5) is no change.
TEST_F(SectionEditorTest, ThePanelShowsEveryStoredDigitAndASaveRewritesOnlyTheChangedBox)
{
    msg::ScriptedMessages boxes;
    for (const SectionKind kind : {SectionKind::Present, SectionKind::Planned}) {
        const bool isPlanned = kind == SectionKind::Planned;
        SCOPED_TRACE(isPlanned ? "planned" : "present");
        const std::int32_t id = isPlanned ? 9101 : 9001;
        const std::string table = isPlanned ? "計画河道断面テーブル" : "現況河道断面テーブル";
        SectionEditor& editor = isPlanned ? *planned : *present;
        addSection(id, 1.0f, 987.65432f, isPlanned);
        std::string sets;
        std::vector<jet::Value> values;
        double value = 0.0004;
        for (const PanelField& f : PanelFields(kind))
            if (f.format == FieldFormat::Real) {
                sets += (sets.empty() ? "" : ", ") + jet::quoteName(f.column) + " = ?";
                values.emplace_back(value);
                value += 1.2345678;
            }
        values.emplace_back(id);
        work->execute("UPDATE " + table + " SET " + sets + " WHERE レコード情報 = ?", values);
        work->execute("UPDATE " + table + " SET 余裕高 = 1.5 WHERE レコード情報 = ?", {id});
        const auto row = [&](const std::string& from, const std::string& where) {
            std::vector<jet::Value> v;
            auto rs = work->openRecordset("SELECT * FROM " + from + " WHERE " + where, jet::RecordsetType::Snapshot, {id});
            for (int i = 0; i < rs.fieldCount(); ++i)
                v.push_back(rs.field(i));
            return v;
        };
        const std::string masterWhere = "レコード情報 = ? AND 情報管理フラグ = " + std::string(isPlanned ? "2" : "3");
        const auto sectionBefore = row(table, "レコード情報 = ?"), masterBefore = row("河川マスターテーブル", masterWhere);

        editor.Read(kRiver, "1.0", ReadFlag::Fresh);
        const int heightIndex = isPlanned ? 6 : 4, freeboardIndex = isPlanned ? 2 : 21;
        EXPECT_EQ(editor.panel.interval, "987.6543");
        EXPECT_EQ(editor.panel.attributes[1], "0.0004");
        EXPECT_EQ(editor.panel.attributes[freeboardIndex], "1.5");
        for (const PanelField& f : PanelFields(kind))
            if (f.format == FieldFormat::Real) {
                const std::string& text = editor.panel.attributes[std::size_t(f.index)];
                const float single = work->scalar("SELECT " + jet::quoteName(f.column) + " FROM " + table + " WHERE レコード情報 = ?",
                                                  {id})
                                         .toSingle();
                EXPECT_EQ(float(std::stod(text)), single) << f.column << " shown as " << text;
                EXPECT_LE(text.size(), std::size_t(numbers::ShortestSingleLength)) << f.column;
            }
        const std::string height = isPlanned ? "計画河床高" : "現況河床高";
        const std::string heightSql = "SELECT " + height + " FROM " + table + " WHERE レコード情報 = ?";
        const jet::Value heightBefore = work->scalar(heightSql, {id});

        // A rewrite of the respelt boxes would be refused.
        const std::string refuse = " BEGIN SELECT RAISE(ABORT, 'rewritten'); END";
        work->execute("CREATE TRIGGER respelt BEFORE UPDATE OF 余裕高 ON " + table + refuse);
        work->execute("CREATE TRIGGER respeltspan BEFORE UPDATE OF 区間距離 ON 河川マスターテーブル" + refuse);
        editor.panel.attributes[heightIndex] = "7.25";
        editor.panel.attributes[freeboardIndex] = "1.50";
        editor.panel.interval = "987.65430";
        editor.PanelEdited();
        ASSERT_EQ(editor.Save(), SaveResult::Saved) << (boxes.shown().empty() ? "" : boxes.last().prompt);
        work->execute("DROP TRIGGER respelt");
        work->execute("DROP TRIGGER respeltspan");
        EXPECT_EQ(work->scalar(heightSql, {id}).toSingle(), 7.25f);
        // With the changed box's column put back, the rows are as they were, to the bit.
        work->execute("UPDATE " + table + " SET " + height + " = ? WHERE レコード情報 = ?", {heightBefore, id});
        EXPECT_EQ(row(table, "レコード情報 = ?"), sectionBefore);
        EXPECT_EQ(row("河川マスターテーブル", masterWhere), masterBefore);
    }
}

TEST_F(SectionEditorTest, VegetationStandsAtItsBankReference)
{
    msg::ScriptedMessages boxes;
    present->Read(fixture::kMainRiver, "4.0", ReadFlag::Fresh);
    const OpenSection& s = present->Section();
    ASSERT_EQ(s.patches.size(), 1u);
    const VegetationPatch& v = s.patches[0];
    // The first point is the left pile: 横断位置 86 is measured from 0 m.
    EXPECT_DOUBLE_EQ(v.leftReference, 0);
    EXPECT_DOUBLE_EQ(v.rightReference, 100);
    EXPECT_DOUBLE_EQ(v.Centre(), 86);
    EXPECT_NEAR(v.outline[0].x, s.transform.CnvX(86) - s.transform.ScaleX(12) / 2, 1e-9);
    // 200 m long upstream of 4.0 km: not at 3.0 km.
    present->Read(fixture::kMainRiver, "3.0", ReadFlag::Fresh);
    EXPECT_TRUE(present->Section().patches.empty());
}

TEST_F(SectionEditorTest, DistanceWindowAndSteppingByRecordId)
{
    msg::ScriptedMessages boxes;
    addSection(9001, 11.2f, 100);
    addSection(9002, 12.3f, 100);
    addSection(9003, 12.301f, 1);
    addSection(9004, 12.35f, 49);
    present->Read(kRiver, "12.3", ReadFlag::Fresh);
    EXPECT_EQ(present->Section().recordId, 9003); // the greatest 距離標 up to 12.301
    present->Read(kRiver, "11.1", ReadFlag::Fresh);
    EXPECT_EQ(present->Section().recordId, -1); // 11.2 lies above the window
    EXPECT_TRUE(present->Section().points.empty());
    present->Read(kRiver, "12.3", ReadFlag::Fresh);

    // Two sections 0.001 km apart are both reached, each by its id.
    struct Step {
        Direction direction;
        bool moves;
        std::int32_t id;
        const char* distanceText;
    };
    for (const Step& step : {Step{Direction::Downstream, true, 9002, "12.300"}, Step{Direction::Downstream, true, 9001, "11.200"},
                             Step{Direction::Downstream, false, 9001, "11.200"}, Step{Direction::Upstream, true, 9002, "12.300"},
                             Step{Direction::Upstream, true, 9003, "12.301"}, Step{Direction::Upstream, true, 9004, "12.350"},
                             Step{Direction::Upstream, false, 9004, "12.350"}}) {
        EXPECT_EQ(present->Step(step.direction), step.moves);
        EXPECT_EQ(present->Section().recordId, step.id);
        EXPECT_EQ(present->Section().river, kRiver);
        EXPECT_EQ(present->Section().distanceText, step.distanceText);
    }
    EXPECT_TRUE(boxes.shown().empty());
    // The picker offers them all; a choice within 0.001 km of two records says so and
    // opens the one read last.
    EXPECT_EQ(present->DistanceChoices(), (std::vector<std::string>{"11.2", "12.3", "12.301", "12.35"}));
    EXPECT_TRUE(present->PickDistance(kRiver, "12.3005"));
    EXPECT_EQ(boxes.last().prompt, "該当するレコードが複数存在します。");
    EXPECT_EQ(present->Section().recordId, 9003);
    EXPECT_FALSE(present->PickDistance(kRiver, "13"));
    EXPECT_EQ(boxes.last().prompt, "該当するレコードがありません。");
    // ＯＫ with no distance chosen says what to choose and stays on the section.
    EXPECT_FALSE(present->PickDistance(kRiver, ""));
    EXPECT_EQ(boxes.last().prompt, "距離標を一覧から選択してください。");
    EXPECT_EQ(present->Section().recordId, 9003);

    // The river picker opens the most downstream section, the first read of two there.
    addSection(9005, 11.2f, 100);
    present->Read(kRiver, "12.35", ReadFlag::Fresh);
    EXPECT_TRUE(present->PickRiver(kRiver));
    EXPECT_EQ(boxes.last().prompt, "該当するレコードが複数存在します。");
    EXPECT_EQ(present->Section().recordId, 9001);
    EXPECT_FALSE(present->PickRiver("無い川"));
    EXPECT_EQ(boxes.last().prompt, "該当するレコードがありません。");
    EXPECT_EQ(present->Section().recordId, 9001);
    EXPECT_FALSE(present->PickRiver(""));
    EXPECT_EQ(boxes.last().prompt, "河川名を一覧から選択してください。");
    EXPECT_EQ(present->Section().recordId, 9001);
}

TEST_F(SectionEditorTest, LoadingOneKindKeepsTheOtherKindsScratchRows)
{
    msg::ScriptedMessages boxes;
    addSection(9101, 1.0f, 0, true);
    addSection(9102, 2.0f, 1000, true);
    addSection(9001, 1.0f, 0);
    addSection(9002, 2.0f, 1000);
    present->Read(kRiver, "1.0", ReadFlag::Fresh);
    planned->Read(kRiver, "1.0", ReadFlag::Fresh);
    EXPECT_EQ(planned->Section().recordId, 9101);
    EXPECT_EQ(count(*result, "SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 3"),
              count(*work, "SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 3"));
    // The present editor still steps on its own kind's rows.
    EXPECT_TRUE(present->Step(Direction::Upstream));
    EXPECT_EQ(present->Section().recordId, 9002);
    EXPECT_TRUE(planned->Step(Direction::Upstream));
    EXPECT_EQ(planned->Section().recordId, 9102);
}

TEST_F(SectionEditorTest, PanelCheckCoversEveryNumericField)
{
    struct Case {
        SectionKind kind;
        int index; // -1: 区間距離
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{SectionKind::Present, 4, "", ""}, Case{SectionKind::Present, 4, "1.5m", "現況河床高 数値チェックエラー"},
                          Case{SectionKind::Present, 3, "x", "現況堤水路幅 数値チェックエラー"},
                          Case{SectionKind::Present, 20, "abc", "計画高水位 数値チェックエラー"},
                          Case{SectionKind::Present, 23, "abc", "右岸堤防天端幅 数値チェックエラー"},
                          Case{SectionKind::Present, -1, "1O0", "区間距離 数値チェックエラー"},
                          Case{SectionKind::Present, 0, "2-1", ""}, Case{SectionKind::Present, 16, "R2", ""},
                          Case{SectionKind::Planned, 4, "w", "計画川幅 数値チェックエラー"},
                          Case{SectionKind::Planned, 20, "w", "右岸計画堤防天端幅 数値チェックエラー"},
                          Case{SectionKind::Planned, -1, "w", "区間距離 数値チェックエラー"}}) {
        Panel shown;
        shown.attributes.assign(PanelSize(c.kind), "1.0");
        Panel panel = shown;
        (c.index < 0 ? panel.interval : panel.attributes[std::size_t(c.index)]) = c.text;
        EXPECT_EQ(PanelCheckMessage(c.kind, panel, shown), c.message) << c.index << " " << c.text;
    }
    // The first failing field wins.
    Panel panel;
    panel.attributes.assign(24, "a");
    EXPECT_EQ(PanelCheckMessage(SectionKind::Present, panel, panel), "現況計算水位 数値チェックエラー");
}

// A refusal of any checked panel box names that box, its bank where its row has two, and the
// range a value outside it must keep to; the box's name is the one its form gives it, so the
// keys go to the right bank's box when its value is refused, not to the left one's.
TEST_F(SectionEditorTest, APanelRefusalNamesTheBoxItsSideAndItsRange)
{
    for (SectionKind kind : {SectionKind::Present, SectionKind::Planned}) {
        std::set<std::string> names;
        for (const PanelCheck& check : PanelChecks(kind))
            for (int index : check.indexes) {
                Panel shown;
                shown.attributes.assign(PanelSize(kind), "1.0");
                shown.interval = "1.0";
                Panel panel = shown;
                (index < 0 ? panel.interval : panel.attributes[std::size_t(index)]) = "1e30";
                std::string refused;
                const std::string message = PanelCheckMessage(kind, panel, shown, &refused);
                const std::string name = PanelBoxName(kind, index);
                EXPECT_EQ(refused, name) << check.field << " " << index;
                EXPECT_TRUE(names.insert(name).second) << name << ": two boxes of one name";
                if (check.indexes.size() == 2) {
                    EXPECT_EQ(name, (index == check.indexes.front() ? "左岸" : "右岸") + std::string(check.field));
                }
                EXPECT_EQ(message, name + " 数値有効範囲エラー\r\n\r\n入力できる範囲：" +
                                       quantities::RangeText(*check.quantity));
            }
    }
}

// A 保存 that has returned stays whatever power cut follows: every state the model of
// crashstates.h allows once it is done holds the section's new rows at the next open.
TEST_F(SectionEditorTest, ASaveSurvivesAPowerCut)
{
    msg::ScriptedMessages boxes;
    present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
    const std::int32_t id = present->Section().recordId;
    present->panel.attributes[4] = "7.5";
    present->PanelEdited();
    const std::string folder = std::filesystem::path(work->path()).parent_path().string();
    std::vector<testsupport::CrashStates::State> states;
    {
        testsupport::RecordedFiles recorded(folder);
        ASSERT_EQ(present->Save(), SaveResult::Saved);
        states = recorded.statesNow();
    }
    const std::string name = std::filesystem::path(work->path()).filename().string();
    const std::string bed = "SELECT 現況河床高 FROM 現況河道断面テーブル WHERE レコード情報 = ?";
    ASSERT_FLOAT_EQ(work->scalar(bed, {id}).toSingle(), 7.5f);
    testsupport::ScratchDir crash("crash");
    EXPECT_EQ(testsupport::checkEachState(states, crash.path(), "folder", [&](const std::string& copy) {
                  return jet::Database::open(copy + "/" + name)->scalar(bed, {id}).toSingle() == 7.5f ? "" : "not stored";
              }),
              "");
}

TEST_F(SectionEditorTest, SaveWritesExactlyTheSectionsRowsInOneTransaction)
{
    msg::ScriptedMessages boxes;
    present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
    const std::int32_t id = present->Section().recordId;
    // Older code could give a planned section the same id: its spacing is not this section's.
    work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ) "
                  "VALUES (?, ?, ?, 5.0, 250, 2004, 2)",
                  {id, fixture::kMainRiver, fixture::kMainRiver});
    const auto before = tables(*work);
    const std::string otherPoints = othersOf("現況横断面図座標テーブル", id);
    const std::string otherSections = othersOf("現況河道断面テーブル", id);
    const std::string otherMaster = othersOf("河川マスターテーブル", id);

    // A panel edit and a point edit in the scratch copy (one point dropped, one raised).
    present->panel.attributes[4] = "7.5";
    present->panel.interval = "987.5";
    present->panel.structure[1] = "ブロック";
    present->PanelEdited();
    result->execute("DELETE FROM 現況横断面図座標テーブル WHERE レコード情報 = ? AND 順序 = 7", {id});
    result->execute("UPDATE 現況横断面図座標テーブル SET 高さ = 高さ + 1 WHERE レコード情報 = ? AND 順序 = 4", {id});
    present->Section().pointsChanged = true;
    present->panel.area = "123.4";
    EXPECT_EQ(present->Save(), SaveResult::Saved);

    const auto after = tables(*work);
    for (const auto& [table, rows] : before) {
        if (table != "現況横断面図座標テーブル" && table != "現況河道断面テーブル" && table != "河川マスターテーブル") {
            EXPECT_EQ(after.at(table), rows) << table;
        }
    }
    EXPECT_EQ(othersOf("現況横断面図座標テーブル", id), otherPoints);
    EXPECT_EQ(othersOf("現況河道断面テーブル", id), otherSections);
    EXPECT_EQ(othersOf("河川マスターテーブル", id), otherMaster);
    EXPECT_FLOAT_EQ(work->scalar("SELECT 現況河床高 FROM 現況河道断面テーブル WHERE レコード情報 = ?", {id}).toSingle(), 7.5f);
    EXPECT_EQ(work->scalar("SELECT 現況右岸構造区分 FROM 現況河道断面テーブル WHERE レコード情報 = ?", {id}).toLong(), 4);
    EXPECT_FLOAT_EQ(work->scalar("SELECT 区間距離 FROM 河川マスターテーブル WHERE レコード情報 = ? AND 情報管理フラグ = 3", {id}).toSingle(),
                    987.5f);
    EXPECT_FLOAT_EQ(work->scalar("SELECT 区間距離 FROM 河川マスターテーブル WHERE レコード情報 = ? AND 情報管理フラグ = 2", {id}).toSingle(),
                    250.0f);
    EXPECT_EQ(count(*work, "SELECT COUNT(*) FROM 現況横断面図座標テーブル WHERE レコード情報 = ?", {id}), 7);
    EXPECT_EQ(count(*work, "SELECT 座標数 FROM 現況河道断面テーブル WHERE レコード情報 = ?", {id}), 7);
    // Re-read: flags clear, the area result kept, the raised point shown.
    EXPECT_FALSE(present->Changed());
    EXPECT_EQ(present->panel.area, "123.4");
    EXPECT_EQ(present->panel.attributes[4], "7.5");
    EXPECT_EQ(present->Section().points.size(), 7u);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(present->Save(), SaveResult::NothingChanged);
}

// A save writes the work database alone, a delete the work and result ones: another program
// writing the master database (an import) is not waited for, and no wait box shows.
TEST_F(SectionEditorTest, ASaveAndADeleteDoNotWaitForAProgramWritingTheMasterDatabase)
{
    msg::ScriptedMessages boxes;
    present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
    const std::int32_t id = present->Section().recordId;
    testsupport::OtherProgram other(jet::testing::HoldElsewhere("pellock", master->path(), false));
    ASSERT_GT(other.pid(), 0);
    // A wait that nobody cancels ends soon, failing the save.
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(2));
    present->panel.attributes[4] = "7.5";
    present->PanelEdited();
    const SaveResult saved = present->Save();
    EXPECT_EQ(saved, SaveResult::Saved) << (boxes.shown().empty() ? "" : boxes.last().prompt);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    EXPECT_FLOAT_EQ(work->scalar("SELECT 現況河床高 FROM 現況河道断面テーブル WHERE レコード情報 = ?", {id}).toSingle(), 7.5f);
    boxes.answer(msg::Yes);
    EXPECT_EQ(present->Delete(), DeleteResult::Deleted) << boxes.last().prompt;
    other.End();
    EXPECT_EQ(boxes.shown().size(), 1u) << boxes.last().prompt; // the question alone
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM 現況河道断面テーブル WHERE レコード情報 = ?", {id}).toLong(), 0);
}

TEST_F(SectionEditorTest, FailedSaveLeavesTheWorkDatabaseAsItWasAndTheFlagsSet)
{
    msg::ScriptedMessages boxes;
    present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
    const std::int32_t id = present->Section().recordId;
    present->panel.attributes[4] = "7.5";
    present->PanelEdited();
    present->Section().pointsChanged = true;
    // Every point INSERT fails, after the section's points were deleted.
    work->execute("CREATE TEMP TRIGGER injected BEFORE INSERT ON main.現況横断面図座標テーブル "
                  "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    const std::string file = work->path();
    const std::string bytes = testsupport::ReadFile(file);
    EXPECT_EQ(present->Save(), SaveResult::Failed);
    EXPECT_TRUE(testsupport::ReadFile(file) == bytes) << "work.MDB changed";
    EXPECT_TRUE(present->Section().panelChanged);
    EXPECT_TRUE(present->Section().pointsChanged);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_NE(boxes.last().prompt.find("Fm11 Cmd3"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(count(*work, "SELECT COUNT(*) FROM 現況横断面図座標テーブル WHERE レコード情報 = ?", {id}), 8);
    work->execute("DROP TRIGGER temp.injected");
    EXPECT_EQ(present->Save(), SaveResult::Saved);
}

// 保存 whose commit the disk fails before its commit point (the journal's flush) stores
// nothing and says it failed, the flags kept; one whose last flush fails after it is saved, the
// flags cleared, and its one box says what was stored. Either way the box says stored if and
// only if the work database holds the new height.
TEST_F(SectionEditorTest, ASaveIsReportedAsWhatTheWorkDatabaseKept)
{
    const std::string name = std::filesystem::path(work->path()).filename().string();
    for (const bool afterPoint : {false, true}) {
        SCOPED_TRACE(afterPoint ? "after the commit point" : "before the commit point");
        msg::ScriptedMessages boxes;
        present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
        const std::string height = afterPoint ? "7.25" : "7.75";
        present->panel.attributes[4] = height;
        present->PanelEdited();
        SaveResult saved = SaveResult::Failed;
        {
            std::optional<jet::testing::FailingJournalFlush> before;
            std::optional<jet::testing::FailingCommitFlush> after;
            if (afterPoint)
                after.emplace(name);
            else
                before.emplace(name);
            saved = present->Save();
        }
        EXPECT_EQ(saved, afterPoint ? SaveResult::Saved : SaveResult::Failed);
        EXPECT_EQ(present->Section().panelChanged, !afterPoint);
        ASSERT_EQ(boxes.shown().size(), 1u);
        const std::string& box = boxes.last().prompt;
        EXPECT_EQ(box.find("保存されました") != std::string::npos, afterPoint) << box;
        EXPECT_EQ(box.find("実行中にエラー") != std::string::npos, !afterPoint) << box;
        present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
        EXPECT_EQ(present->panel.attributes[4] == height, afterPoint) << present->panel.attributes[4];
    }
}

// A section saved whose read back into the screen's copy (result.MDB) then meets a full disk
// stays saved: its one box says it was saved and the screen not refreshed, naming the file and
// the full disk, and the work database holds the new height.
TEST_F(SectionEditorTest, ASaveWhoseScreenCannotBeRefreshedSaysItWasSaved)
{
    msg::ScriptedMessages boxes;
    present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
    const std::int32_t id = present->Section().recordId;
    present->panel.attributes[4] = "7.25";
    present->PanelEdited();
    const std::string resultName = std::filesystem::path(result->path()).filename().string();
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.what == files::Change::Written &&
                                              std::filesystem::path(e.path).filename().string().rfind(resultName, 0) == 0
                                          ? ENOSPC
                                          : 0;
                           },
                           {}});
    const SaveResult saved = present->Save();
    files::observeChanges({});
    EXPECT_EQ(saved, SaveResult::Saved);
    ASSERT_EQ(boxes.shown().size(), 1u);
    const std::string& box = boxes.last().prompt;
    EXPECT_EQ(box.rfind("断面データを保存しましたが、画面を更新できません。\r\n", 0), 0u) << box;
    EXPECT_NE(box.find(resultName), std::string::npos) << box;
    EXPECT_NE(box.find("ディスクの空き領域が不足しています。"), std::string::npos) << box;
    EXPECT_FALSE(present->Section().panelChanged);
    EXPECT_FLOAT_EQ(work->scalar("SELECT 現況河床高 FROM 現況河道断面テーブル WHERE レコード情報 = ?", {id}).toSingle(), 7.25f);
}

TEST_F(SectionEditorTest, SaveStopsOnAFailedCheckAndTheQuestionKeepsTheSection)
{
    msg::ScriptedMessages boxes;
    addSection(9001, 1.0f, 0);
    addSection(9002, 2.0f, 1000);
    present->Read(kRiver, "1.0", ReadFlag::Fresh);
    present->panel.attributes[4] = "1.5m";
    present->PanelEdited();
    present->Section().pointsChanged = true;
    EXPECT_EQ(present->Save(), SaveResult::CheckFailed);
    EXPECT_EQ(boxes.last().prompt, "現況河床高 数値チェックエラー");
    EXPECT_EQ(boxes.last().title, std::string(10, ' '));
    // 上流 answered Yes with the same failing field stays on the section with its flags.
    boxes.answer(msg::Yes);
    EXPECT_FALSE(present->Step(Direction::Upstream));
    EXPECT_EQ(present->Section().recordId, 9001);
    EXPECT_TRUE(present->Section().panelChanged);
    // Answered No: the changes are dropped and the neighbour loaded afresh.
    boxes.answer(msg::No);
    EXPECT_TRUE(present->Step(Direction::Upstream));
    EXPECT_EQ(present->Section().recordId, 9002);
    EXPECT_FALSE(present->Changed());
    EXPECT_EQ(count(*work, "SELECT COUNT(*) FROM 現況河道断面テーブル WHERE 現況河床高 = 1.5"), 0);
}

TEST_F(SectionEditorTest, DeleteHandsItsSpanToTheUpstreamNeighbour)
{
    msg::ScriptedMessages boxes;
    addSection(9001, 1.0f, 0);
    addSection(9002, 1.1f, 0.1f);
    addSection(9003, 13.4f, 12.3f);
    work->execute("INSERT INTO 射流内挿テーブル (レコード情報, 射流内挿断面フラグ, 射流内挿済みフラグ) VALUES (9002, 0, 0)");
    state.openCase.ReachRead(SectionKind::Present);
    present->Read(kRiver, "1.1", ReadFlag::Fresh);
    boxes.answer(msg::Yes);
    EXPECT_EQ(present->Delete(), DeleteResult::Deleted);
    EXPECT_EQ(boxes.last().prompt, "削除していいですか。");
    EXPECT_EQ(work->scalar("SELECT 区間距離 FROM 河川マスターテーブル WHERE レコード情報 = 9003").toSingle(), 12.3f + 0.1f);
    for (jet::Database* db : {work.get(), result.get()})
        for (const char* table : {"河川マスターテーブル", "現況河道断面テーブル", "現況横断面図座標テーブル"})
            EXPECT_EQ(count(*db, std::string("SELECT COUNT(*) FROM ") + table + " WHERE レコード情報 = 9002"), 0) << table;
    EXPECT_EQ(count(*work, "SELECT COUNT(*) FROM 射流内挿テーブル WHERE レコード情報 = 9002"), 0);

    // The most upstream section is refused with a message, and so is a Null span.
    present->Read(kRiver, "13.4", ReadFlag::Fresh);
    boxes.answer(msg::Yes);
    EXPECT_EQ(present->Delete(), DeleteResult::Refused);
    EXPECT_NE(boxes.last().prompt.find("最上流"), std::string::npos);
    work->execute("UPDATE 河川マスターテーブル SET 区間距離 = NULL WHERE レコード情報 = 9001");
    present->Read(kRiver, "1.0", ReadFlag::Fresh);
    boxes.answer(msg::Yes);
    EXPECT_EQ(present->Delete(), DeleteResult::Refused);
    EXPECT_EQ(count(*work, "SELECT COUNT(*) FROM 河川マスターテーブル WHERE レコード情報 = 9001"), 1);
    // Answering No changes nothing.
    work->execute("UPDATE 河川マスターテーブル SET 区間距離 = 0 WHERE レコード情報 = 9001");
    boxes.answer(msg::No);
    EXPECT_EQ(present->Delete(), DeleteResult::Cancelled);
    EXPECT_EQ(count(*work, "SELECT COUNT(*) FROM 河川マスターテーブル WHERE レコード情報 = 9001"), 1);
}

TEST_F(SectionEditorTest, DeleteInsideASupercriticalRangeIsRefused)
{
    msg::ScriptedMessages boxes;
    state.openCase.ReachRead(SectionKind::Present);
    addSection(9001, 1.0f, 0);
    addSection(9002, 2.0f, 1000);
    addSection(9003, 3.0f, 1000);
    addSection(9004, 4.0f, 1000);
    // Interpolated from 1.0 km on, no end of the range: the sections above are refused.
    work->execute("INSERT INTO 射流内挿テーブル (レコード情報, 射流内挿断面フラグ, 射流内挿済みフラグ) VALUES (9001, 1, 1)");
    for (const char* km : {"2.0", "3.0"}) {
        present->Read(kRiver, km, ReadFlag::Fresh);
        EXPECT_EQ(present->Delete(), DeleteResult::Refused) << km;
        EXPECT_EQ(boxes.last().prompt, std::string("削除できません。\r\n") + (km[0] == '2' ? "2" : "3") +
                                           " (km)\r\n射流による内挿断面が設定されています。射流による内挿を解除してください。");
    }
    // With its end at 3.0 km, 2.0 km is inside and 4.0 km is free.
    work->execute("INSERT INTO 射流内挿テーブル (レコード情報, 射流内挿断面フラグ, 射流内挿済みフラグ) VALUES (9003, 0, 0)");
    present->Read(kRiver, "2.0", ReadFlag::Fresh);
    EXPECT_EQ(present->Delete(), DeleteResult::Refused);
    present->Read(kRiver, "4.0", ReadFlag::Fresh);
    boxes.answer(msg::No);
    EXPECT_EQ(present->Delete(), DeleteResult::Cancelled);
}

TEST_F(SectionEditorTest, RevertCancelAndCloseKeepWhatEachPromises)
{
    msg::ScriptedMessages boxes;
    addSection(9001, 1.0f, 0);
    present->Read(kRiver, "1.0", ReadFlag::Fresh);
    auto edit = [&] {
        result->execute("UPDATE 現況横断面図座標テーブル SET 高さ = 高さ + 1 WHERE レコード情報 = 9001");
        present->Section().pointsChanged = true;
        present->panel.attributes[4] = "2.5";
        present->PanelEdited();
    };
    // 断面戻す: the stored points come back; the panel edit stays, still to be saved.
    edit();
    present->Revert();
    EXPECT_DOUBLE_EQ(present->Section().points[1].height, 0);
    EXPECT_EQ(present->panel.attributes[4], "2.5");
    EXPECT_TRUE(present->Section().panelChanged);
    EXPECT_FALSE(present->Section().pointsChanged);
    // キャンセル: points and panel as stored, no question.
    edit();
    present->Cancel();
    EXPECT_DOUBLE_EQ(present->Section().points[1].height, 0);
    EXPECT_EQ(present->panel.attributes[4], "");
    EXPECT_FALSE(present->Changed());
    EXPECT_TRUE(boxes.shown().empty());
    // 閉じる answered Yes with a failing field stays open with its changes.
    state.OpenViewFlags = 0x3;
    edit();
    present->panel.attributes[4] = "x";
    boxes.answer(msg::Yes);
    EXPECT_FALSE(present->Close());
    EXPECT_EQ(boxes.last().prompt, "現況河床高 数値チェックエラー");
    EXPECT_TRUE(present->Changed());
    EXPECT_EQ(state.OpenViewFlags, 0x3);
    // キャンセル, the default, calls the close off: the editor stays open with its changes.
    boxes.answer(msg::Cancel);
    EXPECT_FALSE(present->Close());
    EXPECT_EQ(boxes.last().style & 0xf07, msg::YesNoCancel | msg::DefaultButton3);
    EXPECT_TRUE(present->Changed());
    EXPECT_EQ(state.OpenViewFlags, 0x3);
    // Answered No: nothing written, the editor's bit cleared.
    boxes.answer(msg::No);
    EXPECT_TRUE(present->Close());
    EXPECT_EQ(boxes.last().prompt, "データが変更されています。保存しますか？");
    EXPECT_EQ(boxes.last().title, "選択") << "titled as every other question";
    EXPECT_FALSE(present->Changed());
    EXPECT_EQ(state.OpenViewFlags, 0x1);
    EXPECT_TRUE(work->scalar("SELECT 現況河床高 FROM 現況河道断面テーブル WHERE レコード情報 = 9001").isNull());
    EXPECT_DOUBLE_EQ(work->scalar("SELECT 高さ FROM 現況横断面図座標テーブル WHERE レコード情報 = 9001 AND 順序 = 2").toDouble(), 0);
}

// Another document replaces the work database under an open editor with unsaved edits: the
// editor shows that document's section at its distance, or closes when it has none; what was
// typed is never written into the new document.
TEST_F(SectionEditorTest, ANewDocumentShowsItsOwnSectionOrClosesTheEditor)
{
    msg::ScriptedMessages boxes;
    auto openEdited = [&] {
        state.OpenViewFlags = 0x3;
        present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
        present->panel.interval = "777";
        present->panel.attributes[4] = "1.5";
        present->PanelEdited();
        present->Section().pointsChanged = true;
        state.SectionEditMode = 2; // a bed raise under way
    };
    openEdited();
    // The 2004 survey: 5.0 km lies 500 m above its neighbour, under another record.
    readReach(2004, SectionKind::Present);
    const std::int32_t id = idAt(fixture::kMainRiver, 5.0f);
    const std::string tables = othersOf("現況河道断面テーブル", -1) + othersOf("河川マスターテーブル", -1);
    ASSERT_TRUE(present->ShowNewDocument());
    EXPECT_EQ(present->Section().recordId, id);
    EXPECT_EQ(present->panel.distance, "5");
    EXPECT_EQ(present->panel.interval, "500");
    EXPECT_EQ(present->panel.attributes[4], "10");
    EXPECT_FALSE(present->Changed());
    EXPECT_EQ(state.SectionEditMode, -1);
    EXPECT_EQ(state.OpenViewFlags, 0x3);
    EXPECT_EQ(count(*result, "SELECT COUNT(*) FROM 現況横断面図座標テーブル WHERE レコード情報 <> ?", {id}), 0);
    EXPECT_EQ(present->Save(), SaveResult::NothingChanged);
    EXPECT_TRUE(present->Close()); // without asking to save
    EXPECT_EQ(othersOf("現況河道断面テーブル", -1) + othersOf("河川マスターテーブル", -1), tables);

    // A document of planned sections has no present section there: the editor closes.
    openEdited();
    readReach(2010, SectionKind::Planned);
    EXPECT_FALSE(present->ShowNewDocument());
    EXPECT_EQ(state.OpenViewFlags, 0x1);
    EXPECT_FALSE(present->Changed());
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

TEST_F(SectionEditorTest, ViewerReadsTheWorkDatabaseWithoutAScratchCopy)
{
    msg::ScriptedMessages boxes;
    addSection(9001, 1.2340f, 0);
    addSection(9002, 1.2345f, 1);
    addSection(9003, 3.0f, 1000);
    SectionViewer viewer(SectionKind::Present, sections, [this]() -> jet::Database& { return *work; });
    const long scratchRows = count(*result, "SELECT COUNT(*) FROM 河川マスターテーブル");
    viewer.Read(kRiver, "1.234");
    EXPECT_EQ(viewer.Section().recordId, 9002); // the upper of two close sections
    EXPECT_EQ(viewer.panel.river, kRiver);
    EXPECT_EQ(viewer.Section().points.size(), 4u);
    EXPECT_DOUBLE_EQ(viewer.Section().transform.W, 8055);
    EXPECT_EQ(count(*result, "SELECT COUNT(*) FROM 河川マスターテーブル"), scratchRows);
    // Stepping by record id reaches the other one too.
    EXPECT_TRUE(viewer.Step(Direction::Downstream));
    EXPECT_EQ(viewer.Section().recordId, 9001);
    EXPECT_FALSE(viewer.Step(Direction::Downstream));
    EXPECT_TRUE(viewer.Step(Direction::Upstream));
    EXPECT_TRUE(viewer.Step(Direction::Upstream));
    EXPECT_EQ(viewer.Section().recordId, 9003);
    EXPECT_FALSE(viewer.Step(Direction::Upstream));
    // The cursor read-out inverts the transform.
    const auto& t = viewer.Section().transform;
    EXPECT_EQ(viewer.CursorText(t.CnvX(12.5), t.CnvY(2.25)), std::make_pair(std::string("12.500"), std::string("2.250")));
    viewer.Read(kRiver, "0.2");
    EXPECT_EQ(viewer.Section().recordId, -1);
    // A distance typed with a thousands separator (位置検索) is that distance, for the editor too.
    addSection(9004, 1234.0f, 1);
    viewer.Read(kRiver, "1,234");
    EXPECT_EQ(viewer.Section().recordId, 9004);
    present->Read(kRiver, "1,234", ReadFlag::Fresh);
    EXPECT_EQ(present->Section().recordId, 9004);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SectionEditorTest, ASectionWithoutUsablePointsShowsItsPanelAndNoPoints)
{
    addSection(9001, 1.0f, 0);
    addSection(9002, 2.0f, 1);
    work->execute("DELETE FROM 現況横断面図座標テーブル WHERE レコード情報 = 9001");
    work->execute("UPDATE 現況横断面図座標テーブル SET 高さ = 1 WHERE レコード情報 = 9002"); // no extent in height
    SectionsState viewed;
    SectionViewer viewer(SectionKind::Present, viewed, [this]() -> jet::Database& { return *work; });
    const struct {
        const char* km;
        std::int32_t id;
        bool told; // "座標データがありません。"
    } cases[] = {{"1.0", 9001, true}, {"2.0", 9002, false}};
    for (const auto& c : cases) {
        // Each starts from a section with points, which the load must not leave behind.
        present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
        viewer.Read(fixture::kMainRiver, "5.0");
        ASSERT_FALSE(present->Section().points.empty());
        ASSERT_FALSE(viewer.Section().points.empty());
        msg::ScriptedMessages boxes;
        present->Read(kRiver, c.km, ReadFlag::Fresh);
        viewer.Read(kRiver, c.km);
        for (const auto* s : {&present->Section(), &viewer.Section()}) {
            EXPECT_EQ(s->recordId, c.id) << c.km;
            EXPECT_TRUE(s->points.empty()) << c.km;
        }
        EXPECT_EQ(present->panel.river, kRiver);
        EXPECT_EQ(viewer.panel.river, kRiver);
        EXPECT_EQ(boxes.prompts(), c.told ? std::vector<std::string>(2, "座標データがありません。") : std::vector<std::string>{})
            << c.km;
    }
}

TEST_F(SectionEditorTest, AreaUsesEachKindsHighWaterField)
{
    msg::ScriptedMessages boxes;
    addSection(9001, 1.0f, 0);
    addSection(9101, 1.0f, 0, true);
    for (SectionEditor* editor : {present.get(), planned.get()}) {
        editor->Read(kRiver, "1.0", ReadFlag::Fresh);
        // The 40 m trough at 3.5 m: two wedges of 15.3125 and the 20 m bed.
        editor->ComputeArea();
        EXPECT_EQ(editor->panel.area, "100.625");
        editor->panel.attributes[editor == planned.get() ? 1 : 20] = "x";
        editor->ComputeArea();
        EXPECT_EQ(editor->panel.area, "100.625");
    }
}

namespace {
std::vector<double> scratchRoughness(jet::Database& db, std::int32_t id)
{
    std::vector<double> out;
    for (auto c = db.openCursor("SELECT 粗度係数 FROM 現況横断面図座標テーブル WHERE レコード情報 = ? ORDER BY 順序", {id});
         c.next();)
        out.push_back(c.value(0).toDouble());
    return out;
}
std::vector<double> pointRoughness(const OpenSection& s)
{
    std::vector<double> out;
    for (const auto& p : s.points)
        out.push_back(p.roughness);
    return out;
}
// The tables hold singles.
void expectValues(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "point " << i;
}
} // namespace

TEST_F(SectionEditorTest, RoughnessRunsReachThePointsOnlyAtTheFinalYes)
{
    msg::ScriptedMessages boxes;
    addSection(9001, 1.0f, 0);
    present->Read(kRiver, "1.0", ReadFlag::Fresh);
    RoughnessEdit edit(*present);
    surface::DisplayList list;
    const auto& pts = present->Section().points;
    edit.Start(list);
    EXPECT_EQ(state.SectionEditMode, 6);

    // The first pick at mark 2 covers points 0 and 1.
    ASSERT_TRUE(edit.Press());
    ASSERT_EQ(edit.TimerElapsed(pts[2].x + 30, pts[2].y, list), RoughnessEdit::Pick::Open);
    EXPECT_EQ(state.OpenViewFlags & 0x10000, 0x10000);
    const auto single = edit.DialogFor(RoughnessEdit::DialogKind::Single);
    EXPECT_EQ(single.caption, "現況河道粗度係数");
    EXPECT_EQ(single.text, "0.03000");
    ASSERT_TRUE(edit.Ok("0.05", list));
    EXPECT_EQ(edit.RangeStart(), 1);
    EXPECT_EQ(state.OpenViewFlags & 0x10000, 0);
    expectValues(pointRoughness(present->Section()), {0.03, 0.03, 0.03, 0.03});

    // The final run covers the rest; a double click ignores a pending single-click timer.
    ASSERT_TRUE(edit.Press());
    edit.DoubleClick();
    EXPECT_EQ(edit.TimerElapsed(pts[1].x, pts[1].y, list), RoughnessEdit::Pick::None);
    EXPECT_EQ(edit.DialogFor(RoughnessEdit::DialogKind::Final).caption, "現況河道粗度係数－最終点");
    boxes.answer(msg::Yes);
    ASSERT_TRUE(edit.Ok("0.04", list));
    EXPECT_EQ(boxes.last().prompt, "粗度係数の変更を実行します。");
    EXPECT_EQ(boxes.last().title, "確認");
    const std::vector<double> expected{0.05, 0.05, 0.04, 0.04};
    expectValues(pointRoughness(present->Section()), expected);
    expectValues(scratchRoughness(*result, 9001), expected);
    EXPECT_TRUE(present->Section().pointsChanged);
    EXPECT_EQ(state.SectionEditMode, -1);
    EXPECT_EQ(state.OpenViewFlags, 0);
}

TEST_F(SectionEditorTest, RoughnessValueChecks)
{
    struct Case {
        const char* text;
        bool accepted;
        const char* message;
        double value;
    };
    addSection(9001, 1.0f, 0);
    present->Read(kRiver, "1.0", ReadFlag::Fresh);
    for (const Case& c : {Case{"0.2", true, "", 0.2}, Case{"0", true, "", 0}, Case{"", true, "", 0},
                          Case{"0.2001", false, "粗度係数 数値有効範囲エラー", 0}, Case{"-0.01", false, "粗度係数 数値有効範囲エラー", 0},
                          Case{"abc", false, "粗度係数 数値チェックエラー", 0}}) {
        msg::ScriptedMessages boxes;
        RoughnessEdit edit(*present);
        surface::DisplayList list;
        edit.Start(list);
        const auto& p = present->Section().points[2];
        ASSERT_TRUE(edit.Press());
        ASSERT_EQ(edit.TimerElapsed(p.x, p.y, list), RoughnessEdit::Pick::Open);
        EXPECT_EQ(edit.Ok(c.text, list), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_TRUE(boxes.shown().empty()) << c.text;
            EXPECT_DOUBLE_EQ(edit.Marks()[0].roughness, c.value) << c.text;
        } else {
            EXPECT_EQ(boxes.last().prompt, c.message) << c.text;
            EXPECT_EQ(boxes.last().title, std::string(10, ' '));
        }
        edit.Cancel();
    }
}

TEST_F(SectionEditorTest, RoughnessPickOrderRightClickAndCancel)
{
    msg::ScriptedMessages boxes;
    present->Read(fixture::kMainRiver, "5.0", ReadFlag::Fresh);
    const std::int32_t id = present->Section().recordId;
    const std::vector<double> before = pointRoughness(present->Section());
    const auto& pts = present->Section().points;
    ASSERT_EQ(pts.size(), 8u);
    RoughnessEdit edit(*present);
    surface::DisplayList list;
    edit.Start(list);
    auto pick = [&](int mark) {
        EXPECT_TRUE(edit.Press());
        return edit.TimerElapsed(pts[std::size_t(mark)].x, pts[std::size_t(mark)].y, list);
    };
    ASSERT_EQ(pick(5), RoughnessEdit::Pick::Open);
    ASSERT_TRUE(edit.Ok("0.1", list));
    // The mark at the run start itself: an empty run, the start one mark back.
    ASSERT_EQ(pick(4), RoughnessEdit::Pick::Open);
    ASSERT_TRUE(edit.Ok("0.07", list));
    EXPECT_EQ(edit.RangeStart(), 3);
    EXPECT_DOUBLE_EQ(edit.Marks()[3].roughness, 0.1);
    // Further left is refused, and no click counts until a right click.
    EXPECT_EQ(pick(2), RoughnessEdit::Pick::Refused);
    EXPECT_EQ(boxes.last().prompt, "粗度係数の編集順序が間違っています。");
    EXPECT_FALSE(edit.Press());
    edit.RightClick(list);
    EXPECT_TRUE(edit.Press());
    // ｷｬﾝｾﾙ drops every value given; nothing reaches the points or the scratch rows.
    edit.Cancel();
    EXPECT_EQ(state.SectionEditMode, -1);
    EXPECT_EQ(pointRoughness(present->Section()), before);
    EXPECT_FALSE(present->Section().pointsChanged);
    expectValues(scratchRoughness(*result, id), before);
}

TEST_F(SectionEditorTest, RoughnessWritesOnlyTheRunsThatChangeAndKeepsNulls)
{
    // Points 3 and 4 hold no roughness. A run whose box is left as shown keeps them so; a
    // declined change writes nothing at all.
    struct Case {
        msg::Answer answer;
        std::vector<std::optional<double>> rows; // the scratch rows after the final OK
    };
    for (const Case& c : {Case{msg::Yes, {0.05, 0.05, std::nullopt, std::nullopt}},
                          Case{msg::No, {0.03, 0.03, std::nullopt, std::nullopt}}}) {
        msg::ScriptedMessages boxes;
        for (const char* table : {"現況横断面図座標テーブル", "現況河道断面テーブル", "河川マスターテーブル"})
            work->execute(std::string("DELETE FROM ") + table + " WHERE レコード情報 = 9001");
        addSection(9001, 1.0f, 0);
        work->execute("UPDATE 現況横断面図座標テーブル SET 粗度係数 = NULL WHERE レコード情報 = 9001 AND 順序 >= 3");
        present->Read(kRiver, "1.0", ReadFlag::Fresh);
        RoughnessEdit edit(*present);
        surface::DisplayList list;
        edit.Start(list);
        const auto& pts = present->Section().points;
        ASSERT_TRUE(edit.Press());
        ASSERT_EQ(edit.TimerElapsed(pts[2].x, pts[2].y, list), RoughnessEdit::Pick::Open);
        ASSERT_TRUE(edit.Ok("0.05", list));
        ASSERT_TRUE(edit.Press());
        edit.DoubleClick();
        const std::string shown = edit.DialogFor(RoughnessEdit::DialogKind::Final).text;
        EXPECT_EQ(shown, "0.00000");
        boxes.answer(c.answer);
        ASSERT_TRUE(edit.Ok(shown, list));
        std::vector<std::optional<double>> rows;
        for (auto r = result->openCursor("SELECT 粗度係数 FROM 現況横断面図座標テーブル WHERE レコード情報 = 9001 ORDER BY 順序");
             r.next();)
            rows.push_back(r.value(0).isNull() ? std::nullopt : std::optional<double>(r.value(0).toDouble()));
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].has_value(), c.rows[i].has_value()) << "point " << i;
            if (rows[i]) {
                EXPECT_NEAR(*rows[i], *c.rows[i], 1e-6) << "point " << i;
            }
        }
        EXPECT_EQ(present->Section().pointsChanged, c.answer == msg::Yes);
    }
}

// 保存 during a roughness edit: with no run given it asks nothing; a run given that cannot be
// written stops the save, its box naming 保存, and nothing is written.
TEST_F(SectionEditorTest, ASaveDuringARoughnessEditAsksOnlyForRunsGivenAndStopsWhenTheyFail)
{
    addSection(9001, 1.0f, 0);
    for (const bool given : {false, true}) {
        msg::ScriptedMessages boxes;
        present->Read(kRiver, "1.0", ReadFlag::Fresh);
        if (given)
            result->execute("CREATE TRIGGER refuse_first BEFORE UPDATE ON 現況横断面図座標テーブル "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        RoughnessEdit edit(*present);
        surface::DisplayList list;
        edit.Start(list);
        if (given) {
            const auto& p = present->Section().points[2];
            ASSERT_TRUE(edit.Press());
            ASSERT_EQ(edit.TimerElapsed(p.x, p.y, list), RoughnessEdit::Pick::Open);
            ASSERT_TRUE(edit.Ok("0.05", list));
            boxes.answer(msg::Yes);
        }
        EXPECT_EQ(edit.BeforeSave(), !given);
        EXPECT_EQ(state.SectionEditMode, -1);
        if (!given) {
            EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
            continue;
        }
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[0].prompt, "粗度係数の変更を実行します。");
        EXPECT_NE(boxes.last().prompt.find("Fm11 Cmd3"), std::string::npos) << boxes.last().prompt;
        expectValues(scratchRoughness(*result, 9001), {0.03, 0.03, 0.03, 0.03});
        EXPECT_FALSE(present->Section().pointsChanged);
    }
}

TEST_F(SectionEditorTest, RoughnessFinalWriteIsOneTransaction)
{
    msg::ScriptedMessages boxes;
    addSection(9001, 1.0f, 0);
    present->Read(kRiver, "1.0", ReadFlag::Fresh);
    result->execute("CREATE TRIGGER refuse_third BEFORE UPDATE ON 現況横断面図座標テーブル WHEN NEW.順序 = 3 "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    RoughnessEdit edit(*present);
    surface::DisplayList list;
    edit.Start(list);
    ASSERT_TRUE(edit.Press());
    edit.DoubleClick();
    boxes.answer(msg::Yes);
    ASSERT_TRUE(edit.Ok("0.1", list));
    EXPECT_NE(boxes.last().prompt.find("Fm32 Cmd1"), std::string::npos);
    // Neither the first rows nor the points took the value, and nothing counts as changed.
    expectValues(scratchRoughness(*result, 9001), {0.03, 0.03, 0.03, 0.03});
    expectValues(pointRoughness(present->Section()), {0.03, 0.03, 0.03, 0.03});
    EXPECT_FALSE(present->Section().pointsChanged);
    EXPECT_EQ(state.SectionEditMode, -1);
}
