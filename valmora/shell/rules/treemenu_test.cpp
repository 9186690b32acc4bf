/*
 * Checks the tree menu against the main window's own menu table and against the enabled states
 * that clsKadoCommMenus sets. The rules run without widgets: commands are recorded by a lambda,
 * and the layout is compared as numbers.
 */
#include "valmora/shell/rules/treemenu.h"

#include <gtest/gtest.h>

TEST(TreeMenu, EveryNodeNamesAMenuOfTheMainWindow)
{
    std::vector<std::string> roots;
    for (const auto& node : TreeMenuNodes()) {
        // Stops the test at the first id the main window does not know, naming the node's key.
        ASSERT_TRUE(FindMenu(node.menuId)) << node.key;
        // A node must be a folder exactly when its menu has children in the main window, so a
        // submenu entered as a leaf fails here.
        EXPECT_EQ(!MenuChildren(node.menuId).empty(), node.folder) << node.key;
        if (node.parent.empty())
            roots.push_back(node.caption);
    }
    EXPECT_EQ(roots, (std::vector<std::string>{"ファイル", "表示", "編集", "シミュレーション", "結果出力表示", "その他"}));
    EXPECT_EQ(FindTreeNode("画面コピー")->caption, "画面印刷");
    // This id is joined from a prefix and a suffix in listLeaves; the next check covers the second
    // prefix.
    EXPECT_EQ(FindTreeNode("河床変動計算-計算リスト表示-土砂収支")->menuId, "mnuKekkaKasyoDosyaSyusi");
    EXPECT_EQ(FindTreeNode("表示-河床変動計算-計算リスト表示-河床高")->menuId, "mnuKasyoListKasyodaka");
}

TEST(TreeMenu, FoldersOpenOnlyWhileTheirMenuIsEnabled)
{
    MenuItems items;
    clsKadoCommMenus::Initialize(items); // right after start-up
    struct Row {
        const char* key;
        // 画面コピー is refused because it is a leaf, and "no such" because the lookup finds nothing.
        bool opens;
    } rows[] = {{"表示", false},        {"編集", false},   {"シミュレーション", true},
                {"不等流計算", false},  {"計算条件", true}, {"ファイル", true},
                {"画面コピー", false},  {"no such", false}};
    for (const auto& r : rows)
        EXPECT_EQ(frmTvwMenuRules::MayExpand(r.key, items), r.opens) << r.key;
}

TEST(TreeMenu, DoubleClickRunsTheItemOnlyWhileItIsEnabled)
{
    MenuItems items;
    clsKadoCommMenus::MenuEnabled_Master(items, true);
    // Done after the master call, so that this setting is the last one made for the item.
    items.SetEnabled("menuGenkyo", false); // planned sections loaded
    std::vector<std::string> ran;
    auto run = [&](const std::string& id) { ran.push_back(id); };
    EXPECT_FALSE(frmTvwMenuRules::DoubleClick("編集-現況河道断面", items, run));
    EXPECT_TRUE(frmTvwMenuRules::DoubleClick("画面コピー", items, run));
    EXPECT_TRUE(frmTvwMenuRules::DoubleClick("計画断面挿入確認", items, run));
    EXPECT_FALSE(frmTvwMenuRules::DoubleClick("表示", items, run)); // a folder runs nothing
    // Refused clicks leave no entry, and the ids appear in the order of the clicks.
    EXPECT_EQ(ran, (std::vector<std::string>{"MenuHardCopy", "mnuCheckDanmen(1)"}));
}

TEST(TreeMenu, ResizeKeepsTheWidthAndAMinimumHeight)
{
    auto tall = frmTvwMenuRules::Resize(6000);
    EXPECT_EQ(tall.formWidth, 4590);
    EXPECT_EQ(tall.treeWidth, 4470);
    EXPECT_EQ(tall.treeHeight, 5055);
    EXPECT_EQ(tall.buttonTop, 5160);
    EXPECT_EQ(tall.buttonLeft, 2745);
    auto low = frmTvwMenuRules::Resize(500);
    EXPECT_EQ(low.formHeight, 945);
    EXPECT_EQ(low.treeHeight, 0);
}
