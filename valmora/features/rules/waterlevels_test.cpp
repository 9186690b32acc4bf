/*
 * Checks date conversion by itself, then runs both water level screens on a test shell and looks
 * at the resulting tables through SQL. Each screen test picks a record from the list, reads it,
 * edits the boxes and closes or deletes. The pick has to come first, because it puts the record
 * number into the list state that the screens share. Some tests break the second write of a save
 * on purpose, to show that the first is undone.
 */
#include "valmora/features/rules/waterlevels.h"

#include "valmora/calc/document/testing/reachshelltest.h"

#include <string>

namespace {

using fixture::kMainRiver;

// 290101 and 300101 stand on either side of the century split. Among the refused texts, 19981315
// has month 13, 20010229 a day its year lacks, 1998071 an unsupported length and 199807152460 hour
// 24.
TEST(DateConvTest, TypedDatesBecomeTheStandardForm)
{
    struct Case {
        const char* typed;
        const char* expected; // nullptr: refused, the box unchanged
    } cases[] = {
        {"19980715", "1998/07/15 00:00"},   {"199807151230", "1998/07/15 12:30"},
        {"980715", "1998/07/15 00:00"},     {"0507150930", "2005/07/15 09:30"},
        {"290101", "2029/01/01 00:00"},     {"300101", "1930/01/01 00:00"},
        {"1998/7/15 9:05", "1998/07/15 09:05"}, {"2004/10/20 21:00:00", "2004/10/20 21:00"},
        {"19981315", nullptr},              {"20010229", nullptr},
        {"20000229", "2000/02/29 00:00"},   {"1998071", nullptr},
        {"", nullptr},                      {"199807152460", nullptr},
    };
    for (const auto& c : cases) {
        std::string box = c.typed;
        EXPECT_EQ(DateConv(box), c.expected ? 0 : 1) << c.typed;
        // A refused text must come back exactly as typed.
        EXPECT_EQ(box, c.expected ? c.expected : c.typed) << c.typed;
    }
}

// Holds the one list state that both the picker and the screens work on, so a screen reads the
// record that was picked.
class WaterLevelTest : public calctest::ReachShellTest {
protected:
    FeatureListState listState;
    // Picks the first listed record of a list kind.
    Form17Rules::Pick pick(int listKind)
    {
        // Choosing a row leaves the record's number in ListRecInfo under the index of its list
        // kind, 5 for trace and 6 for observed levels.
        Form17Rules list(listState, features::ShellDatabases(*shell));
        list.Fm17_Disp(listKind);
        list.SelectRow(0);
        // Needs at least one listed record of the kind, as the result is dereferenced at once.
        return *list.Ok();
    }
    fdlgKansokuSuiiRules observed()
    {
        return fdlgKansokuSuiiRules(shell->state, listState, features::ShellDatabases(*shell));
    }
    // Joins the distance to all level columns, so comparing two dumps reveals a change in either
    // table.
    std::vector<std::string> observedRows()
    {
        return dump(work(), "SELECT m.距離標, t.* FROM 河川マスターテーブル AS m INNER JOIN "
                            "[その他/観測水位・ハイドロテーブル] AS t ON m.レコード情報 = t.レコード情報 ORDER BY t.レコード情報");
    }
};

TEST_F(WaterLevelTest, TraceLevelSavesBoundValuesAndDeletesBothRows)
{
    msg::ScriptedMessages boxes;
    const auto p = pick(5);
    fdlgKonsekiSuiiRules form(shell->state, listState, features::ShellDatabases(*shell));
    ASSERT_EQ(form.Fm24_Read(p.river, p.distance), 0);
    EXPECT_EQ(form.entries[0], "11.6");
    EXPECT_EQ(form.entries[2], "台風23号による出水");
    EXPECT_TRUE(form.Close()); // unchanged: nothing written

    // The quote in the reason would end an SQL string literal if the text were pasted into the
    // statement.
    form.entries[0] = "";
    form.entries[2] = "O'Neill 台風";
    form.Changed();
    // A blank distance alone is enough to refuse the close, although the other boxes are valid.
    form.distance = "";
    EXPECT_FALSE(form.Close());
    form.distance = "2.1";
    ASSERT_TRUE(form.Close());
    const auto id = listState.ListRecInfo[5];
    // The emptied level box is stored as 0, and the typeof column shows that it went in as a
    // number, not as text.
    EXPECT_EQ(dump(work(), "SELECT 左岸痕跡水位, 右岸痕跡水位, 発生理由, typeof(左岸痕跡水位) <> 'text' FROM [その他/痕跡水位テーブル] "
                           "WHERE レコード情報 = ?",
                   {id}),
              std::vector<std::string>{"0|11.5|O'Neill 台風|1|"});

    // A failure at the second write leaves the first undone.
    form.entries[1] = "12";
    form.Changed();
    // With the column renamed the level update can still run, but the distance move fails. The
    // name is put back before the tables are checked.
    work().execute("ALTER TABLE 河川マスターテーブル RENAME COLUMN 距離標 TO 距離");
    EXPECT_FALSE(form.Close());
    work().execute("ALTER TABLE 河川マスターテーブル RENAME COLUMN 距離 TO 距離標");
    // Still the old 11.5, not the 12 typed above.
    EXPECT_EQ(work().scalar("SELECT 右岸痕跡水位 FROM [その他/痕跡水位テーブル] WHERE レコード情報 = ?", {id}).toSingle(),
              11.5f);

    // The answer must be queued before Delete asks its question.
    boxes.answer(msg::Yes);
    ASSERT_TRUE(form.Delete());
    EXPECT_EQ(work().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE レコード情報 = ?", {id}).toLong(), 0);
}

TEST_F(WaterLevelTest, ObservedLevelLoadsItsSeriesIntoTheScratchTable)
{
    const auto p = pick(6);
    const auto id = listState.ListRecInfo[6];
    auto form = observed();
    ASSERT_EQ(form.Fm25_Read(p.river, p.distance), 0); // no series: still loads
    EXPECT_EQ(form.entries[0], "2004/10/20 21:00");
    EXPECT_EQ(form.entries[1], "10.9");
    EXPECT_EQ(form.grid, std::vector<std::string>(10));
    // One series shorter and one longer than the grid's ten-row minimum.
    for (int n : {3, 25}) {
        work().execute("DELETE FROM 水位時系列テーブル WHERE レコード情報 = ?", {id});
        // The order numbers run against the values: value 1 gets order n and value n gets order 1.
        // The grid must therefore start with n and end with 1, which reading in insertion order
        // would not give.
        for (int t = 1; t <= n; ++t)
            work().execute("INSERT INTO 水位時系列テーブル VALUES (?, ?, ?)", {id, n + 1 - t, float(t)});
        ASSERT_EQ(form.Fm25_Read(p.river, p.distance), 0);
        EXPECT_EQ(form.grid.size(), std::size_t(std::max(n, 10)));
        EXPECT_EQ(form.grid[0], std::to_string(n));
        EXPECT_EQ(form.grid[std::size_t(n - 1)], "1");
        // Exactly n rows shows that the previous series was cleared; otherwise the second round
        // would count 28.
        EXPECT_EQ(index().scalar("SELECT COUNT(*) FROM 水位編集テーブル").toLong(), n);
    }
    // The hydrograph record is not a record of this dialog.
    listState.ListRecInfo[6] = id + 1;
    EXPECT_EQ(form.Fm25_Read(p.river, p.distance), -1);
}

TEST_F(WaterLevelTest, ObservedLevelStoresTheDateAsTextAndDeletesItsSeries)
{
    msg::ScriptedMessages boxes;
    const auto p = pick(6);
    const auto id = listState.ListRecInfo[6];
    // Gives Delete a series row to remove, so that the count of 0 at the end means something.
    work().execute("INSERT INTO 水位時系列テーブル VALUES (?, 1, 9.5)", {id});
    auto form = observed();
    ASSERT_EQ(form.Fm25_Read(p.river, p.distance), 0);
    const auto before = observedRows();

    // An empty date is refused like an invalid one, and the message names the date box.
    form.entries[0] = "";
    form.Changed();
    EXPECT_FALSE(form.Close());
    EXPECT_EQ(boxes.last().prompt, "発生日時 日付チェックエラー");

    // The move, the last of the writes, fails: the values written before it are not kept.
    const std::string distance = form.distance;
    form.entries[0] = "199807151230";
    form.entries[3] = "60";
    form.entries[4] = "it's high";
    // Half a kilometre more makes the distance differ from the shown one, so the move really
    // updates the column the trigger guards.
    form.distance = std::to_string(std::stod(distance) + 0.5);
    work().execute("CREATE TRIGGER refused BEFORE UPDATE OF 距離標 ON 河川マスターテーブル BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(form.Close());
    work().execute("DROP TRIGGER refused");
    EXPECT_EQ(observedRows(), before);
    // Only the distance is put back; the date, interval and reason typed before the failed save
    // are still in the boxes for the next close.
    form.distance = distance;

    ASSERT_TRUE(form.Close());
    EXPECT_EQ(form.entries[0], "1998/07/15 12:30");
    // The stored text carries the seconds that the box leaves out.
    EXPECT_EQ(dump(work(), "SELECT 発生日時, インターバル, 発生理由 FROM [その他/観測水位・ハイドロテーブル] WHERE レコード情報 = ?",
                   {id}),
              std::vector<std::string>{"1998/07/15 12:30:00|60|it's high|"});

    boxes.answer(msg::Yes);
    ASSERT_TRUE(form.Delete());
    EXPECT_EQ(work().scalar("SELECT COUNT(*) FROM 水位時系列テーブル WHERE レコード情報 = ?", {id}).toLong(), 0);
    EXPECT_EQ(work().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE レコード情報 = ?", {id}).toLong(), 0);
}

// A Null reason shows as a blank; saving the other values leaves it Null, a reason typed
// over it is stored.
TEST_F(WaterLevelTest, AnUntouchedNullReasonStaysNull)
{
    msg::ScriptedMessages boxes;
    // A table name cannot be a bound parameter, so it is joined into the statement, while the
    // record number is bound.
    const auto isNull = [this](const char* table, std::int32_t id) {
        return work()
            .scalar(std::string("SELECT 発生理由 IS NULL FROM ") + table + " WHERE レコード情報 = ?", {id})
            .toLong();
    };
    {
        const auto p = pick(5);
        const auto id = listState.ListRecInfo[5];
        // Must happen before the read, which is when the screen notes that the reason was Null.
        work().execute("UPDATE [その他/痕跡水位テーブル] SET 発生理由 = NULL WHERE レコード情報 = ?", {id});
        fdlgKonsekiSuiiRules form(shell->state, listState, features::ShellDatabases(*shell));
        ASSERT_EQ(form.Fm24_Read(p.river, p.distance), 0);
        EXPECT_EQ(form.entries[2], " ");
        form.entries[0] = "11.7";
        form.Changed();
        ASSERT_TRUE(form.Close());
        EXPECT_EQ(isNull("[その他/痕跡水位テーブル]", id), 1);
        // Reading again renews the shown copies and the Null flag before the reason is typed over.
        ASSERT_EQ(form.Fm24_Read(p.river, p.distance), 0);
        form.entries[2] = "出水";
        form.Changed();
        ASSERT_TRUE(form.Close());
        EXPECT_EQ(isNull("[その他/痕跡水位テーブル]", id), 0);
    }
    const auto p = pick(6);
    const auto id = listState.ListRecInfo[6];
    work().execute("UPDATE [その他/観測水位・ハイドロテーブル] SET 発生理由 = NULL WHERE レコード情報 = ?", {id});
    auto form = observed();
    ASSERT_EQ(form.Fm25_Read(p.river, p.distance), 0);
    form.entries[1] = "11.0";
    // Without this call Close would return true without writing, and the check below would prove
    // nothing.
    form.Changed();
    ASSERT_TRUE(form.Close());
    EXPECT_EQ(isNull("[その他/観測水位・ハイドロテーブル]", id), 1);
}

} // namespace
