// The data program's writers on a master whose kinds share one id sequence and which older
// code left with a kind row above the last master id and one id on two kinds: a new record
// takes an id no row holds, a corrected one changes no row of another kind.
#include "pellock/rules/correction/kouzou.h"
#include "pellock/rules/registration/structure.h"
#include "pellock/rules/correction/syokusei.h"
#include "pellock/rules/correction/zairyo.h"

#include "platform/text/cp932.h"
#include "pellock/testing/kindfiles.h"
#include "pellock/rules/registration/modulemain.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/store/recordids.h"
#include "fixtures/river/river.h"
#include "pellock/rules/registration/riverfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using pellocktest::KindFiles;

// The ids come back as a set, so an id that stands on two rows of one table counts once. The name
// is quoted because names such as その他/痕跡水位テーブル hold a slash.
std::set<std::int64_t> ids(jet::Database& m, const std::string& table)
{
    std::set<std::int64_t> out;
    for (auto c = m.openCursor("SELECT レコード情報 FROM " + jet::quoteName(table)); c.next();)
        out.insert(c.value(0).toLong());
    return out;
}

// Every id any table of the master holds.
std::set<std::int64_t> allIds(jet::Database& m)
{
    // Going by the table layouts brings in each table with a レコード情報 column, so a kind row that has
    // lost its master row still counts as holding its id.
    std::set<std::int64_t> out;
    for (const auto& t : store::tableLayouts(store::DbKind::Master))
        for (const auto& c : t.columns)
            if (c.name == "レコード情報") {
                const auto more = ids(m, t.name);
                out.insert(more.begin(), more.end());
            }
    return out;
}

// Joins into one text what a writer of the given kind must leave alone: the master rows of other
// flags, then the listed tables that are not the kind's own. Comparing the text before and after a
// run shows a changed, an added and a lost row alike.
std::string otherKinds(KindFiles& f, int flag, const std::vector<std::string>& kindTables)
{
    std::string rows;
    // The rowid order keeps the text the same for the same rows; without a fixed order two equal
    // states could compare as different.
    auto rs = f.master().openRecordset("SELECT * FROM 河川マスターテーブル WHERE 情報管理フラグ <> ? ORDER BY rowid",
                                       jet::RecordsetType::Snapshot, {flag});
    for (; !rs.isEOF(); rs.MoveNext())
        for (int i = 0; i < rs.fieldCount(); ++i)
            rows += rs.field(i).toString() + (i + 1 < rs.fieldCount() ? "|" : "\n");
    for (const char* t : {"流量配分テーブル", "計画河道断面テーブル", "現況河道断面テーブル", "河床材料テーブル", "植生テーブル",
                          "河川構造物テーブル", "その他/痕跡水位テーブル", "その他/観測水位・ハイドロテーブル", "水位時系列テーブル"})
        if (std::find(kindTables.begin(), kindTables.end(), t) == kindTables.end())
            rows += f.Dump(t);
    return rows;
}

// Each writer runs on fresh files, so the ids one case takes cannot influence the next. The damage
// is set up first, the snapshots are taken after it, and what the writer did is judged against
// those snapshots alone.
TEST(RecordIds, EveryWriterKeepsIdsApartFromTheOtherKinds)
{
    struct Case {
        const char* writer;
        int flag;
        std::vector<std::string> tables; // the kind's own
        std::function<bool(KindFiles&)> run;
    };
    const Case cases[] = {
        {"bed material 新規", 4, {"河床材料テーブル"},
         [](KindFiles& f) {
             pellock::ZairyoEditor e(f.state(), fixture::kMainRiver, fixture::kMainRiver);
             e.Open(0.0f);
             // The material of the sample shown, at a new distance.
             auto b = e.Boxes();
             b.distance = "5", b.bank = 1, b.position = "12";
             return e.New(b);
         }},
        {"bed material 修正 of an id another kind shares", 4, {"河床材料テーブル"},
         [](KindFiles& f) {
             // By the time this runs, the sample at 2.0 km shares its id with the trace level at
             // 5.0 km. The move to 2.5 must therefore find its master row by id and flag together:
             // an update by id alone would move the trace level too, which otherKinds would show.
             pellock::ZairyoEditor e(f.state(), fixture::kMainRiver, fixture::kMainRiver);
             e.Open(2.0f);
             auto b = e.Boxes();
             b.distance = "2.5";
             return e.Modify(b);
         }},
        {"structure 新規", 6, {"河川構造物テーブル"},
         [](KindFiles& f) {
             pellock::KouzouEditor piers(f.state(), 2, fixture::kMainRiver, fixture::kMainRiver);
             piers.Open(0.0f);
             return piers.New({"9.5", "", {"1", "", "", "", ""}});
         }},
        {"vegetation 新規", 5, {"植生テーブル"},
         [](KindFiles& f) {
             pellock::SyokuseiEditor e(f.state(), fixture::kMainRiver, fixture::kMainRiver, 2004);
             e.Open(4.0f);
             pellock::SyokuseiBoxes b;
             b.distance = "5", b.bank = 1, b.position = "15", b.year = "2004";
             b.width = "10", b.length = "20", b.height = "5", b.branches = "1", b.density = 1, b.tree = 2;
             return e.New(b);
         }},
        {"structure import", 6, {"河川構造物テーブル"},
         [](KindFiles& f) {
             // A weir's crest above the bed where it stands.
             const std::string items = "    20.000     2.000     3.000     4.000     5.000     6.000         7";
             // An identity line is a 0, the river's field, the name padded to 20, the distance and
             // the type. Each one is followed by an item line, so this single import stores two
             // structures.
             auto identity = [](const std::string& name, const std::string& distance, const std::string& type) {
                 return "0" + riverfile::RiverField(fixture::kMainRiver) + cp932::padRight(name, 20) + distance + type;
             };
             pellock::StructureImport kind;
             return f.Import(kind,
                             f.Write("kouzou.txt", {identity("堰", "     1.000", "         1"), items,
                                                    identity("橋", "     2.000", "         2"), items}),
                             fixture::kMainRiver);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        KindFiles f;
        fixture::interleaveRecordIds(f.master(), store::DbKind::Master);
        // A series point whose record older code deleted, above the last master id.
        const std::int64_t orphan = ids(f.master(), "河川マスターテーブル").size() + 1;
        // The point has no master row, so a writer that counted on from the master table alone
        // could take this id, and the point would then pass to the new record.
        f.master().execute("INSERT INTO 水位時系列テーブル (レコード情報, 順序, 水位) VALUES (?, 1, 9.5)", {orphan});
        // And gave the trace level at 5.0 km the id of the bed material sample at 2.0 km.
        const auto sample = f.master().scalar("SELECT レコード情報 FROM 河川マスターテーブル WHERE 情報管理フラグ = 4 AND "
                                              "支流名 = ? AND 距離標 = 2", {fixture::kMainRiver});
        const auto trace = f.master().scalar("SELECT レコード情報 FROM 河川マスターテーブル WHERE 情報管理フラグ = 7 AND 距離標 = 5");
        // The flag keeps this update to the trace level's own master row. Its kind row follows in
        // the next statement, so that master and kind row still agree on the id.
        f.master().execute("UPDATE 河川マスターテーブル SET レコード情報 = ? WHERE レコード情報 = ? AND 情報管理フラグ = 7", {sample, trace});
        f.master().execute("UPDATE [その他/痕跡水位テーブル] SET レコード情報 = ? WHERE レコード情報 = ?", {sample, trace});
        msg::ScriptedMessages boxes;
        // The first set covers all tables with ids, the second the master table alone. The
        // orphan's id is in the first and not in the second, which is how a new record that took
        // it is caught.
        const auto before = allIds(f.master());
        const auto masterBefore = ids(f.master(), "河川マスターテーブル");
        const std::string others = otherKinds(f, c.flag, c.tables);

        ASSERT_TRUE(c.run(f)) << boxes.last().prompt;
        // A correction is not expected to add an id; the loop then has nothing to check and the
        // comparison after it decides the case.
        for (std::int64_t id : ids(f.master(), "河川マスターテーブル"))
            if (!masterBefore.count(id)) {
                EXPECT_FALSE(before.count(id)) << "a new record took the id " << id << " another row holds";
            }
        EXPECT_EQ(otherKinds(f, c.flag, c.tables), others);
    }
}

TEST(RecordIds, DuplicateIdsAreNamedOnceAtStartUpAndLeftAsTheyAre)
{
    {
        // The untouched root is the control: it must start without a box, so the box further down
        // can come only from the ids changed there.
        pellocktest::PellockRoot clean(true);
        msg::ScriptedMessages boxes;
        ASSERT_EQ(ModuleMain::Main(clean.state), ModuleMain::Started::Running);
        EXPECT_TRUE(boxes.shown().empty());
    }
    pellocktest::PellockRoot r(true);
    std::string rows;
    {
        // The block closes this handle before Main starts on the same root.
        auto m = jet::Database::open(r.root + "/Master/Master.mdb");
        // Id 7 now stands on three rows and, after the next statement, id 3 on two. The box must
        // still read "3, 7", with each id named once however many rows share it.
        m->execute("UPDATE 河川マスターテーブル SET レコード情報 = 7 WHERE レコード情報 IN (8, 9)");
        m->execute("UPDATE 河川マスターテーブル SET レコード情報 = 3 WHERE レコード情報 = 4");
        rows = pellocktest::PellockRoot::dump(*m, "河川マスターテーブル");
    }
    msg::ScriptedMessages boxes;
    ASSERT_EQ(ModuleMain::Main(r.state), ModuleMain::Started::Running);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("Master.mdb：3, 7\r\n"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(pellocktest::PellockRoot::dump(*r.state.gdbMaster, "河川マスターテーブル"), rows);
}

} // namespace
