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
    // shell announces the new reach); false leaves the dialog open.
    [[nodiscard]] bool Ok();
    // 本川のみ: every other river leaves the reach, then ＯＫ.
    bool MainRiverOnly();

private:
    // The river and the section kind are chosen; otherwise the warning that says which is not.
    bool RiverAndKindChosen() const;
    [[nodiscard]] bool Checks(bool& tributary);
    [[nodiscard]] bool Copy(bool tributary);
    // The steps of Copy, in their order. They keep the steps of each database together
    // where the order does not matter, so that the read commits as few times as it can.
    void EmptyForNewReach();
    [[nodiscard]] bool ClearInterpolationTables();
    void EmptyRiverInformation();
    [[nodiscard]] std::vector<RangeRow> RecordReachRanges();
    void SelectMainRiver(bool tributary);
    void SelectTributaries(const std::vector<RangeRow>& tributaries);
    void CopySelectionToWork(bool tributary);
    void SeedConditions();
    void UpdateWorkLayout();
    // Each step runs on one database; consecutive steps on the same database share a
    // transaction, committed before another database is used (and at the end), so that a
    // reach of thousands of sections is not written one commit per statement.
    template <class F> void Step(jet::Database& db, F&& f);
    void Use(jet::Database& db);
    void CommitOpen();
    jet::Database* open_ = nullptr;
    std::optional<jet::Transaction> trans_; // open_'s

    Databases db_;
    ShellState& state_;
    int currentYear_;
};

} // namespace reach
