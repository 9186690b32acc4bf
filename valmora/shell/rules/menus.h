#pragma once
// The main window's menu tree as data, which items are enabled, and the procedures that
// switch them: the controller's menu groups and the menu state computed from the shared
// flags. The window and the tree menu both read this; neither keeps its own copy.
#include "valmora/shell/rules/shellstate.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One menu or item. Items of a menu array carry their index in the id: "mnuCheckDanmen(1)".
struct MenuNode {
    std::string id;
    std::string caption;
    std::string parent; // "" for the menu bar
    bool separator = false;
};

// The menu bar, top to bottom, each menu followed by its items.
const std::vector<MenuNode>& MenuTree();
const MenuNode* FindMenu(const std::string& id);
std::vector<const MenuNode*> MenuChildren(const std::string& parent);

// Enabled state of every item; an item never set is enabled.
class MenuItems {
public:
    // False for every item while the items are held.
    bool Enabled(const std::string& id) const;
    void SetEnabled(const std::string& id, bool enabled) { enabled_[id] = enabled; }
    void SetAllEnabled(const std::vector<std::string>& ids, bool enabled);
    // Holds every item off (a window that only its own 閉じる leaves is open); each item's
    // own state is back when released.
    void SetHeld(bool held) { held_ = held; }

private:
    std::map<std::string, bool> enabled_;
    bool held_ = false;
};

// Buttons of the two section editors that the menu state switches: 植生, 河床上昇 and 河床掘削
// (Command15, Command16, Command17 of the planned editor; Command17, Command14, Command15 of
// the present one).
struct SectionEditorButtons {
    bool plannedVegetation = true, plannedBedRaise = true, plannedBedExcavation = true;
    bool presentVegetation = true, presentBedRaise = true, presentBedExcavation = true;
};

namespace OpenView {
constexpr std::int32_t PlannedEditor = 0x1, PresentEditor = 0x2, InterpolatedTool = 0x1000,
                       PlannedGrid = 0x2000, PresentGrid = 0x4000, VegetationChange = 0x80000;
}

// The calculation controller's menu groups (all switched off when it is made).
namespace clsKadoCommMenus {
void MenuEnabled_Disp(MenuItems& items, bool enabled);
void MenuEnabled_Edit(MenuItems& items, bool enabled);
void MenuEnabled_Master(MenuItems& items, bool enabled);
void MenuEnabled_Case(MenuItems& items, bool enabled);
void MenuEnabled_KasyoCond(MenuItems& items, bool enabled);
// What making the controller does to the menus.
void Initialize(MenuItems& items);
} // namespace clsKadoCommMenus

namespace menustate {
// Sets the save, edit and display items and the editors' buttons from the shared flags and
// the section kind (0 none, 1 planned, 2 present).
void SetMenuState(const ShellState& state, std::optional<SectionKind> danmenKind, MenuItems& items, SectionEditorButtons& buttons);
} // namespace menustate

// The main window's caption after a reach (master) or a case was loaded or saved.
struct CaptionFacts {
    std::int16_t caseNo = 0;
    std::string danmenKindText; // 計画 / 現況
    std::string year;
    std::string mainRiver;
    double begin = 0, end = 0;
};
std::string CaptionText(bool master, const CaptionFacts& facts);
