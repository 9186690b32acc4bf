// Every writer of the main program that adds or changes a record, on a reach whose kinds
// share one id sequence: a new record takes an id no row of any kind holds, and the rows of
// the other kinds stay as they were.
#include "valmora/interp/rules/autodanmen.h"
#include "valmora/features/rules/bedmaterial.h"
#include "platform/text/cp932.h"
#include "valmora/interp/rules/naisotool.h"
#include "fixtures/river/river.h"
#include "valmora/features/rules/structures.h"
#include "valmora/interp/rules/syaryu.h"
#include "valmora/features/rules/vegetation.h"
#include "valmora/features/rules/waterlevels.h"

#include "valmora/calc/document/testing/reachshelltest.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

using fixture::kMainRiver;

// The tables of each kind's rows, by 情報管理フラグ.
const std::map<int, std::vector<std::string>> kKindTables = {
    {1, {"流量配分テーブル"}},
    {2, {"計画河道断面テーブル", "計画横断面図座標テーブル"}},
    {3, {"現況河道断面テーブル", "現況横断面図座標テーブル"}},
    {4, {"河床材料テーブル"}},
    {5, {"植生テーブル"}},
    {6, {"河川構造物テーブル"}},
    {7, {"その他/痕跡水位テーブル"}},
    {8, {"その他/観測水位・ハイドロテーブル", "水位時系列テーブル"}},
};

// Runs on a reach whose ids are interleaved across the kinds before each case. A writer that
// counted only the rows of its own kind could then take an id that another kind holds.
class RecordIdTest : public calctest::ReachShellTest {
protected:
    FeatureListState listState;

    void SetUp() override
    {
        ReachShellTest::SetUp();
        fixture::interleaveRecordIds(work(), store::DbKind::Work);
    }
    features::Databases dbs() { return features::ShellDatabases(*shell); }
    // Chooses the first row of a list as the user would. The list and the editors share listState,
    // so an editor opened afterwards works on the record picked here; the list must have a row,
    // because the result of Ok() is dereferenced unchecked.
    Form17Rules::Pick pick(int listKind)
    {
        Form17Rules list(listState, dbs());
        list.Fm17_Disp(listKind);
        list.SelectRow(0);
        return *list.Ok();
    }
    // Every row of the kinds other than `flag`, master rows and kind rows.
    std::vector<std::string> otherKinds(int flag)
    {
        // Master rows are filtered by their flag, while the kind tables have none and are chosen
        // through kKindTables. Comparing two such dumps catches a changed, added or lost row of a
        // kind the writer had no business with.
        std::vector<std::string> rows = dump(work(), "SELECT * FROM 河川マスターテーブル WHERE 情報管理フラグ <> ? ORDER BY 情報管理フラグ, "
                                                     "レコード情報", {flag});
        for (const auto& [kind, tables] : kKindTables)
            if (kind != flag)
                for (const auto& t : tables) {
                    // Some of these names contain a slash, so they must be quoted to be read as
                    // one name.
                    const auto more = dump(work(), "SELECT * FROM " + jet::quoteName(t) + " ORDER BY rowid");
                    rows.insert(rows.end(), more.begin(), more.end());
                }
        return rows;
    }
    // The ids that rows of more than one kind carry, over the reach's master rows, the
    // interpolation's kept rows and the result database's work copy.
    std::vector<std::string> sharedIds()
    {
        // Maps each id to the set of kinds seen with it. A copy of a record in a second table has
        // the same id and kind and adds nothing, whereas an id found with kinds 3 and 4 gives a
        // set of two and is reported.
        std::map<std::int64_t, std::set<std::int64_t>> kinds;
        auto collect = [&](jet::Database& db, const char* table) {
            for (auto c = db.openCursor(std::string("SELECT レコード情報, 情報管理フラグ FROM ") + table); c.next();)
                kinds[c.value(0).toLong()].insert(c.value(1).toLong());
        };
        collect(work(), "河川マスターテーブル");
        collect(work(), "マスター未挿入保存テーブル");
        collect(work(), "河川マスター保存テーブル");
        collect(result(), "河川マスターワークテーブル");
        std::vector<std::string> shared;
        for (const auto& [id, flags] : kinds)
            if (flags.size() > 1)
                shared.push_back(std::to_string(id));
        return shared;
    }
    long masterRows() { return long(work().scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong()); }

    // Data7312.Dat of the flow run: Froude numbers of 0.95 at 10.0 and 10.5 km make the
    // reach between them supercritical.
    std::string data7312()
    {
        const std::string path = (root / "Data7312.Dat").string();
        // Binary mode keeps the line ends exactly as written, without a second carriage return on
        // Windows.
        std::ofstream out(path, std::ios::binary);
        out << cp932::fromUtf8("不等流") << "\r\n";
        for (auto [km, froude] : {std::pair{"9.000", "0.400"}, {"10.000", "0.950"}, {"10.500", "0.950"}}) {
            // A line is the river name padded to 19, then four columns of ten characters: the
            // distance, two fixed numbers and the Froude number. That makes 40 characters, which
            // the buffer holds with room for the terminator.
            char fields[64];
            std::snprintf(fields, sizeof fields, "%10s   100.000     0.000%10s", km, froude);
            out << cp932::fromUtf8(cp932::padRight(kMainRiver, 19)) << fields << "\r\n";
        }
        return path;
    }
};

TEST_F(RecordIdTest, EveryWriterKeepsIdsApartFromTheOtherKinds)
{
    struct Case {
        const char* writer;
        int flag;        // the kind it writes
        long addedRows;  // master rows of the reach it adds
        std::function<bool()> run;
    };
    // Each case returns false when its writer could not do its work, so a run that wrote nothing
    // because it was refused does not count as a pass. A 修正 moves an existing record and adds no
    // master row; a 新規 adds one.
    const Case cases[] = {
        {"structure 新規", 6, 1,
         [this] {
             const auto p = pick(Weir().listKind);
             StructureEditorRules e(Weir(), shell->state, listState, dbs());
             return e.Read(p.river, p.distance) == 0 && (e.distance = "9.1", e.New());
         }},
        {"vegetation 新規", 5, 1,
         [this] {
             Form19Rules f(shell->state, dbs());
             f.Fm19_Read(kMainRiver, "6.0");
             f.distance = "6.0";
             f.position = "20";
             f.dimensions = {"10", "50", "3", "1"};
             return f.New();
         }},
        {"bed material 修正", 4, 0,
         [this] {
             Form18Rules f(shell->state, dbs());
             f.Fm18_Read(kMainRiver, "2.0");
             f.distance = "2.2";
             // Reports the edit as the form would; the move to 2.2 is what Close has to write.
             f.Changed();
             return f.Close();
         }},
        {"trace level 修正", 7, 0,
         [this] {
             const auto p = pick(5);
             fdlgKonsekiSuiiRules f(shell->state, listState, dbs());
             if (f.Fm24_Read(p.river, p.distance) != 0)
                 return false;
             f.distance = "2.1";
             f.Changed();
             return f.Close();
         }},
        {"interpolated section tool", 3, 1,
         [this] {
             NaisoTool tool({[this]() -> jet::Database& { return work(); }, [this]() -> jet::Database& { return result(); }},
                            [] { return std::optional<SectionKind>(SectionKind::Present); });
             if (!tool.Open({"現況河道断面テーブル", SectionKind::Present, "内挿断面－現況河道"}, kMainRiver, "4.0"))
                 return false;
             tool.offset = "300";
             tool.direction = "上流";
             return tool.Command1_Click();
         }},
        {"automatic insertion", 3, 0,
         [this] {
             // This writer adds no row to the master table. Its one new section waits in
             // マスター未挿入保存テーブル, which is why that table is counted here and also searched by
             // sharedIds().
             const AutoDanmen::Databases db{work(), result()};
             return AutoDanmen::App_SetWorkDB(db, SectionKind::Present, 3) &&
                    AutoDanmen::App_MakeDanmen2(db, SectionKind::Present, {kMainRiver, 0.0f, 10.5f}, 4.4f) &&
                    work().scalar("SELECT COUNT(*) FROM マスター未挿入保存テーブル").toLong() == 1;
         }},
        {"supercritical insertion", 3, 4,
         [this] {
             // The written flow result must yield at least one row in the dialog, or there is
             // nothing to insert. Closed() follows the insertion, as when the user leaves the
             // dialog, and four master rows are expected in the end.
             fdlgSyaryuRules dialog(work(), result(), SectionKind::Present, data7312());
             if (!dialog.ShowModal() || dialog.rows.empty())
                 return false;
             dialog.cmdInsert_Click(1, 1);
             dialog.Closed();
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        // The reach is rebuilt for each case, so no writer sees the rows of the one before. The
        // first TearDown matches the SetUp googletest ran, and the last SetUp is matched by its
        // own TearDown.
        TearDown();
        SetUp();
        msg::ScriptedMessages boxes;
        // Both snapshots are taken after the rebuild and before the writer runs.
        const auto others = otherKinds(c.flag);
        const long rows = masterRows();
        ASSERT_TRUE(c.run());
        // A message of any sort fails the case. The prompt is streamed only on failure, so last()
        // is not called on an empty list.
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
        EXPECT_EQ(masterRows(), rows + c.addedRows);
        EXPECT_EQ(sharedIds(), std::vector<std::string>{});
        EXPECT_EQ(otherKinds(c.flag), others);
    }
}

} // namespace
