#include "valmora/calc/forms/testing/kadocommtest.h"
#include "platform/files/replace.h"

#include "platform/files/files.h"
#include "valmora/cases/rules/caseopen.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using kadocommtest::KadoCommTest;

namespace {

// The open case cannot be a number no case has: the open case refuses it.
TEST_F(KadoCommTest, CaseNumbersOneToThirtyAreValid)
{
    const struct {
        std::int16_t n;
        const char* cur; // null: no open case can have the number
        const char* futou;
    } cases[] = {{0, "バックアップデータベースから読み込まれていません。", "不等流計算を行っていません。"},
                 {1, "", ""},
                 {30, "", ""},
                 {31, nullptr, "ケース番号が不正です。"},
                 {-2, nullptr, "ケース番号が不正です。"}};
    for (const auto& c : cases) {
        comm->gintFutoCaseNo = c.n;
        EXPECT_EQ(comm->Valid_FutoCaseNo(), c.futou) << c.n;
        if (!c.cur) {
            EXPECT_THROW(state.openCase.Opened(c.n, SectionKind::Planned), std::out_of_range) << c.n;
            continue;
        }
        if (c.n == 0)
            state.openCase.ReachRead(SectionKind::Planned);
        else
            state.openCase.Opened(c.n, SectionKind::Planned);
        EXPECT_EQ(comm->Valid_CurCaseNo(), c.cur) << c.n;
    }
}

TEST_F(KadoCommTest, MenuGroupsAndCaseStateFollowTheDocument)
{
    for (const char* item : {"menuWrite", "menuCalcFlow", "mnuCalcKasyo"})
        EXPECT_FALSE(menus.Enabled(item)) << item;
    readAndSave(2);
    EXPECT_EQ(captions, (std::vector<std::string>{"master", "case 2"}));
    EXPECT_EQ(comm->gintCurCaseNo, 2);
    EXPECT_EQ(comm->Valid_CurCaseNo(), "");
    for (const char* item : {"menuWrite", "menuCalcFlow", "menuKekaFutou", "mnuCondKasyoFNew"})
        EXPECT_TRUE(menus.Enabled(item)) << item;
    EXPECT_FALSE(menus.Enabled("mnuCalcKasyo")) << "needs a condition set";
    comm->MenuEnabled_KasyoCond(true);
    EXPECT_TRUE(menus.Enabled("mnuCalcKasyo"));
    ASSERT_TRUE(comm->DanmenKindInt(*index, 2));
    EXPECT_EQ(comm->DanmenKindInt(*index, 2)->kind, SectionKind::Present);
    ASSERT_TRUE(comm->CaseRange(*index, 2));
    EXPECT_FLOAT_EQ(*comm->Dist(*index, 2, true), comm->CaseRange(*index, 2)->begin);
    EXPECT_LT(comm->CaseRange(*index, 2)->begin, comm->CaseRange(*index, 2)->end);

    // A save keeps the last flow run's case; opening a case forgets it.
    comm->gintFutoCaseNo = 2;
    comm->CaseSave();
    EXPECT_EQ(comm->gintFutoCaseNo, 2);
    openSavedCase(2);
    EXPECT_EQ(comm->gintFutoCaseNo, 0);
    EXPECT_EQ(comm->gintCurCaseNo, 2);
    EXPECT_FALSE(menus.Enabled("mnuCalcKasyo"));
    openReach();
    EXPECT_EQ(comm->gintCurCaseNo, 0);
    EXPECT_FALSE(menus.Enabled("menuCalcFlow"));
    EXPECT_TRUE(menus.Enabled("menuWrite"));
}

// The main program's part in a save and an open: the controller's open document and case
// commands, and the menus of the shell state.
class ProgramDocument : public DocumentCase {
public:
    ProgramDocument(std::unique_ptr<clsKadoComm>& comm, ShellState& state, MenuItems& menus)
        : DocumentCase([&comm] { return comm->gclsDoc.get(); }), comm_(comm), state_(state), menus_(menus)
    {
    }
    void CaseSave() override { comm_->CaseSave(); }
    void CaseOpen() override { comm_->CaseOpen(); }
    void RedrawIndexMap() override {}
    void SetMenuState() override { menustate::SetMenuState(state_, state_.DanmenKind(), menus_, buttons_); }
    void SetBusy(bool) override {}

private:
    std::unique_ptr<clsKadoComm>& comm_;
    ShellState& state_;
    MenuItems& menus_;
    SectionEditorButtons buttons_;
};

// Which case is open and of which kind is held once: after case 1 (present) and then case 2
// (planned) are opened through the open dialog, the controller, its document, the flow run and
// the menus see case 2 and planned; a save that fails after the document took the new number
// leaves them all on case 2; closing the controller leaves no case open for any of them.
TEST_F(KadoCommTest, EveryReaderSeesTheOpenCaseAndNoneAfterTheClose)
{
    readAndSave(1);
    readReach(2004, SectionKind::Planned, true);
    comm->MasterOpen();
    saveCase(2);
    ProgramDocument program(comm, state, menus);
    const auto open = [&](std::int16_t n) {
        fdlgOpenBkupRules dialog(databases(), shared(), program);
        dialog.Fm5_GDisp();
        for (int row = 0; row < dialog.listed; ++row)
            if (dialog.rows[std::size_t(row)][0] == std::to_string(n))
                dialog.SelChange(row);
        return dialog.Ok();
    };
    const auto seesCase2 = [&](const std::string& when) {
        EXPECT_EQ(state.openCase.CurCaseNo(), 2) << when;
        EXPECT_EQ(state.DanmenKind(), SectionKind::Planned) << when;
        EXPECT_EQ(comm->gintCurCaseNo, 2) << when;
        ASSERT_TRUE(comm->gclsDoc) << when;
        EXPECT_EQ(comm->gclsDoc->CaseNumber(), 2) << when;
        EXPECT_EQ(comm->gclsDoc->DanmenKind, SectionKind::Planned) << when;
        EXPECT_EQ(comm->gclsDoc->Result.Path(), caseDir(2) + "/Result.prm") << when;
        EXPECT_FALSE(menus.Enabled("menuGenkyo")) << when;
    };
    {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(open(1));
        EXPECT_EQ(comm->gclsDoc->DanmenKind, SectionKind::Present);
        EXPECT_TRUE(menus.Enabled("menuGenkyo"));
        ASSERT_TRUE(open(2));
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    }
    seesCase2("opened");
    {
        msg::ScriptedMessages boxes;
        std::int16_t optionsOf = 0;
        EXPECT_TRUE(FlowCommands::menuCalcFlow(*comm, [&](clsDoc& doc) {
            optionsOf = doc.CaseNumber();
            return true;
        }));
        EXPECT_EQ(optionsOf, 2);
        EXPECT_EQ(comm->gintFutoCaseNo, 2);
    }

    // The registry refuses the new case once its files are written.
    index->execute("CREATE TRIGGER refuse BEFORE INSERT ON バックアップテーブル BEGIN SELECT RAISE(ABORT, 'refused'); END");
    {
        WorkCaseWriters real([this]() -> jet::Database& { return *work; }, root, [this] { return state.DanmenKind(); },
                             [this] { return comm->gclsDoc->DanmenKind; });
        Form6Rules save(databases(), shared(), real, program);
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        ASSERT_TRUE(save.Fm6_Disp());
        save.CaseNumberChanged("3");
        EXPECT_EQ(save.Ok(), Form6Rules::Outcome::StaysOpen);
        EXPECT_NE(boxes.last().prompt.find("refused"), std::string::npos) << boxes.last().prompt;
    }
    index->execute("DROP TRIGGER refuse");
    seesCase2("after the failed save");

    comm.reset();
    program.SetMenuState();
    EXPECT_EQ(state.openCase.CurCaseNo(), 0);
    EXPECT_EQ(state.DanmenKind(), std::nullopt);
    EXPECT_TRUE(menus.Enabled("menuGenkyo"));
}

// A case whose river database does not load opens without one: after the box, nothing
// treats the working copy it left as the case's, and a save keeps the case's file as it is.
TEST_F(KadoCommTest, ACaseWhoseRiverDatabaseDoesNotLoadOpensWithoutIt)
{
    readAndSave(2);
    const std::string kept = files::resolve(caseDir(2) + "/Kasen.mdb");
    ASSERT_TRUE(fs::exists(kept));
    { std::ofstream(kept, std::ios::binary | std::ios::trunc) << "not a database"; }
    {
        msg::ScriptedMessages boxes;
        openSavedCase(2);
        EXPECT_FALSE(boxes.shown().empty());
    }
    EXPECT_EQ(comm->gintCurCaseNo, 2);
    ASSERT_TRUE(comm->gclsDoc);
    EXPECT_EQ(comm->gclsDoc->KasenMaster(), nullptr);
    {
        msg::ScriptedMessages boxes;
        EXPECT_NE(comm->KasyoCalcValid(2, *comm->gclsDoc), 0);
    }
    files::BatchedFlushes batch; // a case save's flushes, which these checks do not need
    EXPECT_EQ(comm->gclsDoc->SerializeOut(2, batch), 0);
    std::ifstream in(kept, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a database");
}

} // namespace
