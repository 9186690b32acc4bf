#pragma once
// The distance range of one plot kind, asked in the dialog "印刷範囲設定" and stored in the
// kind's print area (the flow capacity's in simulate/RyukaRang.dat).
#include "valmora/shell/rules/formrules.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The print range of a plot kind and its dialog's fields.
class clsPrintRange {
public:
    // The kinds asked for.
    static constexpr std::int16_t Profile = 2;
    static constexpr std::int16_t CrossSection = 3;
    static constexpr std::int16_t Characteristics = 4;
    static constexpr std::int16_t FlowCapacity = 100;

    explicit clsPrintRange(std::string rootDir);

    // The printed item of a kind ("水位縦断図", ...); "" for a kind without a range.
    static std::string ItemName(std::int16_t kind);

    // Shows the kind's stored range in the fields, lets `ask` (the dialog) edit them and, when
    // it answers true, stores them: true when stored. A kind without a range asks nothing.
    [[nodiscard]] bool PrintRange(std::int16_t kind, const std::function<bool(clsPrintRange&)>& ask);
    // The range into the kind's print area, its other lines kept: 0, or 1 after the box.
    [[nodiscard]] std::int16_t PrnArea(std::int16_t kind, float begin, float end);
    // The flow capacity's range, the one line of RyukaRang.dat: 0, or 1 after the box.
    [[nodiscard]] std::int16_t FileOut_Ryuka(float begin, float end);
    [[nodiscard]] std::int16_t FileIn_Ryuka(float& begin, float& end);

    // The dialog's fields and their spin buttons.
    std::int16_t kind = 0;
    std::string txtDistBegin, txtDistEnd;
    void SpinBeginUp() { txtDistBegin = (begin_.SetValue(txtDistBegin), begin_.Up()); }
    void SpinBeginDown() { txtDistBegin = (begin_.SetValue(txtDistBegin), begin_.Down()); }
    void SpinEndUp() { txtDistEnd = (end_.SetValue(txtDistEnd), end_.Up()); }
    void SpinEndDown() { txtDistEnd = (end_.SetValue(txtDistEnd), end_.Down()); }
    // 実行 is offered while both fields hold distances the print area takes (a field left as
    // shown, the stored one).
    bool CanRun() const;

    std::string RyukaRangPath() const { return simulate_ + "/RyukaRang.dat"; }

private:
    // A distance field's value: the stored one when the field was left as shown, else the
    // typed one within the distances of a print area; none when its field cannot hold it.
    std::optional<float> distance(const std::string& typed, const std::string& shown, float stored) const;

    std::string simulate_;
    clsZvSpbSng begin_, end_;
    std::array<std::string, 2> shown_;
    std::array<float, 2> stored_{};
};
