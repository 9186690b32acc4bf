#pragma once
// The flow result case picker's rules: the saved cases one line each, and ＯＫ, which starts
// the chosen plot of the picked case over its range. The picker stays open, so several
// cases can be plotted one after another.
#include "shared/store/dbaccess.h"
#include "valmora/calc/controller/kadocomm.h"

#include <cstdint>
#include <string>
#include <vector>

// What ＯＫ starts, as the opening command sets it.
enum class FutouPlot : std::int16_t {
    None = 0,
    Profile = 5,         // 水位縦断図表示
    CrossSections = 6,   // 水位横断図表示
    Characteristics = 7, // 断面特性図表示
};

// Starts that plot of a saved case over its range in the index database (a range that
// cannot be read is reported and taken as 0); returns how long the drawing splash shows.
// A case whose last flow run has not ended is refused as its lists refuse it (0).
int StartFutouPlot(clsKadoComm& comm, jet::Database& index, const std::string& rootDir, FutouPlot kind,
                   std::int16_t caseNo);

// The saved cases of a profile plot without widgets.
class FormBkupSelFutouRules {
public:
    FormBkupSelFutouRules(clsKadoComm& comm, jet::Database& index, std::string rootDir,
                          Module3::TextWidth width = {});

    FutouPlot SyoriKind = FutouPlot::None;
    std::vector<std::string> lines;

    // The saved cases of the index database in stored order; none leaves the list empty.
    void FormInit();
    // ＯＫ with the selected line (-1 none). Without a selection the warning
    // "データが選択されていません。" and 0; else the plot is started (a failed start has
    // shown its own box) and the result is how long the drawing splash shows, in ms.
    int Ok(int selected);

private:
    clsKadoComm& comm_;
    jet::Database& index_;
    std::string rootDir_;
    Module3::TextWidth width_;
    std::vector<std::int16_t> cases_;
};
