#pragma once
// The position search "位置検索" (Form7) without its window: the kind's caption, the river
// and distance lists, and ＯＫ's checks before the window of the kind is opened at the place.
#include "platform/jet/jet.h"
#include "valmora/shell/rules/shellstate.h"

#include <functional>
#include <string>
#include <vector>

// What ＯＫ opens; the main window provides it.
class PositionTargets {
public:
    enum class Outcome { Opened, NotFound, NotAvailable, Failed };
    virtual ~PositionTargets() = default;
    // Reads the window of the display kind at the river and distance texts and shows it.
    virtual Outcome Open(int dispKind, const std::string& river, const std::string& distance) = 0;
};

// The position search without widgets.
class Form7Rules {
public:
    Form7Rules(ShellState& state, std::function<jet::Database&()> work, std::function<jet::Database&()> index)
        : state_(state), work_(std::move(work)), index_(std::move(index))
    {
    }

    int DispKind = 0;
    std::string caption;                     // the kind's caption
    std::vector<std::string> riverItems;     // Combo2
    std::string riverText;
    std::vector<std::string> distanceItems;  // Combo1
    std::string distanceText = "0.0";

    // Prepares the window for a display kind (0 to 11); false after the box of a refused read.
    [[nodiscard]] bool Fm7_Disp(int kind);
    // The river choice: the distance list of the river, the distance "0.0"; false after the
    // box of a refused read.
    bool RiverChosen();
    // ＯＫ: true when a window was opened (this one then goes away).
    [[nodiscard]] bool Ok(PositionTargets& targets);

    // The 情報管理フラグ listed for a kind, 0 for the kinds without a list.
    static int FlagOf(int kind);

private:
    bool ComboAddItem();

    ShellState& state_;
    std::function<jet::Database&()> work_, index_;
};
