#include "platform/jet/jet.h"
#include "platform/jet/testing/commithook.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/crashfiles.h"
#include "platform/testing/otherprogram.h"
#include "platform/testing/scratch.h"
#include "platform/testing/synccalls.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using namespace jet;

namespace {

class JetTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"jet_test"};
    fs::path dir = scratch.path();
    std::string file(const std::string& name) const { return (dir / name).string(); }

    // A river table in Jet types: id key, name, a SINGLE distance, a DOUBLE and a memo.
    std::shared_ptr<Database> riverDb(const std::string& name)
    {
        auto db = Database::create(file(name));
        createTable(*db, "河川",
                    {{"レコード情報", "LONG"}, {"支流名", "TEXT(19)"}, {"距離標", "SINGLE"}, {"標高", "DOUBLE"},
                     {"メモ", "TEXT(255)"}},
                    {"レコード情報"});
        return db;
    }
    void addRiver(Database& db, int id, const std::string& name, double km)
    {
        db.execute("INSERT INTO 河川 (レコード情報, 支流名, 距離標) VALUES (?, ?, ?)", {id, name, km});
    }
    // A river database grown to 2000 rows of names `width` long, cut back to `kept` (free
    // pages for a compaction to drop) and holding a saved query; returns its path.
    std::string thinnedRiverDb(const std::string& name, int width, int kept)
    {
        auto db = riverDb(name);
        {
            Transaction trans(*db);
            for (int id = 1; id <= 2000; ++id)
                addRiver(*db, id, std::string(std::size_t(width), 'x'), id);
            trans.commit();
        }
        db->execute("DELETE FROM 河川 WHERE レコード情報 > ?", {kept});
        db->createQueryDef("Q_kept", "SELECT * FROM 河川");
        return file(name);
    }
    long count(Database& db, const std::string& table)
    {
        return long(db.scalar("SELECT COUNT(*) FROM " + quoteName(table)).toLong());
    }
};

} // namespace

TEST_F(JetTest, RefusesFilesThatAreNotSqliteAndLeavesThemAlone)
{
    struct Case {
        const char* name;
        std::string bytes;
        int number;
    };
    for (const Case& c : {Case{"jet.mdb", std::string("\0\1\0\0Standard Jet DB\0", 19), ErrNotADatabase},
                          Case{"empty.mdb", "", ErrNotADatabase},
                          Case{"text.mdb", "SQLite format 2\n", ErrNotADatabase}}) {
        std::string path = file(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        auto before = fs::last_write_time(path);
        try {
            Database::open(path);
            FAIL() << c.name;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadFile(path), c.bytes);
        EXPECT_EQ(fs::last_write_time(path), before);
        EXPECT_FALSE(fs::exists(path + "-journal"));
    }
    try {
        Database::open(file("missing.mdb"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrFileNotFound);
        EXPECT_NE(std::string(e.what()).find("missing.mdb"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(file("missing.mdb")));
}

TEST_F(JetTest, SingleColumnsHoldFloatValues)
{
    auto db = riverDb("a.mdb");
    db->execute("INSERT INTO 河川 (レコード情報, 距離標, 標高) VALUES (1, 12.3, 12.3)");
    addRiver(*db, 2, "b", 12.3);
    {
        Recordset rs = db->openRecordset("河川", RecordsetType::Table);
        rs.AddNew();
        rs.set("レコード情報", 3);
        rs.set("距離標", 12.3);
        rs.Update();
    }
    db->execute("INSERT INTO 河川 VALUES (?, ?, ?, ?, ?)", {4, "c", 12.3, 12.3, ""});
    db->execute("INSERT INTO 河川 (レコード情報, 距離標) VALUES (5, 0), (6, ?)", {12.3});
    db->execute("UPDATE 河川 SET 距離標 = ?, 標高 = ? WHERE レコード情報 = ?", {12.3, 12.3, 1});
    db->executeNamed("UPDATE 河川 SET 距離標 = :km WHERE レコード情報 = 5", {{"km", 12.3}});
    Recordset rs = db->openRecordset("SELECT 距離標, 標高 FROM 河川 ORDER BY レコード情報", RecordsetType::Snapshot);
    for (int i = 0; i < 6; ++i, rs.MoveNext()) {
        EXPECT_EQ(rs["距離標"].toDouble(), double(12.3f));
        EXPECT_EQ(rs["距離標"].toString(), "12.3");
    }
    rs.MoveFirst();
    EXPECT_EQ(rs["標高"].toDouble(), 12.3);
    // Parameters and recordset writes are stored rounded, so a float key finds them; a
    // DOUBLE column keeps the double.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 河川 WHERE 距離標 = ?", {12.3f}).toLong(), 6);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 河川 WHERE 標高 = ?", {12.3}).toLong(), 2);
    EXPECT_EQ(db->scalar("SELECT typeof(距離標) FROM 河川 WHERE レコード情報 = 3").toString(), "real");
    EXPECT_EQ(db->fields("河川")[2].type, "SINGLE");
}

TEST_F(JetTest, APreparedActionRunsAgainWithNewValuesAndRoundsSingles)
{
    auto db = riverDb("a.mdb");
    PreparedAction insert = db->prepare("INSERT INTO 河川 (レコード情報, 支流名, 距離標, 標高) VALUES (?, ?, ?, ?)");
    {
        Transaction trans(*db);
        for (int id = 1; id <= 3; ++id)
            EXPECT_EQ(insert.execute({id, "r" + std::to_string(id), 12.3 * id, 12.3 * id}), 1);
        trans.commit();
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 河川 WHERE 距離標 = ?", {float(12.3 * 2)}).toLong(), 1);
    EXPECT_EQ(db->scalar("SELECT 標高 FROM 河川 WHERE レコード情報 = 3").toDouble(), 12.3 * 3);
    // A failed run leaves the statement usable.
    EXPECT_THROW(insert.execute({1, "dup", 0.0, 0.0}), Error);
    EXPECT_EQ(insert.execute({4, "r4", 0.0, 0.0}), 1);
    EXPECT_EQ(count(*db, "河川"), 4);
}

// The same action text run again is kept prepared: a failure in between leaves it usable and
// the file free for another writer, and a new layout of its table is taken up.
TEST_F(JetTest, AnActionRunAgainFollowsFailuresAndLayoutChanges)
{
    auto db = riverDb("a.mdb");
    const std::string insert = "INSERT INTO 河川 (レコード情報, 距離標) VALUES (?, ?)";
    EXPECT_EQ(db->execute(insert, {1, 12.3}), 1);
    EXPECT_THROW(db->execute(insert, {1, 0.5}), Error);
    EXPECT_THROW(db->execute(insert, {2}), Error);
    {
        auto other = Database::open(file("a.mdb"));
        EXPECT_EQ(other->execute("UPDATE 河川 SET 支流名 = 'x'"), 1);
    }
    EXPECT_EQ(db->execute(insert, {2, 12.3}), 1);
    EXPECT_EQ(db->execute("DELETE FROM 河川 WHERE レコード情報 = ?", {1}), 1);
    EXPECT_EQ(db->recordsAffected(), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 河川 WHERE 距離標 = ?", {12.3f}).toLong(), 1);

    db->execute("DROP TABLE 河川");
    createTable(*db, "河川", {{"レコード情報", "LONG"}, {"距離標", "DOUBLE"}}, {"レコード情報"});
    EXPECT_EQ(db->execute(insert, {3, 12.3}), 1);
    EXPECT_EQ(db->scalar("SELECT 距離標 FROM 河川").toDouble(), 12.3);
}

TEST_F(JetTest, ACursorReadsForwardInTheOrderAsked)
{
    auto db = riverDb("a.mdb");
    addRiver(*db, 2, "b", 12.3);
    addRiver(*db, 1, "a", 0.1);
    db->execute("INSERT INTO 河川 (レコード情報) VALUES (3)");
    // Jet dialect and parameters as everywhere else.
    Cursor rows = db->openCursor("SELECT TOP 3 レコード情報, 距離標, 支流名 FROM 河川 WHERE レコード情報 > ? ORDER BY レコード情報", {0});
    std::vector<std::tuple<long, double, bool>> seen;
    while (rows.next())
        seen.emplace_back(long(rows.value(0).toLong()), rows.value(1).toDouble(), rows.isNull(2));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_tuple(1L, double(0.1f), false));
    EXPECT_EQ(seen[1], std::make_tuple(2L, double(12.3f), false));
    EXPECT_EQ(seen[2], std::make_tuple(3L, 0.0, true));
    EXPECT_FALSE(rows.next());

    Cursor none = db->openCursor("SELECT * FROM 河川 WHERE レコード情報 < 0");
    EXPECT_FALSE(none.next());
    try {
        db->openCursor("SELECT * FROM 無いテーブル");
        FAIL() << "a missing table opens no cursor";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrTableNotFound);
    }
}

TEST_F(JetTest, ACursorsTypedReadsConvertAsValuesDo)
{
    auto db = riverDb("a.mdb");
    db->execute("INSERT INTO 河川 VALUES (1, '長川', ?, ?, ' 12.5 ')", {12.3, 2.675});
    db->execute("INSERT INTO 河川 (レコード情報, メモ) VALUES (2, '12.5x')");
    // Stored kinds beside each other: SINGLE, DOUBLE, text, Null, whole numbers, and a
    // number in a column of no declared type.
    Cursor rows = db->openCursor("SELECT 距離標, 標高, 支流名, メモ, レコード情報, -7, 3.5, NULL FROM 河川 ORDER BY レコード情報");
    int seen = 0;
    while (rows.next()) {
        ++seen;
        for (int c = 0; c < 8; ++c) {
            const Value v = rows.value(c);
            SCOPED_TRACE("row " + std::to_string(seen) + " column " + std::to_string(c));
            EXPECT_EQ(rows.isNull(c), v.isNull());
            EXPECT_EQ(rows.toLong(c), v.toLong());
            EXPECT_EQ(rows.toDouble(c), v.toDouble());
            EXPECT_EQ(rows.toDoubleOrNull(c), v.isNull() ? std::nullopt : std::optional<double>(v.toDouble()));
            EXPECT_EQ(std::string(rows.text(c)), v.toString());
        }
    }
    EXPECT_EQ(seen, 2);
    // SINGLE read as the float it is; text that is a number converts.
    Cursor first = db->openCursor("SELECT 距離標, メモ FROM 河川 WHERE レコード情報 = 1");
    ASSERT_TRUE(first.next());
    EXPECT_EQ(first.toDouble(0), double(12.3f));
    EXPECT_EQ(first.toDouble(1), 12.5);
    EXPECT_EQ(first.text(1), " 12.5 ");
    EXPECT_FALSE(first.next());
    EXPECT_THROW(first.toDouble(0), Error);
}

TEST_F(JetTest, QuotesInValuesAreStoredUnchanged)
{
    auto db = riverDb("a.mdb");
    const std::string name = "O'Hare";
    const std::string memo = "x'; DROP TABLE 河川; --";
    addRiver(*db, 1, name, 0.0);
    db->executeNamed("UPDATE 河川 SET メモ = :memo WHERE 支流名 = :river",{{"memo", memo}, {"river", name}});
    {
        Recordset rs = db->openRecordset("SELECT * FROM 河川 WHERE 支流名 = ?", RecordsetType::Dynaset, {name});
        ASSERT_FALSE(rs.isEOF());
        rs.Edit();
        rs.set("支流名", name + "\"");
        rs.Update();
    }
    Recordset rs = db->openRecordset("河川");
    EXPECT_EQ(rs["支流名"].toString(), name + "\"");
    EXPECT_EQ(rs["メモ"].toString(), memo);
    EXPECT_TRUE(db->tableExists("河川"));
    // Text compares without regard to case, as Jet's did.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 河川 WHERE 支流名 = ?", {"o'hARE\""}).toInt(), 1);
}

TEST_F(JetTest, RecordsetMovesAndEdits)
{
    auto db = riverDb("a.mdb");
    {
        Recordset rs = db->openRecordset("河川");
        EXPECT_TRUE(rs.isBOF());
        EXPECT_TRUE(rs.isEOF());
        EXPECT_EQ(rs.RecordCount(), 0);
        EXPECT_THROW(rs.MoveFirst(), Error);
        try {
            rs["支流名"];
            FAIL();
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), ErrNoCurrentRecord);
        }
        for (int id : {30, 10, 20}) {
            rs.AddNew();
            rs.set("レコード情報", id);
            rs.set("支流名", "r" + std::to_string(id));
            rs.Update();
        }
        EXPECT_EQ(rs.RecordCount(), 3);
    }
    // Stored order is insertion order, not key order.
    Recordset rs = db->openRecordset("河川", RecordsetType::Dynaset);
    std::vector<int> ids;
    for (; !rs.isEOF(); rs.MoveNext())
        ids.push_back(rs["レコード情報"].toInt());
    EXPECT_EQ(ids, (std::vector<int>{30, 10, 20}));
    EXPECT_THROW(rs.MoveNext(), Error);
    rs.MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    rs.MovePrevious();
    rs.Delete();
    EXPECT_EQ(rs.RecordCount(), 2);
    try {
        rs["支流名"];
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrRecordDeleted);
    }
    rs.MovePrevious();
    EXPECT_EQ(rs["レコード情報"].toInt(), 30);
    rs.MovePrevious();
    EXPECT_TRUE(rs.isBOF());
    EXPECT_EQ(count(*db, "河川"), 2);
    try {
        rs.MoveFirst();
        rs["無い列"];
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrItemNotFound);
    }
    // A join is read-only; a duplicate key is 3022.
    Recordset join = db->openRecordset("SELECT a.支流名 FROM 河川 a, 河川 b WHERE a.レコード情報 = b.レコード情報");
    EXPECT_FALSE(join.updatable());
    EXPECT_THROW(join.AddNew(), Error);
    try {
        addRiver(*db, 30, "dup", 0);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrDuplicateKey);
    }
}

TEST_F(JetTest, SeekOnPrimaryKey)
{
    auto db = riverDb("a.mdb");
    for (int id : {1, 2, 4, 9})
        addRiver(*db, id, "r", 0);
    Recordset rs = db->openRecordset("河川", RecordsetType::Table);
    rs.setIndex("PrimaryKey");
    struct Case {
        const char* op;
        int key;
        bool found;
        int at;
    };
    for (const Case& c : {Case{"=", 4, true, 4}, Case{"=", 3, false, 0}, Case{">=", 3, true, 4}, Case{">", 4, true, 9},
                          Case{"<=", 8, true, 4}, Case{"<", 1, false, 0}}) {
        rs.Seek(c.op, {c.key});
        EXPECT_EQ(!rs.NoMatch(), c.found) << c.op << c.key;
        if (c.found) {
            EXPECT_EQ(rs["レコード情報"].toInt(), c.at) << c.op << c.key;
        }
    }
    Recordset dyn = db->openRecordset("河川");
    EXPECT_THROW(dyn.setIndex("PrimaryKey"), Error);

    // The first-match find on any recordset.
    db->execute("UPDATE 河川 SET 支流名 = 'Naruse' WHERE レコード情報 IN (2, 9)");
    dyn = db->openRecordset("SELECT * FROM 河川 ORDER BY レコード情報", RecordsetType::Snapshot);
    dyn.FindFirst("支流名", "NARUSE");
    EXPECT_FALSE(dyn.NoMatch());
    EXPECT_EQ(dyn["レコード情報"].toInt(), 2);
    dyn.FindNext("支流名", "naruse");
    EXPECT_EQ(dyn["レコード情報"].toInt(), 9);
    dyn.FindNext("支流名", "naruse");
    EXPECT_TRUE(dyn.NoMatch());
    EXPECT_EQ(dyn["レコード情報"].toInt(), 9);
    dyn.FindFirst("レコード情報", 4.0);
    EXPECT_EQ(dyn["支流名"].toString(), "r");
}

TEST_F(JetTest, SavedQueriesWithParameters)
{
    auto db = riverDb("a.mdb");
    addRiver(*db, 1, "本川", 1.0);
    addRiver(*db, 2, "本川", 2.0);
    addRiver(*db, 3, "支川", 1.5);
    db->createQueryDef("Q_距離BY河川", "SELECT * FROM 河川 WHERE 支流名 = :kasenmei AND 距離標 <= :kyori ORDER BY 距離標",
                       {"kasenmei", "kyori"});
    try {
        db->createQueryDef("Q_距離BY河川", "SELECT 1");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrObjectExists);
    }
    QueryDef q = db->queryDef("Q_距離BY河川");
    EXPECT_EQ(q.parameterNames(), (std::vector<std::string>{"kasenmei", "kyori"}));
    q.setParameter("kasenmei", "本川");
    q.setParameter("kyori", 1.5);
    Recordset rs = q.openRecordset(RecordsetType::Snapshot);
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs["レコード情報"].toInt(), 1);
    // A named action query: append, execute, delete.
    QueryDef del = db->createQueryDef("Delete Tbl1", "DELETE * FROM 河川 WHERE 支流名 = '支川'");
    del.execute();
    EXPECT_EQ(del.recordsAffected(), 1);
    EXPECT_TRUE(db->queryDefExists("Delete Tbl1"));
    db->deleteQueryDef("Delete Tbl1");
    EXPECT_FALSE(db->queryDefExists("Delete Tbl1"));
    EXPECT_EQ(db->queryDefNames(), std::vector<std::string>{"Q_距離BY河川"});
    try {
        db->deleteQueryDef("Delete Tbl1");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrItemNotFound);
    }
    EXPECT_EQ(db->tableNames(), std::vector<std::string>{"河川"});
}

TEST_F(JetTest, JetDialectIsTranslated)
{
    auto db = riverDb("a.mdb");
    for (int id = 1; id <= 5; ++id)
        addRiver(*db, id, "r", id * 0.5);
    EXPECT_EQ(db->scalar("SELECT DISTINCTROW TOP 1 レコード情報 FROM [河川] WHERE [距離標] < 2 ORDER BY 距離標 DESC").toInt(), 3);
    Recordset rs = db->openRecordset("select top 2 * from 河川 order by レコード情報 desc");
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(db->execute("DELETE * FROM 河川 WHERE 支流名 = 'r' AND レコード情報 > 3"), 2);
    EXPECT_EQ(count(*db, "河川"), 3);

    // An update through a join changes the table its assignments name.
    createTable(*db, "断面", {{"レコード情報", "LONG"}, {"設定", "INTEGER"}, {"幅", "SINGLE"}});
    db->execute("INSERT INTO 断面 (レコード情報, 設定) VALUES (1, 0), (2, 0), (3, 0)");
    for (const char* sql :
         {"UPDATE DISTINCTROW 河川 INNER JOIN 断面 ON 河川.レコード情報 = 断面.レコード情報 SET 断面.設定 = 断面.設定 + 2, "
          "[断面].[幅] = 1.5 WHERE 距離標 > 0.6 AND (距離標 < 1.1)",
          "UPDATE 断面 INNER JOIN 河川 ON 河川.レコード情報 = 断面.レコード情報 SET 断面.設定 = 断面.設定 + 2 WHERE 距離標 = 1"})
        EXPECT_EQ(db->execute(sql), 1) << sql;
    Recordset sections = db->openRecordset("SELECT 設定, 幅 FROM 断面 ORDER BY レコード情報", RecordsetType::Snapshot);
    std::vector<std::string> seen;
    for (; !sections.isEOF(); sections.MoveNext())
        seen.push_back(sections.field(0).toString() + "/" + sections.field(1).toString());
    EXPECT_EQ(seen, (std::vector<std::string>{"0/", "4/1.5", "0/"}));
}

TEST_F(JetTest, CopiesIntoAnotherFileMatchColumnsByName)
{
    auto target = Database::create(file("work.mdb"));
    // Other column order, a column the source lacks, and one of the source's missing.
    createTable(*target, "河川", {{"支流名", "TEXT(19)"}, {"平均流速", "SINGLE"}, {"レコード情報", "LONG"}, {"距離標", "SINGLE"}});
    target->close();
    auto source = riverDb("master.mdb");
    addRiver(*source, 1, "本川", 1.25);
    addRiver(*source, 2, "支川", 2.5);
    std::string work = file("work.mdb");
    EXPECT_EQ(source->execute("INSERT INTO 河川 IN \"" + work + "\" SELECT * FROM 河川 WHERE 支流名 = ?", {"本川"}), 1);
    EXPECT_EQ(source->execute("INSERT INTO 河川 IN '" + work + "' SELECT 河川.* FROM 河川 WHERE レコード情報 = 2"), 1);
    auto check = Database::open(work);
    Recordset rs = check->openRecordset("SELECT * FROM 河川 ORDER BY レコード情報", RecordsetType::Snapshot);
    EXPECT_EQ(rs["支流名"].toString(), "本川");
    EXPECT_EQ(rs["距離標"].toDouble(), 1.25);
    EXPECT_TRUE(rs["平均流速"].isNull());
    // A column list may come before IN; DELETE reaches the other file too.
    source->execute("INSERT INTO 河川 (支流名, レコード情報) IN \"" + work + "\" SELECT 支流名, レコード情報 + 10 FROM 河川");
    source->execute("INSERT INTO 河川 IN \"" + work + "\" (支流名, レコード情報) SELECT 支流名, レコード情報 + 20 FROM 河川");
    EXPECT_EQ(count(*check, "河川"), 6);
    EXPECT_EQ(source->execute("DELETE * FROM 河川 IN \"" + work + "\" WHERE レコード情報 > 10"), 4);
    EXPECT_EQ(count(*check, "河川"), 2);
    try {
        source->execute("INSERT INTO 河川 IN \"" + file("none.mdb") + "\" SELECT * FROM 河川");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrFileNotFound);
    }
    // A double quote in the file's name is doubled in the SQL and read back.
    const std::string odd = file("a\"b.mdb");
    fs::copy_file(work, odd);
    EXPECT_EQ(source->execute("DELETE * FROM 河川 IN " + quoteFile(odd) + " WHERE レコード情報 = 1"), 1);
    EXPECT_EQ(count(*check, "河川"), 2);

    // Read from the other file, copied from it by name, updated in it: the connection of the
    // work file takes the master's rows in.
    EXPECT_EQ(check->scalar("SELECT COUNT(*) FROM 河川 IN \"" + file("master.mdb") + "\" WHERE 支流名 = ?", {"支川"}).toLong(), 1);
    check->execute("DELETE FROM 河川");
    EXPECT_EQ(check->execute("INSERT INTO 河川 SELECT * FROM 河川 IN \"" + file("master.mdb") + "\" WHERE レコード情報 = 2"), 1);
    EXPECT_EQ(check->execute("INSERT INTO 河川 SELECT 河川.* FROM 河川 IN \"" + file("master.mdb") + "\", 河川 IN \"" +
                             file("master.mdb") + "\" AS m WHERE 河川.レコード情報 = m.レコード情報 AND m.レコード情報 = 1"),
              1);
    Recordset copied = check->openRecordset("SELECT * FROM 河川 ORDER BY レコード情報", RecordsetType::Snapshot);
    EXPECT_EQ(copied["支流名"].toString(), "本川");
    EXPECT_EQ(copied["距離標"].toDouble(), 1.25);
    EXPECT_EQ(check->execute("UPDATE 河川 IN \"" + file("master.mdb") + "\" SET 支流名 = 'x' WHERE レコード情報 = (SELECT MIN(レコード情報) FROM 河川 IN \"" + file("master.mdb") + "\")"), 1);
    EXPECT_EQ(source->scalar("SELECT 支流名 FROM 河川 WHERE レコード情報 = 1").toString(), "x");
    EXPECT_EQ(check->scalar("SELECT COUNT(*) FROM 河川 WHERE 支流名 = 'x'").toLong(), 0) << "the work file's own table is left";
}

TEST_F(JetTest, NamesHoldingClosingBracketsAndQuotesAreEscaped)
{
    auto db = Database::create(file("odd.mdb"));
    const std::string table = "表]\"x", key = "番]号", text = "名\"前";
    createTable(*db, table, {{key, "LONG"}, {text, "TEXT(19)"}}, {key});
    db->addColumn(table, "追]加", "LONG");
    {
        Recordset rs = db->openRecordset(table);
        rs.AddNew();
        rs.set(key, 1);
        rs.set(text, "a");
        rs.Update();
        rs.MoveFirst();
        rs.Edit();
        rs.set("追]加", 7);
        rs.Update();
    }
    EXPECT_EQ(count(*db, table), 1);
    // Named parameters into another file: the translation's schema-qualified target is read back.
    auto work = Database::create(file("work.mdb"));
    createTable(*work, table, {{key, "LONG"}, {text, "TEXT(19)"}});
    db->executeNamed("INSERT INTO " + quoteName(table) + " IN " + quoteFile(file("work.mdb")) + " (" + quoteName(key) + ", " +
                         quoteName(text) + ") VALUES (:k, :t)",
                     {{"k", 2}, {"t", "b"}});
    Recordset rs = work->openRecordset("SELECT * FROM " + quoteName(table), RecordsetType::Dynaset);
    EXPECT_EQ(rs[key].toInt(), 2);
    EXPECT_EQ(rs[text].toString(), "b");
    rs.Delete();
    EXPECT_EQ(count(*work, table), 0);
}

TEST_F(JetTest, NestedTransactionRolledBackInsideCommittedOne)
{
    riverDb("a.mdb")->close();
    riverDb("b.mdb")->close();
    riverDb("c.mdb")->close();
    Workspace ws;
    auto a = ws.openDatabase(file("a.mdb"));
    auto b = ws.openDatabase(file("b.mdb"));
    std::string c = file("c.mdb");
    {
        Transaction outer(ws);
        addRiver(*a, 1, "kept", 0);
        addRiver(*b, 1, "kept", 0);
        a->execute("INSERT INTO 河川 IN \"" + c + "\" SELECT * FROM 河川");
        {
            Transaction inner(ws);
            EXPECT_EQ(ws.depth(), 2);
            addRiver(*a, 2, "dropped", 0);
            addRiver(*b, 3, "dropped", 0);
            a->execute("INSERT INTO 河川 IN \"" + c + "\" SELECT * FROM 河川 WHERE レコード情報 = 2");
            inner.rollback();
        }
        addRiver(*b, 4, "kept", 0);
        outer.commit();
        EXPECT_THROW(outer.commit(), Error);
    }
    EXPECT_EQ(ws.depth(), 0);
    EXPECT_EQ(count(*a, "河川"), 1);
    EXPECT_EQ(count(*b, "河川"), 2);
    EXPECT_EQ(b->scalar("SELECT COUNT(*) FROM 河川 WHERE 支流名 = 'dropped'").toInt(), 0);
    EXPECT_EQ(count(*Database::open(c), "河川"), 1);

    // A rollback of the outer transaction takes the inner committed work with it.
    {
        Transaction outer(*a);
        addRiver(*a, 5, "gone", 0);
        Transaction inner(*a);
        addRiver(*a, 6, "gone", 0);
        inner.commit();
    }
    EXPECT_EQ(count(*a, "河川"), 1);

    // A rolled-back outermost transaction leaves the file byte for byte as it was.
    const std::string bytes = ReadFile(file("a.mdb"));
    {
        Transaction trans(ws);
        a->execute("DELETE FROM 河川");
        addRiver(*a, 7, "gone", 0);
    }
    EXPECT_TRUE(ReadFile(file("a.mdb")) == bytes);
    EXPECT_EQ(count(*a, "河川"), 1);

    // Closing ends the transaction: a later rollback has none to end.
    {
        Transaction trans(*a);
        addRiver(*a, 8, "gone", 0);
        a->close();
        EXPECT_THROW(trans.rollback(), Error);
    }
    EXPECT_EQ(count(*Database::open(file("a.mdb")), "河川"), 1);
}

// A change over two databases of a workspace takes effect in both or in neither: killed after
// either file has committed, or failing at the second, both files are as they were once opened
// again; whole, both hold it; nothing is left beside them.
TEST_F(JetTest, ACommitOverTwoDatabasesTakesEffectInBothOrNeither)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    const auto change = [&](Workspace& ws, int id) {
        auto master = ws.openDatabase(file("Master.MDB"));
        auto result = ws.openDatabase(file("result.MDB"));
        Transaction trans(ws);
        addRiver(*master, id, "flow", 1);
        addRiver(*result, id, "flow", 1);
        trans.commit();
    };
    const auto rows = [&](const std::string& name) { return count(*Database::open(file(name)), "河川"); };
    // SQLite's own journals aside (a cold one may stay after a kill).
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find("-journal") == std::string::npos ||
                e.path().filename().string().find(".held") != std::string::npos)
                found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    for (const std::string killedAfter : {"Master.MDB", "result.MDB"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Workspace ws;
            setAfterEachCommit(ws, [&](const std::string& path) {
                if (fs::path(path).filename() == killedAfter)
                    ::raise(SIGKILL);
            });
            change(ws, 1);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << killedAfter;
        EXPECT_EQ(rows("result.MDB"), 0) << killedAfter;
        EXPECT_EQ(rows("Master.MDB"), 0) << killedAfter;
        EXPECT_EQ(names(), (std::vector<std::string>{"Master.MDB", "result.MDB"})) << killedAfter;
    }

    // The second file cannot be had (a reader holds it past the wait): neither changes.
    {
        const jet::testing::LockWaitLimit shortWait(std::chrono::milliseconds(300));
        Workspace readers;
        auto reader = readers.openDatabase(file("result.MDB"));
        Transaction reading(readers);
        EXPECT_EQ(count(*reader, "河川"), 0);
        Workspace ws;
        EXPECT_THROW(change(ws, 2), Error);
    }
    EXPECT_EQ(rows("Master.MDB"), 0);
    EXPECT_EQ(rows("result.MDB"), 0);

    Workspace ws;
    change(ws, 3);
    EXPECT_EQ(rows("Master.MDB"), 1);
    EXPECT_EQ(rows("result.MDB"), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Master.MDB", "result.MDB"}));
}

// A disk that fills up inside a transaction: the engine rolls the whole transaction back,
// and nothing the program does after the error is kept outside it; the error names the file
// and the cause.
TEST_F(JetTest, AFullDiskInsideATransactionKeepsNothingOfIt)
{
    auto db = riverDb("work.mdb");
    addRiver(*db, 1, "kept", 0);
    const long pages = long(db->scalar("PRAGMA page_count").toLong());
    db->execute("PRAGMA max_page_count = " + std::to_string(pages + 2));
    {
        Transaction trans(*db);
        try {
            for (int id = 2; id < 100000; ++id)
                addRiver(*db, id, std::string(200, 'x'), id);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "ファイル '" + file("work.mdb") + "' に書き込めません。ディスクの空き領域が不足しています。");
        }
        EXPECT_THROW(addRiver(*db, 200000, "after", 0), Error);
        EXPECT_THROW(db->execute("DELETE FROM 河川"), Error);
        EXPECT_THROW(trans.commit(), Error);
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(count(*db, "河川"), 1);
    addRiver(*db, 2, "next", 0);
    EXPECT_EQ(count(*db, "河川"), 2) << "the next transaction works as ever";
}

namespace {

// Another program (named `name`) writing the database: it has written row `id` when this
// returns, and commits `heldMs` later.
pid_t writeInAnotherProgram(const std::string& path, const char* name, int id, int heldMs)
{
    return testsupport::HoldInAnotherProgram(name, [&](const std::function<void()>& held) {
        auto db = Database::open(path);
        Transaction trans(*db);
        db->execute("INSERT INTO 河川 (レコード情報, 支流名) VALUES (?, 'other')", {id});
        held();
        ::usleep(useconds_t(heldMs) * 1000);
        trans.commit();
    });
}

// The first column of the first row of `sql`, read through SQLite alone as another program
// would; -1 when the read fails.
int rawScalar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return n;
}

} // namespace

// A write transaction begun while another program writes the file waits for it, so that what
// it reads first (the highest record id, say) is what it writes after, however long the other
// takes; after a moment the wait shows a box naming that program. Only キャンセル or a holder
// that keeps the file past the limit ends it, with one error naming the file, the program and
// that the user may try again.
TEST_F(JetTest, AWriteTransactionWaitsOutAnotherProgramsWriteUntilCancelledOrTheLimit)
{
    riverDb("Master.MDB")->close();
    auto master = Database::open(file("Master.MDB"));
    const auto writeAfter = [&] {
        Transaction trans(*master);
        const int highest = int(master->scalar("SELECT MAX(レコード情報) FROM 河川").toLong());
        addRiver(*master, highest + 1, "after", 0);
        trans.commit();
        return highest;
    };
    const auto lockedError = [&](pid_t other) {
        return "ファイル '" + file("Master.MDB") + "' は別のプログラムがロックしています。ロックしているプログラム： pellock (PID " +
               std::to_string(other) + ")。そのプログラムの処理が終わってから、もう一度実行してください。";
    };
    int status = 0;
    {
        msg::ScriptedMessages boxes;
        // Longer than any wait used to last.
        const pid_t other = writeInAnotherProgram(file("Master.MDB"), "pellock", 100, 3000);
        ASSERT_GT(other, 0);
        EXPECT_EQ(writeAfter(), 100);
        ::waitpid(other, &status, 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.last().isWait);
        EXPECT_EQ(boxes.last().prompt, "ファイル '" + file("Master.MDB") + "' は pellock (PID " + std::to_string(other) +
                                           ") が使用中です。処理が終わるまで待っています。");
    }
    EXPECT_EQ(count(*master, "河川"), 2);

    {
        msg::ScriptedMessages boxes;
        boxes.cancelWait();
        const pid_t other = writeInAnotherProgram(file("Master.MDB"), "pellock", 200, 60000);
        ASSERT_GT(other, 0);
        const auto started = std::chrono::steady_clock::now();
        try {
            writeAfter();
            ADD_FAILURE() << "written past キャンセル";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), ErrLocked);
            EXPECT_EQ(std::string(e.what()), lockedError(other));
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(boxes.shown().size(), 1u);

        // Nobody there to cancel: the limit ends the wait for a holder that never lets go. A
        // shorter one a scope left early set (a failed assertion) is gone with its scope.
        const jet::testing::LockWaitLimit shortWait(std::chrono::milliseconds(800));
        try {
            const jet::testing::LockWaitLimit shorter(std::chrono::milliseconds(1));
            throw std::runtime_error("left early");
        } catch (const std::runtime_error&) {
        }
        const auto waited = std::chrono::steady_clock::now();
        try {
            writeAfter();
            ADD_FAILURE() << "written past the limit";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), lockedError(other));
        }
        EXPECT_GE(std::chrono::steady_clock::now() - waited, std::chrono::milliseconds(800));
        ::kill(other, SIGKILL);
        ::waitpid(other, &status, 0);
    }
    EXPECT_EQ(master->transactionDepth(), 0);
    EXPECT_EQ(count(*master, "河川"), 2);
}

// A power cut anywhere in a change over two databases in two folders (the data program's
// edit of the master and result databases), or in the finishing of it at the next open,
// leaves both files old or both new once they are opened again: every state the model of
// crashstates.h allows, SQLite's own journals and syncs included.
TEST_F(JetTest, APowerCutAnywhereInACommitOverTwoDatabasesLeavesBothOldOrBothNew)
{
    fs::create_directories(dir / "workdata");
    riverDb("Master.MDB")->close();
    riverDb("workdata/result.MDB")->close();
    std::vector<testsupport::CrashStates::State> states;
    {
        testsupport::RecordedFiles recorded(dir.string());
        Workspace ws;
        auto master = ws.openDatabase(file("Master.MDB"));
        auto result = ws.openDatabase(file("workdata/result.MDB"));
        Transaction trans(ws);
        addRiver(*master, 1, "flow", 1);
        addRiver(*result, 1, "flow", 1);
        trans.commit();
        states = recorded.states();
    }
    std::cout << "a commit over two databases: " << states.size() << " crash states\n";
    testsupport::ScratchDir crash("crash");
    const std::string failures = testsupport::checkEachState(states, crash.path(), "root", [&](const std::string& root) {
        // Either file may be opened first.
        std::string found;
        for (const bool masterFirst : {true, false}) {
            const std::string copy = root + (masterFirst ? "" : ".copy");
            if (!masterFirst)
                fs::copy(root, copy, fs::copy_options::recursive);
            const std::vector<std::string> order = masterFirst ? std::vector<std::string>{"Master.MDB", "workdata/result.MDB"}
                                                               : std::vector<std::string>{"workdata/result.MDB", "Master.MDB"};
            std::map<std::string, std::shared_ptr<Database>> open;
            for (const std::string& name : order)
                open[name] = Database::open(copy + "/" + name);
            const long m = count(*open["Master.MDB"], "河川"), r = count(*open["workdata/result.MDB"], "河川");
            if (m != r)
                found += "master " + std::to_string(m) + ", result " + std::to_string(r) + (masterFirst ? " (master first) " : " (result first) ");
        }
        return found;
    });
    EXPECT_EQ(failures, "");
}

// Other programs keep both files open, one idle and one reading both in one statement over and
// over: every commit over the two goes through, and the reader never sees one file new and the
// other old.
TEST_F(JetTest, ACommitOverTwoDatabasesGoesThroughWhileOtherProgramsHoldThem)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    const pid_t idle = testsupport::HoldInAnotherProgram("valmora", [&](const std::function<void()>& held) {
        auto master = Database::open(file("Master.MDB"));
        auto result = Database::open(file("result.MDB"));
        held();
        ::pause();
    });
    ASSERT_GT(idle, 0);
    const std::string stop = file("stop");
    const pid_t reader = testsupport::HoldInAnotherProgram("pellock", [&](const std::function<void()>& held) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file("Master.MDB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(db, 60000);
        sqlite3_exec(db, ("ATTACH " + quoteFile(file("result.MDB")) + " AS r").c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt* both = nullptr;
        sqlite3_prepare_v2(db, "SELECT (SELECT COUNT(*) FROM main.河川), (SELECT COUNT(*) FROM r.河川)", -1, &both, nullptr);
        held();
        long reads = 0;
        while (!fs::exists(stop)) {
            if (sqlite3_step(both) != SQLITE_ROW || sqlite3_column_int(both, 0) != sqlite3_column_int(both, 1))
                ::_exit(2);
            sqlite3_reset(both);
            ++reads;
        }
        ::_exit(reads > 0 ? 0 : 3);
    });
    ASSERT_GT(reader, 0);
    Workspace ws;
    auto master = ws.openDatabase(file("Master.MDB"));
    auto result = ws.openDatabase(file("result.MDB"));
    for (int id = 1; id <= 100; ++id) {
        Transaction trans(ws);
        addRiver(*master, id, "flow", 1);
        addRiver(*result, id, "flow", 1);
        ASSERT_NO_THROW(trans.commit()) << id;
    }
    std::ofstream(stop).put('x');
    int status = 0;
    ::waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader saw a mix or read nothing: " << status;
    ::kill(idle, SIGKILL);
    ::waitpid(idle, nullptr, 0);
    EXPECT_EQ(count(*master, "河川"), 100);
    EXPECT_EQ(count(*result, "河川"), 100);
}

// A workspace's transaction holds the write lock of each of its files from its start, before it
// reads anything: SQLite would refuse a later turn from reading to writing at once, without a
// wait, while another program writes.
TEST_F(JetTest, AWorkspaceTransactionHoldsEveryFilesWriteLockFromItsStart)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    Workspace ws;
    auto result = ws.openDatabase(file("result.MDB"));
    auto master = ws.openDatabase(file("Master.MDB"));
    const auto writable = [&](const std::string& name) {
        sqlite3* other = nullptr;
        sqlite3_open_v2(file(name).c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
        const int rc = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        return rc;
    };
    {
        Transaction trans(ws);
        EXPECT_EQ(writable("Master.MDB"), SQLITE_BUSY);
        EXPECT_EQ(writable("result.MDB"), SQLITE_BUSY);
    }
    EXPECT_EQ(writable("Master.MDB"), SQLITE_OK);
}

// A program reading the master and then the result database in one transaction (or the other way
// round) over and over, while a workspace commits over both: the commit never waits for one file
// holding the other's lock, so neither waits on the other and nobody has to press キャンセル.
TEST_F(JetTest, ACommitOverTwoDatabasesAndAReaderOfBothInOneTransactionBothFinish)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(8));
    int rows = 0;
    for (const auto& [first, second] : {std::pair{"Master.MDB", "result.MDB"}, std::pair{"result.MDB", "Master.MDB"}}) {
        SCOPED_TRACE(first);
        const std::string stop = file(std::string("stop-") + first);
        // Started before this program opens the files: SQLite's record of this process's locks
        // would otherwise go with the fork.
        const pid_t reader = testsupport::HoldInAnotherProgram("valmora", [&, first, second](const std::function<void()>& held) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(file(first).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_busy_timeout(db, 8000);
            sqlite3_exec(db, ("ATTACH " + quoteFile(file(second)) + " AS other").c_str(), nullptr, nullptr, nullptr);
            held();
            long reads = 0;
            for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30); !fs::exists(stop);) {
                if (std::chrono::steady_clock::now() > end)
                    ::_exit(4);
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                const int a = rawScalar(db, "SELECT COUNT(*) FROM main.河川");
                ::usleep(2000); // the first file held while the commit wants both
                const int b = rawScalar(db, "SELECT COUNT(*) FROM other.河川");
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                if (a < 0 || a != b)
                    ::_exit(2);
                ++reads;
            }
            ::_exit(reads > 0 ? 0 : 3);
        });
        ASSERT_GT(reader, 0);
        {
            Workspace ws;
            auto result = ws.openDatabase(file("result.MDB"));
            auto master = ws.openDatabase(file("Master.MDB"));
            msg::ScriptedMessages boxes;
            const auto started = std::chrono::steady_clock::now();
            try {
                for (int i = 0; i < 20; ++i, ++rows) {
                    Transaction trans(ws);
                    addRiver(*master, rows + 1, "flow", 1);
                    addRiver(*result, rows + 1, "flow", 1);
                    trans.commit();
                }
            } catch (const Error& e) {
                ADD_FAILURE() << "commit " << rows + 1 << ": " << e.what();
            }
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
            std::ofstream(stop).put('x');
        }
        int status = 0;
        ::waitpid(reader, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader waited out, saw a mix or read nothing: " << status;
    }
    EXPECT_EQ(count(*Database::open(file("Master.MDB")), "河川"), 40);
    EXPECT_EQ(count(*Database::open(file("result.MDB")), "河川"), 40);
}

// A program that reads the file of a commit over two that has committed while the other has not:
// it waits until the whole commit has (it might yet be undone), and then reads it new.
TEST_F(JetTest, AReaderOfOneFileBetweenTheFilesOfACommitWaitsForTheWholeCommit)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    // Started before this program opens the files: SQLite's record of this process's locks
    // would otherwise go with the fork.
    const std::string go = file("go"), waiting = file("waiting"), through = file("through");
    const pid_t reader = testsupport::HoldInAnotherProgram("valmora", [&](const std::function<void()>& held) {
        held();
        while (!fs::exists(go))
            ::usleep(1000);
        std::string committed;
        std::ifstream(go) >> committed;
        sqlite3* db = nullptr;
        sqlite3_open_v2(file(committed).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // Tells the commit that the read is kept waiting.
        sqlite3_busy_handler(
            db,
            [](void* flag, int tries) {
                if (tries == 0)
                    std::ofstream(*static_cast<const std::string*>(flag)).put('x');
                ::usleep(1000);
                return tries < 10000 ? 1 : 0;
            },
            const_cast<std::string*>(&waiting));
        ::_exit(rawScalar(db, "SELECT COUNT(*) FROM 河川") == 1 && fs::exists(through) ? 0 : 2);
    });
    ASSERT_GT(reader, 0);
    Workspace ws;
    auto master = ws.openDatabase(file("Master.MDB"));
    auto result = ws.openDatabase(file("result.MDB"));
    std::string committedFirst;
    int status = 0;
    bool ended = false;
    setAfterEachCommit(ws, [&](const std::string& path) {
        if (!committedFirst.empty())
            return;
        committedFirst = fs::path(path).filename().string();
        std::ofstream(go) << committedFirst;
        // Until the reader is kept waiting, or has read (let in, it reads before the commit is through).
        while (!fs::exists(waiting) && !(ended = ::waitpid(reader, &status, WNOHANG) == reader))
            ::usleep(1000);
        std::ofstream(through).put('x');
    });
    Transaction trans(ws);
    addRiver(*master, 1, "flow", 1);
    addRiver(*result, 1, "flow", 1);
    trans.commit();
    if (!ended)
        ::waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader read " << committedFirst << " before the commit was through";
}

// A commit over two files killed after either file has committed, while another program has
// both open all along: that program reads both as they were, and so does a later one.
TEST_F(JetTest, ACommitOverTwoDatabasesCutByAKillIsUndoneForAProgramThatHadThemOpen)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    for (const std::string killedAfter : {"Master.MDB", "result.MDB"}) {
        int go[2], counts[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(counts), 0);
        const pid_t holder = testsupport::HoldInAnotherProgram("valmora", [&](const std::function<void()>& held) {
            auto master = Database::open(file("Master.MDB"));
            auto result = Database::open(file("result.MDB"));
            held();
            char c = 0;
            if (::read(go[0], &c, 1) != 1)
                ::_exit(1);
            // The file committed first is read last, after the other's journal was seen.
            const long seen[2] = {count(*result, "河川"), count(*master, "河川")};
            if (::write(counts[1], seen, sizeof seen) != sizeof seen)
                ::_exit(1);
            ::_exit(0);
        });
        ASSERT_GT(holder, 0);
        const pid_t committer = ::fork();
        ASSERT_GE(committer, 0);
        if (committer == 0) {
            Workspace ws;
            setAfterEachCommit(ws, [&](const std::string& path) {
                if (fs::path(path).filename() == killedAfter)
                    ::raise(SIGKILL);
            });
            auto master = ws.openDatabase(file("Master.MDB"));
            auto result = ws.openDatabase(file("result.MDB"));
            Transaction trans(ws);
            addRiver(*master, 1, "flow", 1);
            addRiver(*result, 1, "flow", 1);
            trans.commit();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(committer, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << killedAfter << ": not killed midway, " << status;
        ASSERT_EQ(::write(go[1], "x", 1), 1);
        long seen[2] = {-1, -1};
        ASSERT_EQ(::read(counts[0], seen, sizeof seen), ssize_t(sizeof seen));
        ::waitpid(holder, nullptr, 0);
        EXPECT_EQ(seen[0], 0) << killedAfter << ": result.MDB as the holder read it";
        EXPECT_EQ(seen[1], 0) << killedAfter << ": Master.MDB as the holder read it";
        EXPECT_EQ(count(*Database::open(file("Master.MDB")), "河川"), 0) << killedAfter;
        EXPECT_EQ(count(*Database::open(file("result.MDB")), "河川"), 0) << killedAfter;
        for (int fd : {go[0], go[1], counts[0], counts[1]})
            ::close(fd);
    }
}

// Only the guard opens a transaction: one left open by a forgotten commit or rollback could
// not happen.
template <typename T>
concept OpensTransactions = requires(T& t) { t.beginTrans(); } || requires(T& t) { t.commitTrans(); } ||
                            requires(T& t) { t.rollback(); };
static_assert(!OpensTransactions<Database>);
static_assert(!OpensTransactions<Workspace>);

TEST_F(JetTest, AWorkspaceHearsOfEveryCommitThatChangedRowsWithTheFilesItWrote)
{
    riverDb("work.MDB")->close();
    riverDb("result.MDB")->close();
    Workspace ws;
    auto work = ws.openDatabase(file("work.MDB"));
    auto result = ws.openDatabase(file("result.MDB"));
    std::vector<std::vector<std::string>> heard;
    ws.onCommit([&](const std::vector<std::string>& files) {
        std::vector<std::string> names;
        for (const auto& f : files)
            names.push_back(fs::path(f).filename().string());
        heard.push_back(names);
    });
    const std::string resultIn = " IN " + quoteFile(file("result.MDB"));
    using Names = std::vector<std::vector<std::string>>;
    struct Case {
        const char* what;
        std::function<void()> act;
        Names expected;
    };
    const std::vector<Case> cases = {
        {"a row added outside a transaction", [&] { addRiver(*work, 1, "a", 1); }, {{"work.MDB"}}},
        {"a read", [&] { work->openRecordset("SELECT * FROM 河川", RecordsetType::Snapshot); }, {}},
        {"a transaction that took the write lock and wrote nothing",
         [&] {
             Transaction trans(*work);
             count(*work, "河川");
             trans.commit();
         },
         {}},
        {"an update that matched no row", [&] { work->execute("UPDATE 河川 SET 標高 = 1 WHERE レコード情報 = 99"); }, {}},
        {"a transaction rolled back", [&] {
             Transaction trans(*work);
             addRiver(*work, 2, "b", 2);
         }, {}},
        {"a copy into another file through this connection",
         [&] { work->execute("INSERT INTO 河川" + resultIn + " SELECT * FROM 河川"); }, {{"result.MDB"}}},
        {"a copy into this file through another connection",
         [&] { result->execute("INSERT INTO 河川 IN " + quoteFile(file("work.MDB")) + " (レコード情報, 支流名) VALUES (3, 'c')"); },
         {{"work.MDB"}}},
        {"a workspace transaction over both",
         [&] {
             Transaction trans(ws);
             addRiver(*work, 4, "d", 4);
             addRiver(*result, 4, "d", 4);
             trans.commit();
         },
         {{"work.MDB"}, {"result.MDB"}}},
        {"every row deleted", [&] { work->execute("DELETE * FROM 河川"); }, {{"work.MDB"}}},
        {"every row of another file deleted in a transaction",
         [&] {
             Transaction trans(*work);
             work->execute("DELETE * FROM 河川" + resultIn);
             trans.commit();
         },
         {{"result.MDB"}}},
        {"an empty table emptied", [&] { work->execute("DELETE * FROM 河川"); }, {}},
    };
    for (const Case& c : cases) {
        heard.clear();
        c.act();
        Names got = heard;
        std::sort(got.begin(), got.end());
        Names expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.what;
    }
    // A database reopened through the workspace still reports; one opened alone does not.
    work->close();
    work = ws.openDatabase(file("work.MDB"));
    heard.clear();
    addRiver(*work, 5, "e", 5);
    EXPECT_EQ(heard, Names{{"work.MDB"}});
    heard.clear();
    addRiver(*Database::open(file("work.MDB")), 6, "f", 6);
    EXPECT_TRUE(heard.empty());
}

TEST_F(JetTest, TransactionGuardKeepsOnlyWhatItCommits)
{
    riverDb("a.mdb")->close();
    riverDb("b.mdb")->close();
    Workspace ws;
    auto a = ws.openDatabase(file("a.mdb"));
    auto b = ws.openDatabase(file("b.mdb"));
    // A failure midway: the guard unwinds and both databases are as they were.
    try {
        Transaction trans(ws);
        addRiver(*a, 1, "gone", 0);
        addRiver(*b, 1, "gone", 0);
        addRiver(*b, 1, "duplicate", 0);
        trans.commit();
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrDuplicateKey);
    }
    EXPECT_EQ(ws.depth(), 0);
    EXPECT_EQ(count(*a, "河川") + count(*b, "河川"), 0);

    // Nested guards: an inner one left without commit undoes its own writes only, and an
    // early return leaves nothing open.
    auto write = [&](bool keepInner) {
        Transaction outer(*a);
        addRiver(*a, 2, "kept", 0);
        {
            Transaction inner(*a);
            addRiver(*a, 3, "inner", 0);
            EXPECT_EQ(a->transactionDepth(), 2);
            if (keepInner)
                inner.commit();
        }
        outer.commit();
        EXPECT_FALSE(outer.open());
        EXPECT_THROW(outer.commit(), Error);
    };
    write(false);
    EXPECT_EQ(count(*a, "河川"), 1);
    a->execute("DELETE FROM 河川");
    write(true);
    EXPECT_EQ(count(*a, "河川"), 2);
    {
        Transaction early(*a);
        a->execute("DELETE FROM 河川");
    }
    EXPECT_EQ(a->transactionDepth(), 0);
    EXPECT_EQ(count(*a, "河川"), 2);
    // An explicit rollback ends it at once.
    Transaction now(*a);
    a->execute("DELETE FROM 河川");
    now.rollback();
    EXPECT_EQ(a->transactionDepth(), 0);
    EXPECT_EQ(count(*a, "河川"), 2);
}

// Only the guard begins and ends transactions: a statement of the caller's that would do it is
// refused however it is spelt or built, by every way of running SQL, inside a guard or not.
TEST_F(JetTest, TransactionStatementsOutsideTheGuardAreRefused)
{
    auto db = riverDb("a.mdb");
    const std::string statements[] = {
        "BEGIN", "\nBEGIN", "BEGIN -- x", "begin immediate transaction", "BEGIN EXCLUSIVE", "/* */ COMMIT", "END",
        "ROLLBACK", "SAVEPOINT s", "RELEASE s", "RELEASE SAVEPOINT s", "ROLLBACK TO s",
        std::string("BEG") + "IN; INSERT INTO 河川 (レコード情報) VALUES (9)",
    };
    const std::pair<const char*, std::function<void(const std::string&)>> ways[] = {
        {"execute", [&](const std::string& sql) { db->execute(sql); }},
        {"executeNamed", [&](const std::string& sql) { db->executeNamed(sql, {}); }},
        {"scalar", [&](const std::string& sql) { db->scalar(sql); }},
        {"openCursor", [&](const std::string& sql) { db->openCursor(sql).next(); }},
        {"prepare", [&](const std::string& sql) { db->prepare(sql).execute({}); }},
        {"queryDef", [&](const std::string& sql) { db->createQueryDef("", sql).execute(); }},
        {"openRecordset", [&](const std::string& sql) { db->openRecordset(sql); }},
    };
    auto other = Database::open(file("a.mdb"));
    for (const auto& sql : statements)
        for (const auto& [way, run] : ways) {
            SCOPED_TRACE(std::string(way) + ": " + sql);
            try {
                run(sql);
                ADD_FAILURE() << "ran";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), ErrNotSupported) << e.what();
            }
            // Nothing was left open: a write outside a guard is on the file at once.
            EXPECT_EQ(db->transactionDepth(), 0);
            addRiver(*db, 1, "outside", 0);
            EXPECT_EQ(count(*other, "河川"), 1);
            db->execute("DELETE FROM 河川");

            // Inside a guard, the guard's rollback still undoes what it wrote.
            {
                Transaction trans(*db);
                addRiver(*db, 2, "inside", 0);
                EXPECT_THROW(run(sql), Error);
                EXPECT_EQ(db->transactionDepth(), 1);
            }
            EXPECT_EQ(count(*db, "河川"), 0);
        }
}

TEST_F(JetTest, CompactionReplacesTheFileUnlessItIsOpenElsewhere)
{
    std::string path = thinnedRiverDb("index.mdb", 100, 10);
    std::string tmp = file("tmp");
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    {
        auto open = Database::open(path);
        std::string before = ReadFile(path);
        try {
            compact(path);
            FAIL();
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), ErrFileInUse);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
        }
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(count(*open, "河川"), 10);
    }
    // Open in another program (the main program at the data program's end): the box names it.
    {
        const pid_t other = testsupport::HoldInAnotherProgram("valmora", [&](const std::function<void()>& held) {
            auto open = Database::open(path);
            held();
            ::pause();
        });
        ASSERT_GT(other, 0);
        try {
            compact(path);
            ADD_FAILURE() << "compacted";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "ファイル '" + path + "' を使用できません。既に使用中です。使用しているプログラム： valmora (PID " +
                                                 std::to_string(other) + ")。");
        }
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
    }
    auto size = fs::file_size(path);
    fs::permissions(path, fs::perms(0640));
    compact(path);
    EXPECT_LT(fs::file_size(path), size);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    EXPECT_TRUE(fs::is_empty(tmp));
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_TRUE(entry.path() == path || entry.path() == tmp) << entry.path();
    auto db = Database::open(path);
    EXPECT_EQ(count(*db, "河川"), 10);
    EXPECT_TRUE(db->queryDefExists("Q_kept"));
    ::unsetenv("TMPDIR");
}

// A disk that fills up while the compacted copy is written: the database stays whole and
// open-able, and nothing is left beside it.
TEST_F(JetTest, CompactionOntoAFullDiskLeavesTheDatabaseAsItWas)
{
    std::string path = thinnedRiverDb("case.mdb", 200, 1500);
    const std::string before = ReadFile(path);
    {
        testsupport::FileSizeLimit nearlyFull(64 * 1024);
        try {
            compact(path);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "ファイル '" + path + "' に書き込めません。ディスクの空き領域が不足しています。");
        }
    }
    EXPECT_EQ(ReadFile(path), before);
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(entry.path(), path);
    EXPECT_EQ(count(*Database::open(path), "河川"), 1500);
}

// The compacted copy a case save makes of the open work database: the source stays as it
// was, the target is replaced only whole, also when the disk fills up midway.
TEST_F(JetTest, CompactedCopyReplacesItsTargetOnlyWhole)
{
    std::string path = thinnedRiverDb("work.mdb", 200, 1000);
    const std::string target = file("case.mdb");
    std::ofstream(target, std::ios::binary) << "the previous case";
    auto open = Database::open(path);
    const std::string source = ReadFile(path);
    {
        testsupport::FileSizeLimit nearlyFull(64 * 1024);
        EXPECT_THROW(compactCopy(path, target), Error);
    }
    EXPECT_TRUE(ReadFile(target) == "the previous case");
    compactCopy(path, target);
    EXPECT_TRUE(ReadFile(path) == source);
    EXPECT_EQ(count(*open, "河川"), 1000);
    EXPECT_LT(fs::file_size(target), source.size());
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_TRUE(entry.path() == path || entry.path() == target) << entry.path();
    auto copy = Database::open(target);
    EXPECT_EQ(copy->scalar("PRAGMA freelist_count").toLong(), 0);
    EXPECT_EQ(count(*copy, "河川"), 1000);
    EXPECT_TRUE(copy->queryDefExists("Q_kept"));
}

// A copy that cannot be put in place says why, and the previous target stays.
TEST_F(JetTest, ACompactedCopyThatCannotBePlacedNamesTheCause)
{
    std::string path = thinnedRiverDb("work.mdb", 200, 1000);
    const std::string target = file("data_01.MDB");
    std::ofstream(target, std::ios::binary) << "the previous case";
    files::observeChanges({[&](const files::ChangeEvent& e) { return e.what == files::Change::Renamed && e.to == target ? EIO : 0; }, {}});
    try {
        compactCopy(path, target);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "ファイル '" + target + "' を置き換えられません。デバイス I/O エラーです。");
    }
    files::observeChanges({});
    EXPECT_TRUE(ReadFile(target) == "the previous case");
}

// A database without free pages is as small as a rebuild would make it: the copy is its
// bytes, and a full disk still leaves the previous target.
TEST_F(JetTest, ACompactedCopyOfADatabaseWithoutFreePagesIsItsBytes)
{
    std::string path = thinnedRiverDb("work.mdb", 200, 2000);
    const std::string target = file("case.mdb");
    std::ofstream(target, std::ios::binary) << "the previous case";
    auto open = Database::open(path);
    ASSERT_EQ(open->scalar("PRAGMA freelist_count").toLong(), 0);
    {
        testsupport::FileSizeLimit nearlyFull(64 * 1024);
        try {
            compactCopy(path, target);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "ファイル '" + target + "' に書き込めません。ディスクの空き領域が不足しています。");
        }
    }
    EXPECT_TRUE(ReadFile(target) == "the previous case");
    compactCopy(path, target);
    EXPECT_TRUE(ReadFile(target) == ReadFile(path));
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_TRUE(entry.path() == path || entry.path() == target) << entry.path();
    auto copy = Database::open(target);
    EXPECT_EQ(count(*copy, "河川"), 2000);
    EXPECT_TRUE(copy->queryDefExists("Q_kept"));
    // Compacted in place, it is not even rewritten.
    copy.reset();
    struct stat before {}, after {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    compact(target);
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// A transaction that rewrites far more pages than the page cache holds (a reach read over
// the previous one) syncs its journal at its commit only, as a small one does: pages written
// out before the commit would each time wait for the journal on the disk first.
TEST_F(JetTest, ALargeTransactionOverExistingPagesSyncsItsJournalOnlyAtItsCommit)
{
    auto db = riverDb("large.mdb");
    const auto fill = [&](int rows) {
        Transaction trans(*db);
        db->execute("DELETE FROM 河川");
        for (int id = 1; id <= rows; ++id)
            addRiver(*db, id, std::string(200, 'x'), id);
        trans.commit();
    };
    fill(40000); // about 10 MB, five times the page cache
    const auto journalSyncs = [&](int rows) {
        int syncs = 0;
        const std::string journal = fs::canonical(db->path()).string() + "-journal";
        const testsupport::SyncCalls calls([&](const testsupport::SyncCall& call) { syncs += call.path == journal; });
        fill(rows);
        return syncs;
    };
    const int small = journalSyncs(10);
    fill(40000);
    EXPECT_EQ(journalSyncs(40000), small);
}

// The commits of a database in a tree that goes to the disk in one pass wait for no flush.
TEST_F(JetTest, ACommitInATreeBeingMadeWaitsForNoFlush)
{
    fs::create_directories(dir / "root.making-Ab12cD");
    const auto commitRow = [&](Database& db) {
        int syncs = 0;
        const testsupport::SyncCalls calls([&](const testsupport::SyncCall&) { ++syncs; });
        Transaction trans(db);
        addRiver(db, 1, "本川", 1);
        trans.commit();
        return syncs;
    };
    auto making = riverDb("root.making-Ab12cD/making.mdb");
    EXPECT_EQ(commitRow(*making), 0);
    EXPECT_EQ(count(*making, "河川"), 1);
    auto elsewhere = riverDb("elsewhere.mdb");
    EXPECT_GT(commitRow(*elsewhere), 0);
}

TEST_F(JetTest, OpenRemovesTemporariesAKilledCompactionLeft)
{
    std::string path = file("work.mdb");
    {
        auto db = riverDb("work.mdb");
        addRiver(*db, 1, "本川", 1.5);
    }
    const std::string copy = ReadFile(path);
    auto write = [](const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; };
    write(path + ".replacing-a1B2c3", copy.substr(0, copy.size() / 2));
    write(path + ".compact~", copy);
    // Names that only look alike stay.
    const std::vector<std::string> kept = {path + ".bak", path + ".backup", path + ".a1B2c3", path + ".replacing-a1B2c3d",
                                           path + ".replacing-a1-2c3", file("other.mdb.replacing-a1B2c3")};
    for (const auto& name : kept)
        write(name, "x");
    auto db = Database::open(path);
    EXPECT_FALSE(fs::exists(path + ".replacing-a1B2c3"));
    EXPECT_FALSE(fs::exists(path + ".compact~"));
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_EQ(count(*db, "河川"), 1);
    EXPECT_EQ(db->scalar("SELECT 支流名 FROM 河川").toString(), "本川");
}

// What a kill leaves of a commit's own steps goes at the next open of the file alone: a
// commit record cut short while being written, and SQLite's super-journal of a commit over
// attached files that no child journal names (one a child still names stays for its playback).
TEST_F(JetTest, OpenRemovesWhatAKilledCommitLeft)
{
    const std::string master = file("Master.MDB");
    riverDb("Master.MDB")->close();
    riverDb("work.mdb")->close();
    auto write = [](const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; };
    const std::string child = file("work.mdb") + "-journal";
    Workspace other;
    auto held = other.openDatabase(master);
    write(master + ".commit.replacing-a1B2c3", "work.mdb\n");
    write(master + "-mj0A1B2C93D", child + std::string(1, '\0'));
    write(master + "-mj7F00AA911", "");
    // A super-journal its child's journal still names, and names that only look alike.
    write(master + "-mj123456978", child + std::string(1, '\0'));
    write(child, std::string(512, '\0') + "Master.MDB-mj123456978");
    const std::vector<std::string> kept = {master + "-mj123456978", master + "-mj12345678", master + "-mjZZZZZZZZZ",
                                           master + ".commit.replacing-a1B2c3d"};
    for (const auto& name : kept)
        if (!fs::exists(name))
            write(name, "x");
    Database::open(master)->close(); // another program holds it: nothing is touched
    EXPECT_TRUE(fs::exists(master + "-mj0A1B2C93D"));
    EXPECT_TRUE(fs::exists(master + ".commit.replacing-a1B2c3"));
    held->close();
    auto db = Database::open(master);
    for (const char* gone : {".commit.replacing-a1B2c3", "-mj0A1B2C93D", "-mj7F00AA911"})
        EXPECT_FALSE(fs::exists(master + gone)) << gone;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(name)) << name;
}

// A commit over an attached file killed once SQLite's super-journal is on the disk, before any
// child journal names it: the next open alone removes the super-journal under SQLite's own name.
TEST_F(JetTest, OpenRemovesTheSuperJournalOfAKilledCommitOverAttachedFiles)
{
    riverDb("work.MDB")->close();
    riverDb("other.MDB")->close();
    const std::string work = file("work.MDB");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::observeChanges({{}, [](const files::ChangeEvent& e) {
                                   if (e.what == files::Change::Flushed && e.path.find("-mj") != std::string::npos)
                                       ::_exit(9);
                               }});
        try {
            auto db = Database::open(work);
            Transaction trans(*db);
            addRiver(*db, 1, "本川", 1);
            db->execute("INSERT INTO 河川 IN " + quoteFile(file("other.MDB")) + " (レコード情報, 支流名) VALUES (1, 'x')");
            trans.commit();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the commit made no super-journal";
    const auto superJournals = [&] {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("work.MDB-mj", 0) == 0)
                found.push_back(e.path().filename().string());
        return found;
    };
    ASSERT_EQ(superJournals().size(), 1u);
    auto db = Database::open(work);
    EXPECT_TRUE(superJournals().empty());
    EXPECT_EQ(count(*db, "河川"), 0);
    EXPECT_EQ(count(*Database::open(file("other.MDB")), "河川"), 0);
}

TEST_F(JetTest, ExclusiveOpenKeepsOthersOut)
{
    riverDb("m.mdb")->close();
    auto first = Database::open(file("m.mdb"), Database::Mode::Exclusive);
    try {
        Database::open(file("m.mdb"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrFileInUse);
    }
    first->close();
    EXPECT_NO_THROW(Database::open(file("m.mdb")));
}
