#pragma once
// The feature records inside the main window: the vegetation and bed material forms that
// the position search opens (screens 5263 and 5264), the structure kind selector (522),
// the structure and water-level list (524) and the records it opens (52651 to 52654,
// 52661, 52662).
#include "valmora/features/rules/bedmaterial.h"
#include "valmora/positionsearch/rules/form7rules.h"
#include "valmora/features/rules/structures.h"
#include "valmora/features/rules/vegetation.h"
#include "valmora/features/rules/waterlevels.h"

#include <array>
#include <cstdint>
#include <memory>

class QWidget;
class WindowHost;
struct Shell;

class FeatureScreens {
public:
    FeatureScreens(Shell& shell, WindowHost& window);

    Form18Rules bedMaterial;
    Form19Rules vegetation;
    FeatureListState listState;
    Form15Rules selector;
    Form17Rules list;
    // The structure record forms by list kind: 0 weir, 2 pier, 3 drop structure, 4 submerged bridge.
    std::array<std::unique_ptr<StructureEditorRules>, 5> structures;
    fdlgKonsekiSuiiRules traceLevel;
    fdlgKansokuSuiiRules observedLevel;

    // Registers the screens with the window's switcher.
    void Register();
    // The position search's ＯＫ for kinds 2, 3, 10 and 11.
    PositionTargets::Outcome Open(int dispKind, const std::string& river, const std::string& distance);
    // 表示/編集 › 河川構造物: the selector, and the structure forms not shown locked or unlocked.
    void ShowStructureSelector(bool edit);
    // The list of a list kind rebuilt and shown.
    void ShowList(int listKind);
    // 表示/編集 › その他: the water-level records not shown locked or unlocked.
    void SetLevelEditMode(bool edit);
    // Another reach or case replaced the one the records belong to: the list and every record
    // form close unasked (the read asked first), and no rules keep a record of the reach before.
    void ReachReplaced();

private:
    QWidget* makeStructureEditor(int listKind);
    // The list's ＯＫ: the record form of the list kind read at the pick, then shown.
    void openRecord(const Form17Rules::Pick& pick);
    Shell& shell_;
    WindowHost& window_;
    bool structureEdit_ = false;
    bool levelEdit_ = false;
};
