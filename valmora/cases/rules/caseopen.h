#pragma once
// Opening a saved case (the rules of fdlgOpenBkup) and picking one (fdlgBkupSel). The
// case's database replaces the work database and the index database's calculation ranges
// follow it; when that cannot be done the previous work database and state stay.
#include "valmora/cases/rules/casehost.h"
#include "shared/store/dbaccess.h"

#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

// The saved-case picker without widgets.
class fdlgOpenBkupRules {
public:
    static constexpr int kColumns = 11;
    static constexpr int kVisibleRows = 10;
    // Column widths in twips; the last column is invisible and holds the current cell.
    static constexpr std::array<int, kColumns> kWidths = {480, 1200, 720, 2160, 960, 960, 960, 2400, 240, 240, 1};

    fdlgOpenBkupRules(CaseDatabases dbs, ShellState& state, CaseDocument& doc);

    // The grid: at least ten rows of eleven cells.
    std::vector<std::array<std::string, kColumns>> rows;
    int listed = 0;       // cases listed
    int chosenRow = 0;    // the row chosen last
    bool highlight = false;

    // Fills the grid from the registry; no case is chosen afterwards.
    void Fm5_GDisp();
    // A click on a row: beyond the listed cases it keeps the previous choice.
    void SelChange(int row);
    // ＯＫ: true when the case was opened (the dialog hides); with no case chosen it says what
    // to choose. The open windows' edits not yet in the work database go first through
    // `endEdits` (false stops the open); over unsaved changes it then asks, saving them with
    // `saveOpenCase` when told to.
    [[nodiscard]] bool Ok();
    std::function<bool()> endEdits = [] { return true; };
    std::function<bool()> saveOpenCase = [] { return false; };
    // Restores the chosen case's database over the work database; 0 or 1.
    [[nodiscard]] int WokRestor();

private:
    void RebuildRiverInfo(std::int16_t n);

    CaseDatabases db_;
    ShellState& state_;
    CaseDocument& doc_;
};

// The saved cases as the case picker lists them, one line each.
class fdlgBkupSelRules {
public:
    fdlgBkupSelRules(jet::Database& index, std::string rootDir, Module3::TextWidth width = {});
    // False after "バックアップデータベースケースがありません。" when the registry is empty.
    [[nodiscard]] bool Load();
    std::vector<std::string> lines;
    // ＯＫ with the selected line (-1 none): true and the case number, or false after
    // "選択されていません。".
    [[nodiscard]] bool Ok(int selected, std::int16_t& caseNo);

private:
    jet::Database& index_;
    std::string rootDir_;
    Module3::TextWidth width_;
    std::vector<std::int16_t> cases_;
};
