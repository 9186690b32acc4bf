/*
 * Drives the editors' rules as a screen would, without widgets, against a working copy of the
 * river database, along with direct checks of the tiling and From/To helpers. A database test
 * seeds rows through the fixture's connection, opens an editor on a second connection to the same
 * file, runs child dialogs nested inside it and ends with OK or Cancel. Reads through the
 * fixture's connection therefore show what is committed, while reads through the editor's `db()`
 * also show its pending work. Message boxes are caught by a `msg::ScriptedMessages` that is
 * created before the call expected to warn, and its prompts are compared with the exact texts.
 */
#include "valmora/calc/riverbed/testing/calctest.h"
#include "shared/common/testing/quantityprobes.h"
#include "shared/store/testing/fieldtable.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/calc/riverbed/sedimenteditors.h"

#include <filesystem>

using calctest::RootTest;
using namespace sediment;
namespace fs = std::filesystem;

namespace {

// The stretch in km that sections and ranges have to tile. Seeds and cases are written around it:
// 7.9 and 20.1 lie just outside, and sections ending at 12 leave it uncovered, so moving a bound
// changes what those cases prove.
constexpr float kMin = 8.0f;
constexpr float kMax = 20.0f;

// A working river database with the main river (ID 1) and its hydrograph (ID 1), the
// document's river database object on it.
class SedimentEditorsTest : public RootTest {
protected:
    std::unique_ptr<clsKasenMasterMdb> kasen;
    // The tests' own connection. No transaction is begun on it here, so the seeds are stored at
    // once and an editor opened later finds them.
    std::shared_ptr<jet::Database> db;

    void SetUp() override
    {
        // The base goes first because the paths copied and opened below come from `app`.
        RootTest::SetUp();
        fs::copy_file(app->Path_KasenMaster(), app->Path_Kasen());
        db = jet::Database::open(app->Path_Kasen());
        db->execute("INSERT INTO 河川名 (河川名) VALUES ('青葉川')");
        // A second river, so that rows of a river other than the main one can exist; the range
        // test stores a porosity range under river ID 2.
        db->execute("INSERT INTO 河川名 (河川名) VALUES ('白沢川')");
        db->execute("INSERT INTO ハイドロ (ID, 河川ID, コメント, 発生日時, インターバル) VALUES (1, 1, '台風23号', '2004/10/20 09:00:00', 30)");
        kasen = std::make_unique<clsKasenMasterMdb>(env());
        kasen->HonryuName = "青葉川";
    }
    // Releases both connections before the base class tears down, the reverse of the order in
    // SetUp.
    void TearDown() override
    {
        db.reset();
        kasen.reset();
        RootTest::TearDown();
    }
    // Sections of hydrograph 1 with `values` discharges each (10 * section + position).
    void seed(const std::vector<std::pair<float, float>>& sections, int values)
    {
        // Sections are numbered from 1 in the order given. The value tells where it came from:
        // section 2, position 3 holds 23. That is unique up to ten positions; with 24 of them, 22
        // is both section 1 position 12 and section 2 position 2.
        int id = 0;
        for (auto [from, to] : sections) {
            ++id;
            db->execute("INSERT INTO ハイドロ区間 (ID, ハイドロID, [From(km)], [To(km)]) VALUES (?, 1, ?, ?)", {id, from, to});
            for (int p = 1; p <= values; ++p)
                db->execute("INSERT INTO ハイドロ流量 (ハイドロ区間ID, Order1, 流量) VALUES (?, ?, ?)", {id, p, float(10 * id + p)});
        }
    }
    // Every row of the three hydrograph tables and the two range tables, in a fixed order.
    std::vector<std::string> tables()
    {
        std::vector<std::string> rows;
        for (const char* sql : {"SELECT * FROM ハイドロ ORDER BY ID", "SELECT * FROM ハイドロ区間 ORDER BY ID",
                                "SELECT * FROM ハイドロ流量 ORDER BY ハイドロ区間ID, Order1", "SELECT * FROM 空隙率 ORDER BY ID",
                                "SELECT * FROM 交換層厚 ORDER BY ID"})
            for (auto rs = db->openRecordset(sql, jet::RecordsetType::Snapshot); !rs.isEOF(); rs.MoveNext()) {
                // The query heads each row, so equal fields in two tables still give different
                // strings and a comparison of two snapshots also tells which table differs.
                std::string row = sql;
                for (int i = 0; i < rs.fieldCount(); ++i)
                    row += "|" + rs.field(i).toString();
                rows.push_back(row);
            }
        return rows;
    }
    // The positions and values of a section, as a connection sees them (the editor's
    // before its OK).
    std::vector<std::pair<int, float>> series(int section, jet::Database* on = nullptr)
    {
        // Stays empty for a section that has no values or no longer exists, which the delete test
        // uses to show that a series went with its section.
        std::vector<std::pair<int, float>> out;
        for (auto rs = (on ? *on : *db).openRecordset("SELECT Order1, 流量 FROM ハイドロ流量 WHERE ハイドロ区間ID = ? ORDER BY Order1",
                                         jet::RecordsetType::Snapshot, {section});
             !rs.isEOF(); rs.MoveNext())
            out.push_back({int(rs.field(0).toLong()), rs.field(1).toSingle()});
        return out;
    }
    // Hands over the identifiers alone; date, interval and comment come from the database in Init.
    // The editor is returned with its outer transaction already open, so a test has to call OK to
    // keep what it did.
    std::unique_ptr<HydroRules> hydroEditor()
    {
        clsHydro hydro;
        hydro.ID = 1;
        hydro.KasenID = 1;
        auto rules = std::make_unique<HydroRules>(app->Path_Kasen(), hydro, kMin, kMax, "青葉川");
        rules->Init();
        return rules;
    }
};

} // namespace

// The first span must start at 8, each next one where the previous ended, and the last must end at
// 20. With 8-12 and 12.5-20 the second is named, because 12.5 is not 12; 8.5-20 gets the same
// message because 8.5 is not 8. 8-12 alone gets the other message, as its end is not 20. 12.3 has
// no exact binary form, but both neighbours hold the same float, so they meet.
TEST(SedimentCoverage, SectionsMustTileTheRange)
{
    struct Case {
        std::vector<Span> spans;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{{1, 8.0f, 12.0f}, {2, 12.0f, 20.0f}}, ""},
        {{{1, 8.0f, 12.0f}, {2, 12.5f, 20.0f}}, "区間 2 が不連続、または最下流端に一致しません。"},
        {{{4, 8.0f, 12.0f}}, "区間 4が最上流端と一致しません。"},
        {{{3, 8.5f, 20.0f}}, "区間 3 が不連続、または最下流端に一致しません。"},
        {{}, ""},
        {{{1, 8.0f, 12.3f}, {2, 12.3f, 20.0f}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoverageMessage(c.spans, kMin, kMax), c.message) << c.message;
}

TEST_F(SedimentEditorsTest, TheEditorShowsTheStoredHydrographAndOkKeepsIt)
{
    seed({{8.0f, 12.3f}, {12.3f, 20.0f}}, 3);
    auto editor = hydroEditor();
    EXPECT_EQ(editor->Comment, "台風23号");
    EXPECT_EQ(editor->Happen, "2004/10/20 09:00:00");
    EXPECT_EQ(editor->Interval, "30");
    // Counts positions per section: two sections of three values give 3, not 6.
    EXPECT_EQ(editor->DataNum, "3");
    ASSERT_EQ(editor->Items.size(), 2u);
    // The texts are ID, From and To. 12.3 has to come back as typed, without the extra digits of
    // its float.
    EXPECT_EQ(editor->Items[0].texts, (std::vector<std::string>{"1", "8", "12.3"}));
    // Taken while the editor is open. OK writes the hydrograph row back, so equal snapshots
    // afterwards show that date, interval and comment survive the way through their texts
    // unchanged.
    const auto before = tables();
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(editor->OK()) << boxes.last().prompt;
    EXPECT_EQ(tables(), before);
}

TEST_F(SedimentEditorsTest, HydrographChecksOnOk)
{
    // The one section stops at 12, so an OK that gets past the interval and the date still fails
    // on coverage. That keeps the editor open for every case and makes the coverage message the
    // sign that the fields were taken. An empty date passes, as the last case shows.
    seed({{8.0f, 12.0f}}, 1);
    struct Case {
        const char* happen;
        const char* interval;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "0", "インターバルが不正です。"},
        {"", "-5", "インターバルが不正です。"},
        {"", "", "インターバルが不正です。"},
        {"", "30.5", "インターバルが不正です。"}, // a whole number of the column, not rounded
        {"98/13/40", "60", "発生日時が不正です。"},
        {"", "60", "区間 1が最上流端と一致しません。"},
    };
    auto editor = hydroEditor();
    for (const Case& c : cases) {
        editor->Happen = c.happen;
        editor->Interval = c.interval;
        // A fresh recorder for each case: comparing with a list of one prompt also proves that OK
        // stops at the first failed check instead of piling up messages.
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(editor->OK());
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{c.message});
    }
    // The interval takes the range every screen of an interval takes (a whole number here,
    // as its column and the hydrograph file hold one); the section check comes next.
    for (const auto& [text, taken] : quantitytest::ProbesOf(quantities::HydrographInterval)) {
        editor->Happen = "";
        editor->Interval = text;
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(editor->OK());
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{taken ? "区間 1が最上流端と一致しません。" : "インターバルが不正です。"})
            << text;
    }
    editor->Cancel();
}

TEST_F(SedimentEditorsTest, ANewSectionProposesTheRangeAndGetsEveryPosition)
{
    seed({{8.0f, 12.0f}}, 24);
    auto editor = hydroEditor();
    struct Case {
        const char* from;
        const char* to;
        std::string message;
    };
    // Each case breaks one rule: 7.9 is below 8, 20.1 is beyond 20, the letters are no numbers,
    // and 15 to 10 runs backwards. Equal ends are allowed; the cancel test adds a section from 20
    // to 20.
    const std::vector<Case> cases = {
        {"7.9", "20", "From(km) が不正です。"},
        {"x", "20", "From(km) が不正です。"},
        {"12", "20.1", "To(km) が不正です。"},
        {"12", "abc", "To(km) が不正です。"},
        {"15", "10", "From(km): ≦ To(km):を満たしていません。"},
    };
    {
        // One dialog serves all the refusals and then the accepted entry, so a refused OK has to
        // leave its level open and usable. The block closes the dialog before the list is
        // refilled.
        HydroKukanRules kukan = editor->Kukan(true);
        EXPECT_EQ(kukan.From, "8");
        EXPECT_EQ(kukan.To, "20");
        // A new section shows no number yet; after the OK the refilled list shows it as 2.
        EXPECT_EQ(kukan.IdLabel, "");
        for (const Case& c : cases) {
            kukan.From = c.from;
            kukan.To = c.to;
            msg::ScriptedMessages boxes;
            EXPECT_FALSE(kukan.OK());
            EXPECT_EQ(boxes.prompts(), std::vector<std::string>{c.message}) << c.from << " " << c.to;
        }
        kukan.From = "12";
        kukan.To = "20";
        ASSERT_TRUE(kukan.OK());
        EXPECT_EQ(kukan.Ok, -1);
    }
    editor->Refill();
    ASSERT_EQ(editor->Items.size(), 2u);
    EXPECT_EQ(editor->Items[1].row.ID, 2);
    // Read through the editor's connection, because the child's OK commits into the editor's
    // transaction and the fixture's connection would not see section 2 yet.
    const auto added = series(2, &editor->db());
    ASSERT_EQ(added.size(), 24u);
    // The new section takes over the 24 positions that section 1 has, filled with 0, so all
    // sections keep series of equal length.
    EXPECT_EQ(added.back(), (std::pair<int, float>{24, 0.0f}));
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(editor->OK()) << boxes.last().prompt;
}

TEST_F(SedimentEditorsTest, AddingAValueAddsItsPositionToEverySection)
{
    seed({{8.0f, 12.0f}, {12.0f, 20.0f}}, 24);
    auto editor = hydroEditor();
    // Click takes a list index, not an ID: 1 selects section 2.
    editor->Click(1);
    // The series dialog works on the editor's connection by reference. Declared after the editor,
    // it is destroyed before it.
    auto values = editor->Series();
    ASSERT_TRUE(values);
    {
        HydroValueRules value = values->Value(true);
        EXPECT_EQ(value.Value, "0");
        value.Value = "350";
        ASSERT_TRUE(value.OK());
    }
    values->Refill();
    // The seeded values of section 2 end at 10 * 2 + 24 = 44, so the added 350 is the new peak.
    EXPECT_EQ(values->Peak, "350");
    // Closes the inner level first, so that the series is part of the editor's transaction when
    // the editor's own OK commits it.
    values->OK();
    editor->ShowDataNum();
    EXPECT_EQ(editor->DataNum, "25");
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(editor->OK());
    // Position 25 exists in both sections, but the typed value belongs to the chosen one; section
    // 1 gets 0.
    EXPECT_EQ(series(1).back(), (std::pair<int, float>{25, 0.0f}));
    EXPECT_EQ(series(2).back(), (std::pair<int, float>{25, 350.0f}));
}

TEST_F(SedimentEditorsTest, DeletingAPositionRenumbersEverySection)
{
    seed({{8.0f, 12.0f}, {12.0f, 20.0f}}, 5);
    auto editor = hydroEditor();
    editor->Click(0);
    auto values = editor->Series();
    ASSERT_TRUE(values);
    // Index 2 is position 3. It leaves both sections although the dialog shows section 1: 13 and
    // 23 go, and the values behind them move up, so 14 changes from position 4 to 3 and no gap
    // stays in the numbering.
    values->Click(2);
    values->Delete();
    EXPECT_EQ(values->Items.size(), 4u);
    values->OK();
    ASSERT_TRUE(editor->OK());
    EXPECT_EQ(series(1), (std::vector<std::pair<int, float>>{{1, 11}, {2, 12}, {3, 14}, {4, 15}}));
    EXPECT_EQ(series(2), (std::vector<std::pair<int, float>>{{1, 21}, {2, 22}, {3, 24}, {4, 25}}));
}

TEST_F(SedimentEditorsTest, UpAndDownExchangeTwoValuesOfOneSection)
{
    seed({{8.0f, 12.0f}, {12.0f, 20.0f}}, 3);
    auto editor = hydroEditor();
    editor->Click(0);
    auto values = editor->Series();
    values->Click(0);
    EXPECT_FALSE(values->CanUp());
    EXPECT_TRUE(values->CanDown());
    values->Click(2);
    EXPECT_FALSE(values->CanDown());
    values->Click(1);
    // Exchanges the values and leaves the positions: 11 and 12 trade places under positions 1 and
    // 2, and the selection follows the 12 to index 0. Unlike adding or deleting a position, this
    // touches one section, so section 2 keeps 21, 22, 23.
    values->Move(-1);
    EXPECT_EQ(values->Selected, 0);
    EXPECT_EQ(values->Items[0].texts, (std::vector<std::string>{"1", "12"}));
    values->OK();
    ASSERT_TRUE(editor->OK());
    EXPECT_EQ(series(1), (std::vector<std::pair<int, float>>{{1, 12}, {2, 11}, {3, 13}}));
    EXPECT_EQ(series(2), (std::vector<std::pair<int, float>>{{1, 21}, {2, 22}, {3, 23}}));
}

TEST_F(SedimentEditorsTest, AnExchangeThatFailsIsReportedAndMovesNothing)
{
    seed({{8.0f, 12.0f}, {12.0f, 20.0f}}, 3);
    auto editor = hydroEditor();
    editor->Click(0);
    auto values = editor->Series();
    ASSERT_TRUE(values);
    // The trigger aborts a DELETE on the discharges, so this test depends on Move deleting rows as
    // part of the exchange. If Move came to write in another way, the event here would have to
    // follow. It is created on the editor's connection, inside the transaction that Cancel rolls
    // back.
    editor->db().execute("CREATE TRIGGER fail BEFORE DELETE ON ハイドロ流量 BEGIN SELECT RAISE(ABORT, 'injected'); END");
    values->Click(1);
    msg::ScriptedMessages boxes;
    values->Move(-1);
    ASSERT_EQ(boxes.prompts().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("ErrorHandler_cmdUpdate_Click"), std::string::npos);
    // After the failure the selection stays on the row the user chose, and the rows read through
    // the editor's connection are in the old order, so no half of the exchange remains.
    EXPECT_EQ(values->Selected, 1);
    EXPECT_EQ(series(1, &editor->db()), (std::vector<std::pair<int, float>>{{1, 11}, {2, 12}, {3, 13}}));
    editor->Cancel();
}

// Deleting a position or a section, and the hydrograph's own update on OK: a failure rolls
// back, says so and leaves the lists as they were.
TEST_F(SedimentEditorsTest, AWriteOfTheHydrographEditorThatFailsIsReported)
{
    seed({{8.0f, 12.0f}, {12.0f, 20.0f}}, 3);
    const std::vector<std::pair<int, float>> first{{1, 11}, {2, 12}, {3, 13}};
    struct Case {
        const char* name;
        const char* table;
        const char* event;
    };
    // Each round makes one kind of write fail: removing a position, removing a section, and the
    // update of the hydrograph row during OK.
    for (const Case& c : {Case{"a position", "ハイドロ流量", "DELETE"}, Case{"a section", "ハイドロ区間", "DELETE"},
                          Case{"the hydrograph", "ハイドロ", "UPDATE"}}) {
        SCOPED_TRACE(c.name);
        auto editor = hydroEditor();
        // The trigger has the same name in every round. That works because it is created inside
        // the editor's transaction and the Cancel at the end of the round takes it away again.
        editor->db().execute(std::string("CREATE TRIGGER fail BEFORE ") + c.event + " ON " + c.table +
                             " BEGIN SELECT RAISE(ABORT, 'injected'); END");
        msg::ScriptedMessages boxes;
        editor->Click(0);
        if (std::string(c.table) == "ハイドロ流量") {
            auto values = editor->Series();
            ASSERT_TRUE(values);
            values->Click(1);
            values->Delete();
            EXPECT_EQ(values->Items.size(), 3u);
        } else if (std::string(c.table) == "ハイドロ区間") {
            // Deleting a section asks first, so the answer is queued before the call. This round
            // therefore shows two boxes, the question and then the error, which is why the check
            // below looks at the last one.
            boxes.answer(msg::Yes);
            editor->Delete();
        } else {
            EXPECT_FALSE(editor->OK());
        }
        ASSERT_FALSE(boxes.prompts().empty());
        // Position 0: the message has to begin with this text, not just contain it.
        EXPECT_EQ(boxes.last().prompt.find("ErrorHandler_cmdUpdate_Click"), 0u) << boxes.last().prompt;
        EXPECT_EQ(editor->Items.size(), 2u);
        // Also guards the section round: discharges removed before the section's own delete failed
        // would be lost here if the rollback did not cover both.
        EXPECT_EQ(series(1, &editor->db()), first);
        editor->Cancel();
    }
}

// The hydrograph feeds the riverbed engine, which runs a dry river: 0 and discharges below the
// flow run's 0.1 are taken.
TEST_F(SedimentEditorsTest, DischargesAreNumbersFromZero)
{
    seed({{8.0f, 20.0f}}, 2);
    auto editor = hydroEditor();
    editor->Click(0);
    auto values = editor->Series();
    values->Click(0);
    // Opens on the selected row, position 1 with its seeded value 11.
    HydroValueRules value = values->Value(false);
    EXPECT_EQ(value.Position, "1");
    EXPECT_EQ(value.Value, "11");
    msg::ScriptedMessages boxes;
    value.Value = "abc";
    EXPECT_FALSE(value.OK());
    EXPECT_EQ(boxes.last().prompt, "流量が不正です。");
    EXPECT_EQ(boxes.last().title, "警告");
    // A number below zero has a message of its own, while one above the upper bound gets the
    // message that names the range. 1000000 is the first whole number beyond 999999.
    value.Value = "-1";
    EXPECT_FALSE(value.OK());
    EXPECT_EQ(boxes.last().prompt, "流量は正の値を入力して下さい。");
    EXPECT_EQ(boxes.last().style, msg::OkOnly) << "a plain box";
    for (const char* beyond : {"1000000", "1e10"}) {
        value.Value = beyond;
        EXPECT_FALSE(value.OK()) << beyond;
        EXPECT_EQ(boxes.last().prompt, "(0 ≦ (流量) ≦ 999999)  の範囲で入力して下さい。") << beyond;
    }
    // The same object says OK twice. It can, because this dialog is no ChildLevel: it holds no
    // transaction level of its own that a first OK would use up.
    for (const char* dry : {"0", "0.05"}) {
        value.Value = dry;
        EXPECT_TRUE(value.OK()) << dry;
    }
    // Every accepted probe overwrites position 1. None of them lasts, since the editor is
    // cancelled at the end even though the series dialog said OK.
    for (const auto& [text, taken] : quantitytest::ProbesOf(quantities::HydrographDischarge)) {
        HydroValueRules typed = values->Value(false);
        typed.Value = text;
        EXPECT_EQ(typed.OK(), taken) << text;
    }
    values->OK();
    editor->Cancel();
}

// Cancel after children said OK: every table is as it was, while the document's own
// connection stayed open for the river name and is not blocked by the editor's.
TEST_F(SedimentEditorsTest, CancelRollsBackEverythingTheChildrenDid)
{
    seed({{8.0f, 12.0f}, {12.0f, 20.0f}}, 4);
    const auto before = tables();
    // Opened before the editor, so that the two connections really are in use side by side.
    jet::Database& document = kasen->DBOpen();
    {
        auto editor = hydroEditor();
        {
            HydroKukanRules kukan = editor->Kukan(true);
            // To stays at the proposed 20, which gives a section of no length. It still tiles:
            // 12-20 ends at 20, where 20-20 starts and also ends.
            kukan.From = "20";
            ASSERT_TRUE(kukan.OK());
        }
        editor->Refill();
        EXPECT_EQ(kasen->SeekKasenmei(1), "青葉川") << "the document reads beside the editor";
        editor->Click(0);
        {
            auto values = editor->Series();
            ASSERT_TRUE(values) << "8-12, 12-20, 20-20 tile the range";
            // A change two dialogs deep: both the value's OK and the series' OK are given before
            // the editor cancels, so the rollback has to undo work already committed into its
            // transaction.
            HydroValueRules value = values->Value(true);
            value.Value = "99";
            ASSERT_TRUE(value.OK());
            values->OK();
        }
        editor->Cancel();
    }
    EXPECT_EQ(tables(), before);
    // The editor's transactions ran on its own connection and must not have left a level open on
    // the document's.
    EXPECT_EQ(document.transactionDepth(), 0);

    // The same with OK: the document's connection sees the change at once.
    auto editor = hydroEditor();
    {
        HydroKukanRules kukan = editor->Kukan(true);
        kukan.From = "20";
        ASSERT_TRUE(kukan.OK());
    }
    editor->Refill();
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(editor->OK()) << boxes.last().prompt;
    EXPECT_EQ(document.scalar("SELECT COUNT(*) FROM ハイドロ区間").toLong(), 3);
    kasen->DBClose();
}

TEST_F(SedimentEditorsTest, ADeletedSectionTakesItsSeriesAndItsNumberIsUsedAgain)
{
    seed({{8.0f, 10.0f}, {10.0f, 12.0f}, {12.0f, 20.0f}}, 2);
    auto editor = hydroEditor();
    editor->Click(1);
    msg::ScriptedMessages boxes;
    // Answered with No, the delete changes nothing and the list keeps its three sections; the
    // second attempt is answered with Yes.
    boxes.answer(msg::No);
    editor->Delete();
    EXPECT_EQ(editor->Items.size(), 3u);
    boxes.answer(msg::Yes);
    editor->Click(1);
    editor->Delete();
    EXPECT_EQ(boxes.last().prompt, "削除しますか ?\r\nこの区間に属する流量データも同時に削除されます。");
    ASSERT_EQ(editor->Items.size(), 2u);
    // The two discharges of section 2 are gone together with it, as the question announced.
    EXPECT_TRUE(series(2, &editor->db()).empty());
    {
        HydroKukanRules kukan = editor->Kukan(true);
        kukan.From = "10";
        kukan.To = "12";
        ASSERT_TRUE(kukan.OK()) << boxes.last().prompt;
    }
    editor->Refill();
    // IDs 1 and 3 are still in use and the new section gets the freed 2, not 4. The list runs by
    // ascending From, so 10-12 stands between its neighbours at index 1.
    EXPECT_EQ(editor->Items[1].row.ID, 2);
    EXPECT_EQ(series(2, &editor->db()).size(), 2u);
    editor->Cancel();
}

TEST_F(SedimentEditorsTest, ARiverWithoutAReadableHydrographIsReported)
{
    // A river that is known by name but has no hydrograph row: the call returns false after its
    // message, and `show` is not run.
    db->execute("INSERT INTO 河川名 (河川名) VALUES ('黒石川')");
    msg::ScriptedMessages boxes;
    bool shown = false;
    EXPECT_FALSE(OpenHydroEditor(*kasen, app->Path_Kasen(), "黒石川", kMin, kMax, [&](HydroRules&) { shown = true; }));
    EXPECT_FALSE(shown);
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"河川 黒石川 のハイドロデータがありません。"});

    ASSERT_TRUE(OpenHydroEditor(*kasen, app->Path_Kasen(), "青葉川", kMin, kMax, [&](HydroRules& editor) {
        EXPECT_EQ(editor.RiverName, "青葉川");
        EXPECT_EQ(editor.Interval, "30");
        editor.Cancel();
    }));

    // An editor on a hydrograph it could not read would store its date, interval and
    // comment back empty: it is not opened.
    db->execute("ALTER TABLE ハイドロ DROP COLUMN コメント");
    shown = false;
    EXPECT_FALSE(OpenHydroEditor(*kasen, app->Path_Kasen(), "青葉川", kMin, kMax, [&](HydroRules&) { shown = true; }));
    EXPECT_FALSE(shown);
    // One box for the river without a hydrograph and one for the unreadable one; the successful
    // opening in between added none. The failure of Init arrives here as a message and a false
    // result, not as an exception.
    ASSERT_EQ(boxes.prompts().size(), 2u);
    EXPECT_NE(boxes.last().prompt.find("OpenHydroEditor"), std::string::npos);
}

// The riverbed database's boxes above are the table's probes of their columns.
TEST(SedimentEditorsTable, TheFieldTableNamesTheRiverbedBoxes)
{
    // The same quantities that the probe loops in the tests run through. From and To share the one
    // for distances.
    fieldtest::ExpectTheTableNamesItsScreens("河床変動 ", {{"空隙率", &quantities::Porosity},
                                                          {"交換層厚", &quantities::ExchangeLayer},
                                                          {"ハイドロ インターバル", &quantities::HydrographInterval},
                                                          {"ハイドロ 流量", &quantities::HydrographDischarge},
                                                          {"From(km)", &quantities::Distance},
                                                          {"To(km)", &quantities::Distance}});
}

// The From(km) and To(km) of a range or hydrograph section take the river's own range, which
// lies within the distance's: on a river that spans every distance, the distance's one range.
TEST(SedimentEditorsTable, FromAndToTakeTheDistancesRange)
{
    const float low = float(quantities::Distance.range().low), high = float(quantities::Distance.range().high);
    const std::string lowText = "-1000", highText = "1000";
    // Ties the written texts to the range in the table: if that range changes, the test stops here
    // rather than failing on probes with a puzzling message.
    ASSERT_EQ(std::stof(lowText), low);
    ASSERT_EQ(std::stof(highText), high);
    for (const auto& [text, taken] : quantitytest::ProbesOf(quantities::Distance)) {
        float from = 0, to = 0;
        {
            // The other end is held at the far limit, To at 1000 here and From at -1000 below, so
            // the rule From ≦ To cannot refuse a probe and the result depends on the probed text
            // alone.
            msg::ScriptedMessages boxes;
            EXPECT_EQ(CheckFromTo(text, highText, low, high, from, to), taken) << "From(km) " << text;
            EXPECT_EQ(boxes.shown().empty(), taken) << "From(km) " << text;
            if (taken) {
                EXPECT_EQ(from, std::stof(text));
            }
        }
        msg::ScriptedMessages boxes;
        EXPECT_EQ(CheckFromTo(lowText, text, low, high, from, to), taken) << "To(km) " << text;
        EXPECT_EQ(boxes.shown().empty(), taken) << "To(km) " << text;
    }
}

TEST_F(SedimentEditorsTest, RangeValuesAreChecked)
{
    struct Case {
        RangeTable table;
        const char* value;
        std::string message; // "" accepted
    };
    const std::string porosity = "0< (空隙率) ≦0.9 の範囲で入力して下さい。。";
    const std::string thickness = "交換層厚は正の値を入力して下さい。";
    // For porosity 0 is excluded and 0.9 included, so 0.999 is refused as 1 is. Thickness has to
    // be above 0, and text that is no number gets a different message in both tables.
    const std::vector<Case> cases = {
        {RangeTable::Kugekiritu, "0.4", ""},         {RangeTable::Kugekiritu, "0", porosity},
        {RangeTable::Kugekiritu, "1", porosity},     {RangeTable::Kugekiritu, "1.2", porosity},
        {RangeTable::Kugekiritu, "0.9", ""},         {RangeTable::Kugekiritu, "0.999", porosity},
        {RangeTable::Kugekiritu, "x", "空隙率が不正です。"}, {RangeTable::Kokansoatu, "0.5", ""},
        {RangeTable::Kokansoatu, "0", thickness},    {RangeTable::Kokansoatu, "-0.1", thickness},
        {RangeTable::Kokansoatu, "x", "交換層厚が不正です。"},
    };
    for (const Case& c : cases) {
        // Each case has a list of its own and cancels it, so an accepted record does not stay for
        // the next case and the count after Refill is exactly 1 or 0.
        RangeListRules list(c.table, app->Path_Kasen(), kMin, kMax, 1);
        list.Init();
        RangeRecordRules record = list.Record(true);
        EXPECT_EQ(record.Value, "0");
        record.From = "8";
        record.To = "20";
        record.Value = c.value;
        msg::ScriptedMessages boxes;
        EXPECT_EQ(record.OK(), c.message.empty()) << c.value;
        EXPECT_EQ(boxes.prompts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.value;
        list.Refill();
        EXPECT_EQ(list.Items.size(), c.message.empty() ? 1u : 0u) << c.value;
        list.Cancel();
    }
    // The values by range take the range the basic settings' constants take.
    for (const auto& [table, quantity] : {std::pair{RangeTable::Kugekiritu, &quantities::Porosity},
                                          std::pair{RangeTable::Kokansoatu, &quantities::ExchangeLayer}})
        for (const auto& [text, taken] : quantitytest::ProbesOf(*quantity)) {
            RangeListRules list(table, app->Path_Kasen(), kMin, kMax, 1);
            list.Init();
            RangeRecordRules record = list.Record(true);
            // 8 to 20 covers the whole range and passes the end checks, leaving the value as the
            // one thing that can be refused.
            record.From = "8", record.To = "20", record.Value = text;
            msg::ScriptedMessages boxes;
            EXPECT_EQ(record.OK(), taken) << quantity->name << " " << text;
            list.Cancel();
        }
    // From(km) is checked before the value.
    RangeListRules list(RangeTable::Kugekiritu, app->Path_Kasen(), kMin, kMax, 1);
    list.Init();
    RangeRecordRules record = list.Record(true);
    // Both fields are wrong, 7.9 below the range and 5 above 0.9, yet one message is expected: the
    // one for From.
    record.From = "7.9";
    record.Value = "5";
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(record.OK());
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"From(km) が不正です。"});
    record.Cancel();
    list.Cancel();
}

TEST_F(SedimentEditorsTest, RangesTileTheRangeAndCancelKeepsTheTable)
{
    // Belongs to river 2 and lies outside 8 to 20. If it were read along with the main river's
    // ranges, it would show in the list and break the tiling.
    db->execute("INSERT INTO 空隙率 (河川ID, [From(km)], [To(km)], 空隙率) VALUES (2, 0, 5, 0.3)");
    const auto before = tables();
    RangeListRules list(RangeTable::Kugekiritu, app->Path_Kasen(), kMin, kMax, 1);
    list.Init();
    EXPECT_EQ(list.Rivers[std::size_t(list.RiverIndex)].name, "青葉川");
    EXPECT_TRUE(list.Items.empty()) << "only the main river's ranges";
    for (auto [from, to] : {std::pair{"8", "12.3"}, std::pair{"12.3", "20"}}) {
        RangeRecordRules record = list.Record(true);
        record.From = from;
        record.To = to;
        record.Value = "0.4";
        ASSERT_TRUE(record.OK());
    }
    list.Refill();
    ASSERT_EQ(list.Items.size(), 2u);
    EXPECT_EQ(list.Items[0].texts[2], "12.3");
    // 編集 of the first to 12: the gap is named on OK.
    list.Click(0);
    {
        RangeRecordRules record = list.Record(false);
        EXPECT_EQ(record.IdLabel, list.Items[0].texts[0]);
        // The record dialog accepts this because it checks its own two ends and not the
        // neighbours. The list's OK then finds 12 against 12.3 and names the second range, the one
        // that fails to connect.
        record.To = "12";
        ASSERT_TRUE(record.OK());
    }
    list.Refill();
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(list.OK());
    // The ID is taken from the list instead of written out, since the row stored for the other
    // river shares the table and its numbering.
    EXPECT_EQ(boxes.last().prompt, "区間 " + list.Items[1].texts[0] + " が不連続、または最下流端に一致しません。");
    // The refused OK left the list open. Cancel now discards the two added ranges and the edit
    // together, and the other river's row is still there.
    list.Cancel();
    EXPECT_EQ(tables(), before);

    // Without the main river in the database nothing can be added.
    RangeListRules orphan(RangeTable::Kokansoatu, app->Path_Kasen(), kMin, kMax, -1);
    orphan.Init();
    EXPECT_FALSE(orphan.CanAdd());
    EXPECT_EQ(boxes.last().prompt, "本川が河川データベースに登録されていないため、交換層厚を追加できません。");
    EXPECT_TRUE(orphan.OK()) << "an empty list passes";
}
