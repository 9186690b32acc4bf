#pragma once
// The flow conditions of the open reach, without widgets: the rivers of the calculation
// section and their 支流条件テーブル rows (frmCondSelect), a river's discharge and
// water-level distribution with its switches and junction (frmCondHonsen, frmCondSisen),
// the coefficients (Form29), the other-data selector (fdlgSonota) and the tributary
// picker's list (fdlgSisenSel). Each user action that writes is one transaction.
#include "platform/jet/jet.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Shell;

namespace cond {

// What the condition forms share: the river chosen last on the selection form.
struct CondState {
    std::string gstrCondRiver;
};

// frmCondSelect: the rivers of 計算区間測量年度テーブル, the main river first.
class CondSelectRules {
public:
    explicit CondSelectRules(Shell& shell) : shell_(shell) {}

    // -1 when no calculation section is set, 0 after the list was filled.
    [[nodiscard]] int Fm27_Read();
    // A row chosen in the grid, by the keys or a click: a row below the last river keeps the
    // river chosen before.
    void Click(int row);
    // OK: makes sure the selected river has its 支流条件テーブル row and remembers it.
    // The screen to show next (54112 main river, 54111 tributary), or 0 when nothing was
    // selected or a step failed (after its box; nothing is written then).
    [[nodiscard]] std::int32_t Ok(CondState& state);

    std::vector<std::string> rivers;
    std::string mainRiver;
    int gridRows = 10;
    int selected = -1;

private:
    Shell& shell_;
};

// The rows of the tributary picker: the distinct 支流名 of a main river.
std::vector<std::string> TributaryList(jet::Database& work, const std::string& mainRiver);

// A row of the distribution grid (流量水位配分編集テーブル), with its rowid.
struct DistributionRow {
    std::int64_t rowid = 0;
    jet::Value from, to, discharge, level;
};

// The switch lists' items.
enum class Switch { Taisyo = 0, Hitaisyo = 1 };
inline const char* SwitchText(Switch s) { return s == Switch::Taisyo ? "対象" : "非対象"; }

// frmCondHonsen (main river) and frmCondSisen (tributary, with the junction).
class CondDistributionRules {
public:
    CondDistributionRules(Shell& shell, bool tributary) : shell_(shell), tributary_(tributary) {}

    // Fm36_Read / Fm28_Read: loads the river's row and fills the scratch grid; false when
    // the river has no 支流条件テーブル row (the form is not filled). The form keeps this
    // river until it closes, whatever is chosen elsewhere meanwhile.
    [[nodiscard]] bool Read(const std::string& river);
    const std::string& River() const { return river_; }
    bool Tributary() const { return tributary_; }

    // The scratch grid's rows in their order.
    std::vector<DistributionRow> Rows();
    // The name of entry box `i` (0 to 3) in the refusals of its value: its column.
    static const char* RowField(int i);
    // 設定: the four boxes into the current row (index into Rows(), -1 or past the end
    // appends). False after the warning when a box is not a number.
    [[nodiscard]] bool Set(int current, const std::array<std::string, 4>& boxes);
    // OK: the tributary form's checks first; then the row, the distribution and the
    // scratch table in one transaction. True when written (the form closes); false after
    // a check's box or a failure's box, with everything as it was.
    [[nodiscard]] bool Ok();
    // キャンセル: empties the scratch table.
    void Cancel();
    // The screen holds changes that OK has not stored: a row set, a box or a switch changed
    // since the river was read.
    bool Unsaved() const { return unsaved_; }
    void MarkUnsaved() { unsaved_ = true; }
    // A value typed into the four entry boxes and not yet set into the grid (設定), which
    // OK would not store; until the boxes show a row again, or the river is read again, set,
    // stored or cancelled.
    bool TypedNotSet() const { return typed_; }
    void MarkTyped(bool typed)
    {
        typed_ = typed;
        unsaved_ = unsaved_ || typed;
    }

    Switch plant = Switch::Hitaisyo, bend = Switch::Hitaisyo;
    // The 構造物 list stands for 堰, 橋脚 and 潜水橋, which the engines read apart. Where the
    // river's three differ, it shows a third item naming those taken into account
    // (`structureAsStored`, "堰のみ対象"), and `structure` is empty while that item is chosen;
    // otherwise `structureAsStored` is "". A list changed from what was read sets all three.
    std::optional<Switch> structure = Switch::Hitaisyo;
    std::string structureAsStored;
    // Tributary form: the junction boxes and the read-only connections.
    std::string angle1, angle2, widthMainBefore, widthTributaryBefore, widthMainAfter;
    std::string downPoint, upPoint, downRiver, upRiver;

private:
    void clearScratch();
    bool checkJunction() const;
    // The message refusing a row from `from` to `to` in place of row `current` (-1 a new
    // row): off the river's calculation section, or over another row's stretch; "" when good.
    std::string rowFault(const std::vector<DistributionRow>& rows, int current, double from, double to) const;

    Shell& shell_;
    bool tributary_;
    std::string river_;
    // The junction boxes as the river was read: OK checks and writes only those edited since.
    struct JunctionBoxes {
        std::string angle1, angle2, widthMainBefore, widthTributaryBefore, widthMainAfter;
    } shownJunction_;
    // The structure list as the river was read: OK writes the three switches only once the
    // list was changed, so that a Null nobody chose stays Null.
    std::optional<Switch> shownStructure_ = Switch::Hitaisyo;
    bool unsaved_ = false;
    bool typed_ = false;
    std::optional<std::pair<double, double>> reach_; // the river's calculation section, km
};

// A run would compute with the stored conditions, not with a screen's unsaved changes: the
// text refusing it while any of the open river screens, or the coefficients screen, holds
// some, naming that screen and its steps (設定 first for a value typed and not set), "" when
// none does.
std::string UnsavedRunRefusal(const std::vector<const CondDistributionRules*>& open, bool coefficientsUnsaved);

// Form29: the ten coefficients of 係数テーブル as box texts.
using Coefficients = std::array<std::string, 10>;
// The calculation coefficients (係数設定) without widgets.
namespace Form29Rules {
// Fm29_Init: this form's defaults in their display formats.
Coefficients Defaults();
// Fm29_Read: the stored row, after inserting the defaults into an empty table; nullopt
// after the error box.
std::optional<Coefficients> Read(jet::Database& work);
// OK: the numbers of the boxes changed since they were `shown` into the row (all ten into a
// row added when the table is empty); false after the box naming the first box that is not a
// number its row allows (nothing is written then), or after the error box.
[[nodiscard]] bool Ok(jet::Database& work, const Coefficients& boxes, const Coefficients& shown);
// The name by which a refusal names the box of coefficient `i` (0 to 9).
const char* FieldName(int i);
} // namespace Form29Rules

// fdlgSonota: which kind of further data to open.
class SonotaRules {
public:
    static constexpr const char* Captions[5] = {"痕跡水位", "観測水位", "ハイドロ", "交換層厚", "空隙率"};
    void Fm16_Init();
    // Display mode offers the two water-level lists only.
    bool EditMode = false;
    bool Visible(int option) const { return EditMode || option < 2; }
    void Click(int option);
    int SelectIdx() const { return selected_; }
    bool Ok = false;
    // OK: the water-level lists are refused while their screen is open (the warning);
    // otherwise `open` is asked to open the option's list or editor.
    void Confirm(const std::function<bool(const std::string& form)>& isVisible,
                  const std::function<void(int option)>& open) const;

private:
    int selected_ = 0;
};

} // namespace cond
