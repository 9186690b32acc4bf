/*
 * Checks the menu tree's order and links, the enabled states after each loading stage, the states
 * derived from the shared flags, and the caption text. The state tests are tables: a row holds an
 * input or an item id with the expected results, and a loop runs the real procedures against it.
 * They start from Initialize, because a fresh MenuItems reports everything as enabled.
 */
#include "valmora/shell/rules/menus.h"

#include <gtest/gtest.h>

TEST(MenuTree, TheMenuBarInOrder)
{
    std::vector<std::string> bar;
    for (const MenuNode* node : MenuChildren(""))
        bar.push_back(node->caption);
    EXPECT_EQ(bar, (std::vector<std::string>{"ファイル", "表示", "編集", "シミュレーション", "結果出力表示", "その他",
                                             "補助メニュー", "ﾍﾙﾌﾟ"}));
    std::vector<std::string> file;
    for (const MenuNode* node : MenuChildren("menuFile"))
        file.push_back(node->caption);
    EXPECT_EQ(file, (std::vector<std::string>{"読み込み", "保存", "終了"}));
    // ASSERT ends the test if the id is missing, so the next line does not follow a null pointer.
    ASSERT_TRUE(FindMenu("mnuAutoDanmen(3)"));
    EXPECT_EQ(FindMenu("mnuAutoDanmen(3)")->parent, "mnuSyokuShisui");
    EXPECT_EQ(FindMenu("mnuZumenKasyoudaka(2)")->caption, "無次元掃流力(最大値)縦断図");
    EXPECT_TRUE(FindMenu("menuSepa")->separator);
    EXPECT_EQ(MenuChildren("mnuHelpLog").size(), 6u);
}

// The stages build on one MenuItems without a reset, so each column is the sum of the calls so far
// and the calls must stay in this order.
TEST(MenuState, ControllerGroupsAtStartAndAfterAReachOrCase)
{
    MenuItems items;
    clsKadoCommMenus::Initialize(items);
    struct Row {
        const char* id;
        bool atStart, afterReach, afterCase, withCondSet;
    } rows[] = {
        {"menuWrite", false, true, true, true},
        {"menuDisp", false, true, true, true},
        {"MenuHardCopy", false, true, true, true},
        {"menuEdit", false, true, true, true},
        {"mnuSodoChg", false, true, true, true},
        {"menuHutouryu", false, false, true, true},
        {"menuPlotKasyodaka(1)", false, false, true, true},
        {"mnuCondKasyoFSave", false, false, false, true},
        {"mnuKasyo", false, false, false, true},
        {"menuQuit", true, true, true, true},
        {"mnuCondKasen", true, true, true, true},
        {"mnuFutoList", true, true, true, true},
    };
    // The column is passed as a pointer to member, so one loop serves the four stages; the stage
    // name and id in the message tell which cell failed.
    auto check = [&](bool Row::*column, const char* stage) {
        for (const auto& r : rows)
            EXPECT_EQ(items.Enabled(r.id), r.*column) << stage << " " << r.id;
    };
    check(&Row::atStart, "start");
    clsKadoCommMenus::MenuEnabled_Master(items, true);
    check(&Row::afterReach, "reach");
    clsKadoCommMenus::MenuEnabled_Case(items, true);
    check(&Row::afterCase, "case");
    clsKadoCommMenus::MenuEnabled_KasyoCond(items, true);
    check(&Row::withCondSet, "condition set");
}

// Each row gets fresh items, so no state leaks from one combination into the next.
TEST(MenuState, ItemsFromDataLoadedSectionKindAndOpenViews)
{
    struct Row {
        std::int16_t loaded;
        std::optional<SectionKind> kind;
        std::int32_t flags;
        // present stands for the three items of the present sections, syoku for menuSyoku, and
        // buttons for the six editor buttons, which change together.
        bool write, present, syoku, buttons;
    } rows[] = {
        {0, {}, 0, false, true, true, true},
        {1, SectionKind::Planned, 0, true, false, true, true},        // planned loaded: present twins off
        {1, SectionKind::Present, 0, true, true, true, true},
        {1, SectionKind::Planned, 0x80000, true, false, false, true}, // vegetation change open
        {1, SectionKind::Planned, 0x2000, false, false, false, false}, // planned grid open: every command off
        {1, SectionKind::Present, 0x4000 | 0x1, false, false, false, false},
    };
    for (const auto& r : rows) {
        MenuItems items;
        clsKadoCommMenus::Initialize(items);
        SectionEditorButtons buttons;
        ShellState state;
        state.gintDataLoaded = r.loaded;
        state.OpenViewFlags = r.flags;
        menustate::SetMenuState(state, r.kind, items, buttons);
        SCOPED_TRACE(::testing::Message() << "loaded " << r.loaded << " kind " << (r.kind ? sectionkind::ToText(*r.kind) : "none")
                                           << " flags " << r.flags);
        EXPECT_EQ(items.Enabled("menuWrite"), r.write);
        EXPECT_EQ(items.Enabled("menuEditEnd"), r.write);
        // 0x6000 covers the planned and the present grid bit.
        const bool grid = r.flags & 0x6000;
        // menuRead has no entry of its own and menuQuit is set to true at the start, so only the
        // hold can switch these two off.
        for (const char* id : {"menuKeikaku", "menuHeimenK", "menuKeiDisp", "menuRead", "menuQuit"})
            EXPECT_EQ(items.Enabled(id), !grid) << id;
        for (const char* id : {"menuGenkyo", "menuHeimanG", "menuGenDisp"})
            EXPECT_EQ(items.Enabled(id), r.present) << id;
        EXPECT_EQ(items.Enabled("menuSyoku"), r.syoku);
        for (bool b : {buttons.plannedVegetation, buttons.plannedBedRaise, buttons.plannedBedExcavation,
                       buttons.presentVegetation, buttons.presentBedRaise, buttons.presentBedExcavation})
            EXPECT_EQ(b, r.buttons);
        if (!grid)
            continue;
        // The grid closed: each command is as before it opened.
        state.OpenViewFlags &= ~0x6000;
        // The same items object is used again on purpose: a fresh one could not show that the
        // states under the hold survived it.
        menustate::SetMenuState(state, r.kind, items, buttons);
        EXPECT_TRUE(items.Enabled("menuWrite"));
        // The planned row gives false here and the present row true: releasing the hold does not
        // simply enable everything.
        EXPECT_EQ(items.Enabled("menuGenkyo"), r.kind != SectionKind::Planned);
    }
}

TEST(Caption, MasterAndCaseForms)
{
    CaptionFacts facts{3, "計画", "2003", "第一川", 1.5, 12.345};
    // caseNo is 3 but does not appear in the master form. 12.345 is shown rounded, as 12.35.
    EXPECT_EQ(CaptionText(true, facts), "Valmora - ﾏｽﾀ  : 計画 : 2003 : 第一川 : 1.50 ～ 12.35 (km)");
    EXPECT_EQ(CaptionText(false, facts), "Valmora - ｹｰｽ 3 : 計画 : 2003 : 第一川 : 1.50 ～ 12.35 (km)");
    facts.caseNo = 12;
    facts.begin = 0;
    EXPECT_EQ(CaptionText(false, facts), "Valmora - ｹｰｽ 12 : 計画 : 2003 : 第一川 : 0.00 ～ 12.35 (km)");
}
