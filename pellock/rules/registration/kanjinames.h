#pragma once
// The kanji river-name table of Exchange.mdb: romaji name, kanji name, main river. Rows
// are changed and deleted by their row id, never by a name spliced into SQL.
#include "platform/jet/jet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pellock {

struct KanjiNameRow {
    std::int64_t id = 0; // the row's rowid; 0 for boxes not yet stored
    std::string romaji;
    std::string kanji;
    std::string mainRiver;
};

class KanjiNameRules {
public:
    explicit KanjiNameRules(jet::Database& exchange) : exchange_(exchange) {}

    // Every row in romaji order: the grid.
    std::vector<KanjiNameRow> Rows() const;

    // The commands, on the grid's rows as last read and the three boxes; `current` is the
    // grid's current row (-1 for none). True when the table changed (the form then refills
    // the grid and empties the boxes).
    [[nodiscard]] bool New(const std::vector<KanjiNameRow>& grid, const KanjiNameRow& boxes);
    [[nodiscard]] bool Change(const std::vector<KanjiNameRow>& grid, int current, const KanjiNameRow& boxes);
    // Asks first.
    [[nodiscard]] bool Delete(const std::vector<KanjiNameRow>& grid, int current);

private:
    bool boxesFilled(const KanjiNameRow& boxes) const;
    [[nodiscard]] bool add(const KanjiNameRow& boxes);
    jet::Database& exchange_;
};

} // namespace pellock
