#pragma once
// The tree menu's nodes and rules: folders mirror the main window's menus and open only
// while their menu is enabled; leaves run the main window's command of their item, only
// while that item is enabled.
#include "valmora/shell/rules/menus.h"

#include <functional>
#include <string>
#include <vector>

struct TreeMenuNode {
    std::string key;
    std::string caption;
    std::string parent;  // "" for a root folder
    std::string menuId;  // the folder's menu, or the leaf's item
    bool folder = false;
};

// In insertion order.
const std::vector<TreeMenuNode>& TreeMenuNodes();
const TreeMenuNode* FindTreeNode(const std::string& key);

// The tree menu (補助メニュー) without widgets.
namespace frmTvwMenuRules {
// True when the folder may stay open; any other node is closed again.
bool MayExpand(const std::string& key, const MenuItems& items);
// Runs the leaf's command when its item is enabled; true when it ran.
bool DoubleClick(const std::string& key, const MenuItems& items, const std::function<void(const std::string&)>& run);

// The form's size after a resize (twips): width fixed, height at least 945; and the
// places of the tree and the button.
struct Layout {
    int formWidth = 0, formHeight = 0;
    int treeWidth = 0, treeHeight = 0;
    int buttonTop = 0, buttonLeft = 0;
};
Layout Resize(int formHeight);
constexpr int LoadWidth = 3825;
} // namespace frmTvwMenuRules
