#pragma once
// The batch change of cross-sections (fdlgSodo) without widgets: the roughness of up to
// three zones of every section of one river over a range of distance marks, or their
// heights raised or lowered by an offset. One run is one transaction.
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sodo {

enum class Mode { Roughness = 0, Height = 1 };

// What the dialog's boxes and check boxes hold when a run starts; each array holds the
// left bank, the low-water channel and the right bank in this order.
struct Input {
    std::string from, to;
    std::array<std::string, 3> roughness = {"0.04", "0.03", "0.04"};
    std::array<std::string, 3> offset = {"0", "0", "0"};
    std::array<bool, 3> roughnessOn = {true, true, true};
    std::array<bool, 3> offsetOn = {true, true, true};
};

struct ErrorRow {
    std::string distance;
    std::string message;
};

// Roughness (粗度) and sections changed together, without widgets.
class fdlgSodoRules {
public:
    // `danmenKind`: the sections and coordinate table worked on.
    fdlgSodoRules(jet::Database& work, jet::Database& index, std::string mainRiver, std::string river,
                  SectionKind danmenKind);

    const std::string& MainRiver() const { return mainRiver_; }
    const std::string& River() const { return river_; }
    // The river's limits in the calculation section; none when it has no row there.
    std::optional<float> lower, upper;
    // The dialog's starting values: the range is the river's limits, left empty where a limit
    // is unknown.
    Input Initial() const;

    // The captions that the messages quote.
    static constexpr const char* FromCaption = "区間 From(km):";
    static constexpr const char* ToCaption = "区間 To(km):";
    static std::string Note();       // lblLabels(15)
    static std::string HeightNote(); // lblLabels(25)

    // 0 when the input is good, -1 after the warning of the first check that fails.
    [[nodiscard]] int Valid_Input(Mode mode, const Input& input) const;

    // The run over the sections in the range: skipped sections become error rows, the
    // last row says "終了しました。". `progress(position, count)` is told before each
    // section. A database failure rolls every change of the run back, shows its box and
    // ends the list with a row that says so.
    std::vector<ErrorRow> ChangeSections(Mode mode, const Input& input,
                                         const std::function<void(int, int)>& progress = {});

private:
    jet::Database& work_;
    std::string mainRiver_, river_;
    int flag_;
    std::string table_;
};

} // namespace sodo
