/*
 * Exercises the database layer through its public calls on files made for each test: opening and
 * locking, SINGLE rounding, prepared actions, cursors, recordsets, saved queries, the Jet dialect
 * and statements that reach into a second file. Most tests start from riverDb, whose table 河川 has
 * a SINGLE column 距離標 beside a DOUBLE column 標高, and compare what was stored with what each route
 * reads back. Expected errors are checked by number, with a failure placed right after the call
 * that should throw.
 */
#include "platform/jet/testing/jettest.h"
#include "platform/files/files.h"

#include <fstream>
#include <tuple>
#include <vector>
#include <algorithm>

namespace fs = std::filesystem;
using jettest::JetTest;
using testsupport::ReadFile;
using namespace jet;

// A refused file must keep its bytes and its time stamp and gain no journal. The empty file needs
// its own case, since SQLite by itself takes one for a new database.
TEST_F(JetTest, RefusesFilesThatAreNotSqliteAndLeavesThemAlone)
{
    struct Case {
        const char* name;
        std::string bytes;
        int number;
    };
    // The first text begins with a zero byte, so its length is given; built from the pointer alone
    // the string would be empty.
    for (const Case& c : {Case{"jet.mdb", std::string("\0\1\0\0Standard Jet DB\0", 19), ErrNotADatabase},
                          Case{"empty.mdb", "", ErrNotADatabase},
                          Case{"text.mdb", "SQLite format 2\n", ErrNotADatabase}}) {
        std::string path = file(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        // Taken after the stream has closed and before the open, so a later difference can come
        // from the open alone.
        auto before = fs::last_write_time(path);
        try {
            Database::open(path);
            // Reached when nothing was thrown. FAIL records the failure and returns from the test;
            // it does not run into the catch below.
            FAIL() << c.name;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.number);
            // The message has to name the full path, so that the user knows which file was
            // refused.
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
    // SQLite's plain open creates a missing file; this one must not leave an empty database
    // behind.
    EXPECT_FALSE(fs::exists(file("missing.mdb")));
}

// Sends 12.3 into the SINGLE column by each route in turn: SQL text, the helper, a recordset,
// positional and named parameters, and a list of rows. All must store the float.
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
    // Mixes a literal row and a parameter row in one VALUES list, so the rounding has to find the
    // right column in the second row too.
    db->execute("INSERT INTO 河川 (レコード情報, 距離標) VALUES (5, 0), (6, ?)", {12.3});
    db->execute("UPDATE 河川 SET 距離標 = ?, 標高 = ? WHERE レコード情報 = ?", {12.3, 12.3, 1});
    // Row 5 held 0 until now; after this all six rows hold 12.3.
    db->executeNamed("UPDATE 河川 SET 距離標 = :km WHERE レコード情報 = 5", {{"km", 12.3}});
    Recordset rs = db->openRecordset("SELECT 距離標, 標高 FROM 河川 ORDER BY レコード情報", RecordsetType::Snapshot);
    for (int i = 0; i < 6; ++i, rs.MoveNext()) {
        // The float nearest 12.3 is 12.300000190734863 as a double, so a value left unrounded
        // would fail here. As text it must still print as 12.3.
        EXPECT_EQ(rs["距離標"].toDouble(), double(12.3f));
        EXPECT_EQ(rs["距離標"].toString(), "12.3");
    }
    rs.MoveFirst();
    EXPECT_EQ(rs["標高"].toDouble(), 12.3);
    // Parameters and recordset writes are stored rounded, so a float key finds them; a
    // DOUBLE column keeps the double.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 河川 WHERE 距離標 = ?", {12.3f}).toLong(), 6);
    // Rows 1 and 4 were given 標高 as 12.3, and the DOUBLE column must match that exactly.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 河川 WHERE 標高 = ?", {12.3}).toLong(), 2);
    // Row 3 came through the recordset; it must be stored as a number, not as text.
    EXPECT_EQ(db->scalar("SELECT typeof(距離標) FROM 河川 WHERE レコード情報 = 3").toString(), "real");
    EXPECT_EQ(db->fields("河川")[2].type, "SINGLE");
}

// Rows a statement fills from its own text or from another table hold in their SINGLE columns
// what a bound value would: a value is never a double there that one edit of its row would round.
TEST_F(JetTest, SingleColumnsFilledFromTextOrAnotherTableHoldFloatValues)
{
    auto db = riverDb("a.mdb");
    const double raw = 30.350124; // a float cannot hold it
    db->execute("INSERT INTO 河川 (レコード情報, 距離標, 標高) VALUES (1, 30.350124, 30.350124)");
    // Row 2 takes its SINGLE from the DOUBLE column, so the engine hands over a value no parameter
    // has rounded.
    db->execute("INSERT INTO 河川 (レコード情報, 距離標, 標高) SELECT レコード情報 + 1, 標高, 標高 FROM 河川");
    // The right-hand sides of an UPDATE see the old row, so both columns start from 30.350124 and
    // become 31.350124; the SINGLE one is rounded after that.
    db->execute("UPDATE 河川 SET 距離標 = 標高 + 1, 標高 = 標高 + 1 WHERE レコード情報 = 1");
    auto other = riverDb("b.mdb");
    other->close();
    // Copies both rows into the second file, where the SINGLE column has to hold floats as well.
    db->execute("INSERT INTO 河川 IN " + quoteFile(file("b.mdb")) + " SELECT * FROM 河川");
    const auto copy = Database::open(file("b.mdb"));
    for (Database* d : {db.get(), copy.get()}) {
        // Read through an expression, which the column's type does not round.
        EXPECT_EQ(d->scalar("SELECT 距離標 * 1 FROM 河川 WHERE レコード情報 = 2").toDouble(), double(float(raw)));
        EXPECT_EQ(d->scalar("SELECT 距離標 * 1 FROM 河川 WHERE レコード情報 = 1").toDouble(), double(float(raw + 1)));
        // The DOUBLE column keeps the full value in both files.
        EXPECT_EQ(d->scalar("SELECT 標高 FROM 河川 WHERE レコード情報 = 2").toDouble(), raw);
    }
}

// One prepared statement is run with several sets of values, inside a transaction and after an
// error. SINGLE rounding applies on each run, not just the first.
TEST_F(JetTest, APreparedActionRunsAgainWithNewValuesAndRoundsSingles)
{
    auto db = riverDb("a.mdb");
    PreparedAction insert = db->prepare("INSERT INTO 河川 (レコード情報, 支流名, 距離標, 標高) VALUES (?, ?, ?, ?)");
    {
        Transaction trans(*db);
        // Each run inserts one row, so each must report 1.
        for (int id = 1; id <= 3; ++id)
            EXPECT_EQ(insert.execute({id, "r" + std::to_string(id), 12.3 * id, 12.3 * id}), 1);
        EXPECT_TRUE(trans.commit().durable());
    }
    // The key is multiplied as a double and then rounded, the same order in which row 2 was
    // computed and stored.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 河川 WHERE 距離標 = ?", {float(12.3 * 2)}).toLong(), 1);
    EXPECT_EQ(db->scalar("SELECT 標高 FROM 河川 WHERE レコード情報 = 3").toDouble(), 12.3 * 3);
    // A failed run leaves the statement usable.
    EXPECT_THROW(insert.execute({1, "dup", 0.0, 0.0}), Error);
    // Works only if the failed run was reset and its old values replaced. With the three rows
    // before it, this makes 4.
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
    // A duplicate key fails while the statement runs, the missing value on the next line while it
    // is bound; the kept statement has to recover from both.
    EXPECT_THROW(db->execute(insert, {1, 0.5}), Error);
    EXPECT_THROW(db->execute(insert, {2}), Error);
    {
        // A second connection can write only if the failed runs left no lock on the file.
        auto other = Database::open(file("a.mdb"));
        EXPECT_EQ(other->execute("UPDATE 河川 SET 支流名 = 'x'"), 1);
    }
    // The same text again, after both failures and another connection's write.
    EXPECT_EQ(db->execute(insert, {2, 12.3}), 1);
    EXPECT_EQ(db->execute("DELETE FROM 河川 WHERE レコード情報 = ?", {1}), 1);
    EXPECT_EQ(db->recordsAffected(), 1);
    // Row 1 is deleted, so row 2 is the one match; it was rounded although its statement had been
    // kept from before.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 河川 WHERE 距離標 = ?", {12.3f}).toLong(), 1);

    // The new table has the same name but 距離標 is now DOUBLE. The same insert text must store 12.3
    // itself; a remembered SINGLE would give 12.300000190734863.
    db->execute("DROP TABLE 河川");
    createTable(*db, "河川", {{"レコード情報", "LONG"}, {"距離標", "DOUBLE"}}, {"レコード情報"});
    EXPECT_EQ(db->execute(insert, {3, 12.3}), 1);
    EXPECT_EQ(db->scalar("SELECT 距離標 FROM 河川").toDouble(), 12.3);
}

// Rows go in as 2, 1, 3, so reading 1, 2, 3 shows that the ORDER BY was kept.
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
    // An assertion that stops the test, because the lines below index three entries.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_tuple(1L, double(0.1f), false));
    EXPECT_EQ(seen[1], std::make_tuple(2L, double(12.3f), false));
    // Row 3 has neither distance nor name: the Null distance reads as 0.0, and isNull tells the
    // missing name.
    EXPECT_EQ(seen[2], std::make_tuple(3L, 0.0, true));
    // Asking again after the end must go on saying false.
    EXPECT_FALSE(rows.next());

    Cursor none = db->openCursor("SELECT * FROM 河川 WHERE レコード情報 < 0");
    EXPECT_FALSE(none.next());
    // The missing table is reported when the cursor opens, not at the first next().
    try {
        db->openCursor("SELECT * FROM 無いテーブル");
        FAIL() << "a missing table opens no cursor";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrTableNotFound);
    }
}

// Each typed read of a cursor must agree with the conversion of the Value from the same cell, for
// each stored kind. Value rounds halves to even when it makes a whole number, so 3.5 gives 4 and '
// 12.5 ' gives 12.
TEST_F(JetTest, ACursorsTypedReadsConvertAsValuesDo)
{
    auto db = riverDb("a.mdb");
    db->execute("INSERT INTO 河川 VALUES (1, '長川', ?, ?, ' 12.5 ')", {12.3, 2.675});
    // Text converts only when the whole of it is a number apart from spaces, so '12.5x' reads as
    // 0. The columns left out are Null, which gives the Null branches a row.
    db->execute("INSERT INTO 河川 (レコード情報, メモ) VALUES (2, '12.5x')");
    // Stored kinds beside each other: SINGLE, DOUBLE, text, Null, whole numbers, and a
    // number in a column of no declared type.
    Cursor rows = db->openCursor("SELECT 距離標, 標高, 支流名, メモ, レコード情報, -7, 3.5, NULL FROM 河川 ORDER BY レコード情報");
    int seen = 0;
    while (rows.next()) {
        ++seen;
        for (int c = 0; c < 8; ++c) {
            const Value v = rows.value(c);
            // Adds row and column to each failure message, as the checks below are shared by 16
            // cells.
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
    // Text comes back with its spaces; they are skipped when it converts and not removed from the
    // value.
    EXPECT_EQ(first.text(1), " 12.5 ");
    EXPECT_FALSE(first.next());
    // After the last row there is no cell to read, so a typed read throws instead of giving 0.
    EXPECT_THROW(first.toDouble(0), Error);
}

// Values holding quotes and SQL must go through parameters, recordset writes and searches as plain
// data.
TEST_F(JetTest, QuotesInValuesAreStoredUnchanged)
{
    auto db = riverDb("a.mdb");
    const std::string name = "O'Hare";
    const std::string memo = "x'; DROP TABLE 河川; --";
    addRiver(*db, 1, name, 0.0);
    // Named values are matched by name, so their order in the list does not matter.
    db->executeNamed("UPDATE 河川 SET メモ = :memo WHERE 支流名 = :river",{{"memo", memo}, {"river", name}});
    {
        Recordset rs = db->openRecordset("SELECT * FROM 河川 WHERE 支流名 = ?", RecordsetType::Dynaset, {name});
        // Stops here if the quoted name was not found, since Edit needs a current row.
        ASSERT_FALSE(rs.isEOF());
        rs.Edit();
        rs.set("支流名", name + "\"");
        rs.Update();
    }
    // Opens on its first row, so fields can be read without a move.
    Recordset rs = db->openRecordset("河川");
    EXPECT_EQ(rs["支流名"].toString(), name + "\"");
    EXPECT_EQ(rs["メモ"].toString(), memo);
    // The DROP TABLE inside the memo stayed text.
    EXPECT_TRUE(db->tableExists("河川"));
    // Text compares without regard to case, as Jet's did.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 河川 WHERE 支流名 = ?", {"o'hARE\""}).toInt(), 1);
}

// Walks one recordset through empty, filled, past both ends and onto a deleted row, checking the
// error number where the reason for the error matters.
TEST_F(JetTest, RecordsetMovesAndEdits)
{
    auto db = riverDb("a.mdb");
    {
        Recordset rs = db->openRecordset("河川");
        // With no rows both ends hold at once, and reading a field has no current record to use.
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
        // Keys out of order on purpose, so the check further down can tell insertion order from
        // key order.
        for (int id : {30, 10, 20}) {
            rs.AddNew();
            rs.set("レコード情報", id);
            rs.set("支流名", "r" + std::to_string(id));
            rs.Update();
        }
        // The added rows count at once, without opening the recordset again.
        EXPECT_EQ(rs.RecordCount(), 3);
    }
    // Stored order is insertion order, not key order.
    Recordset rs = db->openRecordset("河川", RecordsetType::Dynaset);
    std::vector<int> ids;
    for (; !rs.isEOF(); rs.MoveNext())
        ids.push_back(rs["レコード情報"].toInt());
    EXPECT_EQ(ids, (std::vector<int>{30, 10, 20}));
    // The loop ended at EOF; one more step is an error.
    EXPECT_THROW(rs.MoveNext(), Error);
    rs.MoveLast();
    // Positions count from 0, so the last of three rows is at 2.
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    rs.MovePrevious();
    // The position went from 20 back to 10, so 10 is deleted and the count falls to 2.
    rs.Delete();
    EXPECT_EQ(rs.RecordCount(), 2);
    // The deleted row stays current until a move, and reading it gives its own error, distinct
    // from having no current record.
    try {
        rs["支流名"];
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrRecordDeleted);
    }
    // From the deleted row one step back reaches 30, and one more reaches BOF.
    rs.MovePrevious();
    EXPECT_EQ(rs["レコード情報"].toInt(), 30);
    rs.MovePrevious();
    EXPECT_TRUE(rs.isBOF());
    EXPECT_EQ(count(*db, "河川"), 2);
    try {
        rs.MoveFirst();
        // An unknown column is reported as a missing item. Had MoveFirst thrown instead, the
        // number would differ and the check would fail.
        rs["無い列"];
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrItemNotFound);
    }
    // A join is read-only; a duplicate key is 3022.
    Recordset join = db->openRecordset("SELECT a.支流名 FROM 河川 a, 河川 b WHERE a.レコード情報 = b.レコード情報");
    // Rows of a join belong to no single table, so the recordset offers no write target.
    EXPECT_FALSE(join.updatable());
    EXPECT_THROW(join.AddNew(), Error);
    try {
        // Key 30 is still in the table, since the deletion took 10.
        addRiver(*db, 30, "dup", 0);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrDuplicateKey);
    }
}

// The keys 1, 2, 4, 9 leave gaps, so that each operator has to pick a neighbour and not just an
// equal key.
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
    // 3 is absent, so "=" misses while ">=" moves up to 4. "<=" 8 must take the nearest key below,
    // 4, and not the first, 1. Nothing lies below 1.
    for (const Case& c : {Case{"=", 4, true, 4}, Case{"=", 3, false, 0}, Case{">=", 3, true, 4}, Case{">", 4, true, 9},
                          Case{"<=", 8, true, 4}, Case{"<", 1, false, 0}}) {
        rs.Seek(c.op, {c.key});
        EXPECT_EQ(!rs.NoMatch(), c.found) << c.op << c.key;
        // After a miss there is no position to compare, so the 0 in those cases is not used.
        if (c.found) {
            EXPECT_EQ(rs["レコード情報"].toInt(), c.at) << c.op << c.key;
        }
    }
    Recordset dyn = db->openRecordset("河川");
    // Only a recordset of Table type takes an index; the default type refuses it.
    EXPECT_THROW(dyn.setIndex("PrimaryKey"), Error);

    // The first-match find on any recordset.
    db->execute("UPDATE 河川 SET 支流名 = 'Naruse' WHERE レコード情報 IN (2, 9)");
    dyn = db->openRecordset("SELECT * FROM 河川 ORDER BY レコード情報", RecordsetType::Snapshot);
    // Text is found without regard to case, here with Naruse stored in rows 2 and 9.
    dyn.FindFirst("支流名", "NARUSE");
    EXPECT_FALSE(dyn.NoMatch());
    EXPECT_EQ(dyn["レコード情報"].toInt(), 2);
    dyn.FindNext("支流名", "naruse");
    EXPECT_EQ(dyn["レコード情報"].toInt(), 9);
    // No third match exists: NoMatch is set and the position stays on row 9.
    dyn.FindNext("支流名", "naruse");
    EXPECT_TRUE(dyn.NoMatch());
    EXPECT_EQ(dyn["レコード情報"].toInt(), 9);
    // A real 4.0 finds the stored whole number 4, as numbers are compared by value.
    dyn.FindFirst("レコード情報", 4.0);
    EXPECT_EQ(dyn["支流名"].toString(), "r");
}

// Takes saved queries from creation to deletion, with a parameterized SELECT and an action query
// whose name holds a space.
TEST_F(JetTest, SavedQueriesWithParameters)
{
    auto db = riverDb("a.mdb");
    addRiver(*db, 1, "本川", 1.0);
    addRiver(*db, 2, "本川", 2.0);
    addRiver(*db, 3, "支川", 1.5);
    db->createQueryDef("Q_距離BY河川", "SELECT * FROM 河川 WHERE 支流名 = :kasenmei AND 距離標 <= :kyori ORDER BY 距離標",
                       {"kasenmei", "kyori"});
    // A name already taken is refused, even with different SQL.
    try {
        db->createQueryDef("Q_距離BY河川", "SELECT 1");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrObjectExists);
    }
    QueryDef q = db->queryDef("Q_距離BY河川");
    EXPECT_EQ(q.parameterNames(), (std::vector<std::string>{"kasenmei", "kyori"}));
    // Of the two rows named 本川, at 1.0 and 2.0, the limit 1.5 keeps the first; 支川 sits at 1.5 but
    // has another name. One row remains.
    q.setParameter("kasenmei", "本川");
    q.setParameter("kyori", 1.5);
    Recordset rs = q.openRecordset(RecordsetType::Snapshot);
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs["レコード情報"].toInt(), 1);
    // A named action query: append, execute, delete.
    QueryDef del = db->createQueryDef("Delete Tbl1", "DELETE * FROM 河川 WHERE 支流名 = '支川'");
    del.execute();
    // One row is named 支川, so one is deleted.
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
    // Saved queries do not show up among the tables.
    EXPECT_EQ(db->tableNames(), std::vector<std::string>{"河川"});
}

// Runs Jet's own SQL forms: DISTINCTROW, TOP, bracketed names, DELETE with a star, and UPDATE
// through a join.
TEST_F(JetTest, JetDialectIsTranslated)
{
    auto db = riverDb("a.mdb");
    for (int id = 1; id <= 5; ++id)
        addRiver(*db, id, "r", id * 0.5);
    // Distances are 0.5 to 2.5 in steps of 0.5. Those below 2 are 0.5, 1.0 and 1.5, and the
    // largest belongs to row 3.
    EXPECT_EQ(db->scalar("SELECT DISTINCTROW TOP 1 レコード情報 FROM [河川] WHERE [距離標] < 2 ORDER BY 距離標 DESC").toInt(), 3);
    // Lower-case keywords must be recognized as well.
    Recordset rs = db->openRecordset("select top 2 * from 河川 order by レコード情報 desc");
    EXPECT_EQ(rs.RecordCount(), 2);
    // Rows 4 and 5 go, leaving the 3 that the join below works with.
    EXPECT_EQ(db->execute("DELETE * FROM 河川 WHERE 支流名 = 'r' AND レコード情報 > 3"), 2);
    EXPECT_EQ(count(*db, "河川"), 3);

    // An update through a join changes the table its assignments name.
    createTable(*db, "断面", {{"レコード情報", "LONG"}, {"設定", "INTEGER"}, {"幅", "SINGLE"}});
    db->execute("INSERT INTO 断面 (レコード情報, 設定) VALUES (1, 0), (2, 0), (3, 0)");
    // Both conditions select the distance 1.0, which is row 2, so each statement changes one row.
    // The second names the tables the other way round, yet 断面 is still the one changed.
    for (const char* sql :
         {"UPDATE DISTINCTROW 河川 INNER JOIN 断面 ON 河川.レコード情報 = 断面.レコード情報 SET 断面.設定 = 断面.設定 + 2, "
          "[断面].[幅] = 1.5 WHERE 距離標 > 0.6 AND (距離標 < 1.1)",
          "UPDATE 断面 INNER JOIN 河川 ON 河川.レコード情報 = 断面.レコード情報 SET 断面.設定 = 断面.設定 + 2 WHERE 距離標 = 1"})
        EXPECT_EQ(db->execute(sql), 1) << sql;
    Recordset sections = db->openRecordset("SELECT 設定, 幅 FROM 断面 ORDER BY レコード情報", RecordsetType::Snapshot);
    std::vector<std::string> seen;
    for (; !sections.isEOF(); sections.MoveNext())
        seen.push_back(sections.field(0).toString() + "/" + sections.field(1).toString());
    // Row 2 was raised by 2 twice, giving 4, and has its width; the others keep 0 and a Null
    // width, which prints as nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"0/", "4/1.5", "0/"}));
}

// Statements that name another file with IN, in both directions. Columns pair by name, not by
// place, so the two tables differ in order and in one column each.
TEST_F(JetTest, CopiesIntoAnotherFileMatchColumnsByName)
{
    auto target = Database::create(file("work.mdb"));
    // Other column order, a column the source lacks, and one of the source's missing.
    createTable(*target, "河川", {{"支流名", "TEXT(19)"}, {"平均流速", "SINGLE"}, {"レコード情報", "LONG"}, {"距離標", "SINGLE"}});
    // Closed before the other connection writes to this file.
    target->close();
    auto source = riverDb("master.mdb");
    addRiver(*source, 1, "本川", 1.25);
    addRiver(*source, 2, "支川", 2.5);
    std::string work = file("work.mdb");
    // The file name may stand in double quotes, or in single quotes as in the next statement.
    EXPECT_EQ(source->execute("INSERT INTO 河川 IN \"" + work + "\" SELECT * FROM 河川 WHERE 支流名 = ?", {"本川"}), 1);
    EXPECT_EQ(source->execute("INSERT INTO 河川 IN '" + work + "' SELECT 河川.* FROM 河川 WHERE レコード情報 = 2"), 1);
    auto check = Database::open(work);
    Recordset rs = check->openRecordset("SELECT * FROM 河川 ORDER BY レコード情報", RecordsetType::Snapshot);
    EXPECT_EQ(rs["支流名"].toString(), "本川");
    EXPECT_EQ(rs["距離標"].toDouble(), 1.25);
    // The source has no such column, so nothing fills it.
    EXPECT_TRUE(rs["平均流速"].isNull());
    // A column list may come before IN; DELETE reaches the other file too.
    source->execute("INSERT INTO 河川 (支流名, レコード情報) IN \"" + work + "\" SELECT 支流名, レコード情報 + 10 FROM 河川");
    // The column list is accepted after the file name too.
    source->execute("INSERT INTO 河川 IN \"" + work + "\" (支流名, レコード情報) SELECT 支流名, レコード情報 + 20 FROM 河川");
    // Two rows copied at first, then two with keys 11 and 12 and two with 21 and 22, make 6.
    // Deleting the keys above 10 takes 4 and leaves 2.
    EXPECT_EQ(count(*check, "河川"), 6);
    EXPECT_EQ(source->execute("DELETE * FROM 河川 IN \"" + work + "\" WHERE レコード情報 > 10"), 4);
    EXPECT_EQ(count(*check, "河川"), 2);
    // A file named by IN must exist; it is reported as not found.
    try {
        source->execute("INSERT INTO 河川 IN \"" + file("none.mdb") + "\" SELECT * FROM 河川");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrFileNotFound);
    }
    // A double quote in the file's name is doubled in the SQL and read back.
    const std::string odd = file("a\"b.mdb");
    // The copy has the same rows, so the unchanged count in the work file shows that the delete
    // reached the oddly named one.
    fs::copy_file(work, odd);
    EXPECT_EQ(source->execute("DELETE * FROM 河川 IN " + quoteFile(odd) + " WHERE レコード情報 = 1"), 1);
    EXPECT_EQ(count(*check, "河川"), 2);

    // Read from the other file, copied from it by name, updated in it: the connection of the
    // work file takes the master's rows in.
    EXPECT_EQ(check->scalar("SELECT COUNT(*) FROM 河川 IN \"" + file("master.mdb") + "\" WHERE 支流名 = ?", {"支川"}).toLong(), 1);
    // Emptied first, so whatever is found afterwards came from the master file.
    check->execute("DELETE FROM 河川");
    EXPECT_EQ(check->execute("INSERT INTO 河川 SELECT * FROM 河川 IN \"" + file("master.mdb") + "\" WHERE レコード情報 = 2"), 1);
    EXPECT_EQ(check->execute("INSERT INTO 河川 SELECT 河川.* FROM 河川 IN \"" + file("master.mdb") + "\", 河川 IN \"" +
                             file("master.mdb") + "\" AS m WHERE 河川.レコード情報 = m.レコード情報 AND m.レコード情報 = 1"),
              1);
    Recordset copied = check->openRecordset("SELECT * FROM 河川 ORDER BY レコード情報", RecordsetType::Snapshot);
    EXPECT_EQ(copied["支流名"].toString(), "本川");
    EXPECT_EQ(copied["距離標"].toDouble(), 1.25);
    // The subquery names the other file as well. The smallest key there is 1, and that row alone
    // becomes x.
    EXPECT_EQ(check->execute("UPDATE 河川 IN \"" + file("master.mdb") + "\" SET 支流名 = 'x' WHERE レコード情報 = (SELECT MIN(レコード情報) FROM 河川 IN \"" + file("master.mdb") + "\")"), 1);
    EXPECT_EQ(source->scalar("SELECT 支流名 FROM 河川 WHERE レコード情報 = 1").toString(), "x");
    EXPECT_EQ(check->scalar("SELECT COUNT(*) FROM 河川 WHERE 支流名 = 'x'").toLong(), 0) << "the work file's own table is left";
}

// Names holding a closing bracket or a quote must survive each place that builds SQL from them:
// creating, adding a column, recordset writes and copying into another file.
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
        // Needed because a row added to an empty recordset leaves the position at EOF, and Edit
        // wants a current row.
        rs.MoveFirst();
        rs.Edit();
        rs.set("追]加", 7);
        rs.Update();
    }
    // The edit changed the added row and did not insert a second one.
    EXPECT_EQ(count(*db, table), 1);
    // Named parameters into another file: the translation's schema-qualified target is read back.
    auto work = Database::create(file("work.mdb"));
    createTable(*work, table, {{key, "LONG"}, {text, "TEXT(19)"}});
    db->executeNamed("INSERT INTO " + quoteName(table) + " IN " + quoteFile(file("work.mdb")) + " (" + quoteName(key) + ", " +
                         quoteName(text) + ") VALUES (:k, :t)",
                     {{"k", 2}, {"t", "b"}});
    // A Dynaset on SQL text, so the table to write must be recovered from the quoted name in the
    // query; Delete below depends on it.
    Recordset rs = work->openRecordset("SELECT * FROM " + quoteName(table), RecordsetType::Dynaset);
    EXPECT_EQ(rs[key].toInt(), 2);
    EXPECT_EQ(rs[text].toString(), "b");
    rs.Delete();
    EXPECT_EQ(count(*work, table), 0);
}

// While one exclusive open lasts, even an ordinary open is refused as in use; after close the same
// call succeeds.
TEST_F(JetTest, ExclusiveOpenKeepsOthersOut)
{
    // Creates the file and lets go of it, so the exclusive open starts with nobody else on it.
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

// An open made while another program holds the file holds it as well once that program is
// gone: an exclusive open, or an open that takes the file for alone and sweeps beside it, is
// refused its place.
TEST_F(JetTest, AnOpenBesideAnotherHoldsTheFileAfterTheOtherCloses)
{
    riverDb("m.mdb")->close();
    auto other = Database::open(file("m.mdb"));
    auto ours = Database::open(file("m.mdb"));
    // The first holder leaves; from here on ours alone keeps the file.
    other->close();
    try {
        Database::open(file("m.mdb"), Database::Mode::Exclusive);
        FAIL() << "opened alone while another open holds the file";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrFileInUse);
    }
    // The refused open must not have disturbed ours, which still reads its empty table.
    EXPECT_EQ(count(*ours, "河川"), 0);
}
