#pragma once
// The record selectors "表示データ検索": the main river and river lists, the checks of OK
// in their order, the distance list and the year check list.
#include "pellock/rules/registration/pellockstate.h"

#include <optional>
#include <string>
#include <vector>

namespace pellock {

class SelectorRules {
public:
    explicit SelectorRules(PellockState& state) : state_(state) {}
    // The Correct menu index the selector serves.
    std::int16_t EditKind() const { return state_.gintEditKind; }

    // The main rivers (Q_本流河川名) and the rivers of one (Q_支流河川名, the main river
    // itself among them), by name. A freshly imported river has no 本流名 in its master rows
    // until 河川設定 is run for it: it is listed under the main river the kanji name table
    // gives it, or under its own name.
    std::vector<std::string> MainRivers() const;
    std::vector<std::string> Rivers(const std::string& mainRiver) const;

    // DispDataForm: the river's distance marks of the kind, "0.000" left-aligned in 8;
    // "データがありません" when there are none.
    std::vector<std::string> DistanceList(const std::string& river) const;

    // The checks of OK, in order, each refusal with its box; true when they pass.
    [[nodiscard]] bool CheckDispDataForm(const std::string& mainRiver, const std::string& river, const std::string& distance) const;
    [[nodiscard]] bool CheckDispDataForm2(const std::string& mainRiver, const std::string& river) const;
    [[nodiscard]] bool CheckDispDataForm3(const std::string& mainRiver, const std::string& river, const std::string& distance,
                            const std::string& year) const;

    // The lines of YearChk for the river, nothing after the refusal box.
    std::optional<std::vector<std::string>> YearChkLines(const std::string& mainRiver, const std::string& river) const;
    // The year and distance of a chosen YearChk line, each only when numeric.
    struct Picked {
        std::optional<std::string> year;
        std::optional<std::string> distance;
    };
    static Picked YearChkPick(const std::string& line);

private:
    // "計画年度" for plan sections, else "測量年度".
    std::string yearWord() const;
    PellockState& state_;
};

} // namespace pellock
