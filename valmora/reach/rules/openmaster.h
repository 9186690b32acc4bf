#pragma once
// Reading a reach of one river system from the master database into the work database:
// the rules of the reach dialog (fdlgOpenMaster) without its widgets. For every river of
// the reach, per record kind and distance, the latest survey not after the chosen year
// is copied with its kind rows (a record without a survey year belongs to every year); then the calculation conditions are seeded and the work
// database's layout brought up to date.
#include "platform/jet/jet.h"
#include "valmora/shell/rules/shellstate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reach {

struct Databases {
    jet::Database& master;
    jet::Database& work;
    jet::Database& index;
};

// One row of the range grid.
struct RangeRow {
    std::string river;
    float start = 0, end = 0;
    int selected = 0;
};

class OpenMaster {
public:
    // Sets the section kind, the data-loaded flag, the case and insertion flags and the
    // main river's range of the shell state.
    OpenMaster(Databases dbs, ShellState& state, int currentYear);

    // The dialog's values.
    std::string river;          // DBList1's text
    std::string yearText;       // Text3
    std::optional<SectionKind> kindOption; // "計画" or "現況", none before a choice
    int year = 0;

    // Once at start-up: empties the ranges, the year becomes the current year.
    void Fm1_Init();
    // Before the dialog shows: main range 0 to 0, no river chosen.
    void BeforeShow();
    // Text3_Change and the spin button.
    void YearTextChanged(const std::string& text);
    void SpinUp();
    void SpinDown();

    // The rows of 計算区間テーブル (clsKeisanKukan fills them when a river is chosen).
    std::vector<RangeRow> Ranges() const;

    // ＯＫ: the checks, then the copy. True when the reach was read (the dialog hides and the
    // shell announces the new reach); false leaves the dialog open, and after a failure of the
    // copy, one box, the databases and the shell state as they were.
    [[nodiscard]] bool Ok();
    // 本川のみ: every other river leaves the reach, then ＯＫ.
    bool MainRiverOnly();

private:
    // The river and the section kind are chosen; otherwise the warning that says which is not.
    bool RiverAndKindChosen() const;
    // The checks up to the main river's range, which change nothing in the databases.
    [[nodiscard]] bool CheckChoices();
    // The checks from the removal of the main river's row on, inside the read's transaction:
    // the warning that stops the read, none when it goes on.
    [[nodiscard]] std::optional<std::string> CheckReach(bool& tributary);
    // The copy's steps, in their order, each throwing on failure; false after a failed
    // clearing of the interpolation's tables, which has shown its own boxes.
    [[nodiscard]] bool Copy(bool tributary);
    void EmptyForNewReach();
    [[nodiscard]] bool ClearInterpolationTables();
    void EmptyRiverInformation();
    [[nodiscard]] std::vector<RangeRow> RecordReachRanges();
    void SelectMainRiver(bool tributary);
    void SelectTributaries(const std::vector<RangeRow>& tributaries);
    void CopySelectionToWork(bool tributary);
    void SeedConditions();
    void UpdateWorkLayout();
    [[nodiscard]] std::string ChosenRecords() const;
    [[nodiscard]] std::vector<RangeRow> TributaryRanges(bool chosenOnly);

    Databases db_;
    ShellState& state_;
    int currentYear_;
    // IN "<file>" of the master and the index database, read and written through the work
    // database's connection.
    std::string masterIn_, indexIn_;
};

} // namespace reach
