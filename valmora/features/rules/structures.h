#pragma once
// The structure and water-level list "一覧表表示" (Form17, built in 一覧表テーブル of the
// index database) and the structure record forms (Form20 weir, Form21 pier, Form22 drop
// structure, Form23 submerged bridge) without their windows.
#include "shared/common/quantities.h"
#include "shared/common/structureitems.h"
#include "shared/common/storedvalue.h"
#include "valmora/features/rules/featurecommon.h"
#include "platform/jet/jet.h"
#include "valmora/shell/rules/shellstate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the list hands to the record forms, by list kind (0 weir, 2 pier, 3 drop
// structure, 4 submerged bridge, 5 trace level, 6 observed level).
struct FeatureListState {
    std::int16_t ListKind = 0;
    std::int16_t StructKind = 0;
    std::int16_t DispKind = 0;
    std::array<std::int32_t, 7> ListRecInfo{};
    std::array<std::int16_t, 7> ListHonsiKubun{};
    std::array<double, 7> ListKyori{};
};

// The list of structures or water levels without widgets.
class Form17Rules {
public:
    Form17Rules(FeatureListState& list, features::Databases db)
        : list_(list), db_(std::move(db))
    {
    }

    // The list kind's name and the heading of the grid's fourth column.
    std::string caption, fourthHeading;
    // The grid: 支流名, 距離標, 測量年度, 構造物名 of each listed row, then blank rows up to 10.
    std::vector<std::array<std::string, 4>> grid;
    int listed = 0;
    int selected = -1;

    void Fm17_Disp(int listKind);
    // A click on a grid row: a listed row is selected, an empty one keeps the selection.
    void SelectRow(int row);

    struct Pick {
        std::string river;
        double distance;
    };
    // ＯＫ: the chosen record's river and distance, its id stored in ListRecInfo; nothing
    // after "データが選択されていません。" or when the list is gone.
    std::optional<Pick> Ok();

    // The 構造物フラグ of a structure list kind (0 for the water-level kinds).
    static int StructFlagOf(int listKind);

private:
    FeatureListState& list_;
    features::Databases db_;
    jet::Workspace& ws() const { return db_.ws(); }
    jet::Database& work() const { return db_.work(); }
    jet::Database& index() const { return db_.index(); }
};

// One structure kind: what its form shows and where each item is stored.
struct StructureKind {
    const char* heading; // the kind's name: "堰", "橋脚", "落差工", "潜水橋"
    int flag;            // 構造物フラグ
    int listKind;
    std::int32_t viewBit;
    const char* form;    // "Fm20" … "Fm23", the error boxes' labels
    // A box of the form: which item it holds (its column, name and quantity, from the one
    // table of structure items), the name its check messages give it and its unit.
    struct Item {
        const structureitems::Item& entry;
        const char* field; // the check message's field
        const char* unit;  // "" for none
        const char* column() const { return structureitems::ColumnOf(entry.item); }
        const char* label() const { return entry.name; }
        // What the box stores, whose range and column it takes once edited.
        const quantities::Quantity& quantity() const { return *entry.quantity; }
        bool count() const { return quantity().column != storedvalue::Column::Single; }
    };
    std::vector<Item> items;
};
const StructureKind& Weir();
const StructureKind& Pier();
const StructureKind& DropStructure();
const StructureKind& SubmergedBridge();
// The structure kind of a list kind (0, 2, 3, 4); null for the water levels.
const StructureKind* StructureKindOfList(int listKind);

// The structure kind selector "構造物選択" (Form15): the chosen option is the list kind.
class Form15Rules {
public:
    // The chosen option lives with the shell, which resets it at start-up.
    explicit Form15Rules(int& chosen) : chosen_(chosen) {}
    bool EditMode = false;
    int Chosen() const { return chosen_; }
    void Option1_Click(int index) { chosen_ = index; }
    // ＯＫ: false after the warning when the chosen kind's record form is visible.
    [[nodiscard]] bool Ok(const std::function<bool(const std::string& form)>& isVisible) const;

private:
    int& chosen_;
};

class StructureEditorRules {
public:
    StructureEditorRules(const StructureKind& kind, ShellState& state, FeatureListState& list, features::Databases db);

    const StructureKind& kind;
    std::string river, distance;
    std::vector<std::string> entries; // 0 the name, then the items
    bool changed = false;
    void Changed() { changed = true; }

    // The refresh of the open plan views (HeiReDraw); the main window sets it.
    std::function<void()> HeiReDraw = [] {};

    // 0 when the record of the list's pick is loaded, -1 when missing or of another kind.
    [[nodiscard]] int Read(const std::string& riverName, double km);
    bool Check() const;
    // True when another structure of the kind lies at the distance typed.
    bool ChkDoituKyori() const;
    // 閉じる, 新規, 削除 (after the question): true when the form goes back to the list.
    [[nodiscard]] bool Close();
    [[nodiscard]] bool New();
    [[nodiscard]] bool Delete();

private:
    std::int32_t id() const { return list_.ListRecInfo[std::size_t(kind.listKind)]; }
    std::vector<jet::Value> itemValues() const;
    bool duplicate() const;
    // The items as the engines take them, against each section the reach's run reads at the
    // distance typed: false after the box naming the item and the bound it passes.
    bool fitsItsSections() const;
    // The boxes as the last read showed them: 閉じる writes only those changed since.
    std::string shownDistance_;
    std::vector<std::string> shownEntries_;

    ShellState& state_;
    FeatureListState& list_;
    features::Databases db_;
    jet::Workspace& ws() const { return db_.ws(); }
    jet::Database& work() const { return db_.work(); }
    jet::Database& index() const { return db_.index(); }
    double loadedKm_ = 0;
};
