#pragma once
// The rules of the display settings dialog: which fields a plot kind offers, the spin
// buttons of the two distances, and the checks of OK, which store the choice.
#include "shared/common/spinners.h"
#include "viewer/rules/settingsfiles.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace viewer {

// The item check boxes, in the dialog's order.
struct ItemBox {
    const char* name;    // control name
    const char* caption;
    std::int16_t PrintAreaValues::*flag;
};
constexpr int ItemCount = 11;
extern const std::array<ItemBox, ItemCount> ItemBoxes;

// Which controls are enabled.
struct Enabling {
    bool distances = true; // distance boxes and their spin buttons
    bool ranges = false;   // value range boxes
    std::array<bool, ItemCount> items{};
};

class PrintRangeRules {
public:
    // Fills the fields from the settings and takes the distance limits into the spin
    // objects (ShowModal's first steps).
    PrintRangeRules(DisplaySettings& settings, std::int16_t kind);

    // Field values as the dialog shows and edits them.
    int option = 1; // 0 manual, 1 automatic
    std::string txtDistBegin, txtDistEnd, txtRyuuryouMax, txtRyuuryouMin;
    std::array<std::int16_t, ItemCount> items{};

    std::string MaxLabel() const;
    std::string MinLabel() const;
    // The fields of the kind; in automatic mode the distances and ranges are disabled.
    Enabling EnabledNow() const;

    void SpinBeginUp() { txtDistBegin = (begin_.SetValue(txtDistBegin), begin_.Up()); }
    void SpinBeginDown() { txtDistBegin = (begin_.SetValue(txtDistBegin), begin_.Down()); }
    void SpinEndUp() { txtDistEnd = (end_.SetValue(txtDistEnd), end_.Up()); }
    void SpinEndDown() { txtDistEnd = (end_.SetValue(txtDistEnd), end_.Down()); }

    // OK: the first failing check's message (the dialog stays), else nothing after the
    // choice was stored into the settings.
    std::optional<std::string> Ok();

private:
    DisplaySettings& settings_;
    std::int16_t kind_;
    // The four boxes as they were shown: one left so keeps its stored value.
    std::array<std::string, 4> shown_;
    clsZvSpbSng begin_{clsZvSpbSng::OutOfRange::Taken}, end_{clsZvSpbSng::OutOfRange::Taken};
};

} // namespace viewer
