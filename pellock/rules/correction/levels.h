#pragma once
// The trace level editor "その他／痕跡水位修正" and the observed level and hydrograph
// editor "その他／観測水位・ハイドロ修正" with its series of values. A date box left empty
// stores no date.
#include "pellock/rules/registration/observedlevel.h"
#include "pellock/rules/correction/recordeditor.h"
#include "pellock/rules/registration/tracelevel.h"

#include <string>
#include <vector>

namespace pellock {

struct KonsekiBoxes {
    std::string distance, left, right, happened, reason;
};

class KonsekiEditor : public DistanceEditor<KonsekiBoxes, TraceLevel> {
public:
    KonsekiEditor(PellockState& state, std::string river, std::string mainRiver);
    void Open(float distance) { openAt(distance); }
    KonsekiBoxes Boxes() const;

private:
    std::optional<AtDistance<TraceLevel>> checked(KonsekiBoxes& boxes, Command command) const override;
};

struct KansokuBoxes {
    std::string distance;
    int kind = 1; // 1 水位, 2 ハイドロ, 0 neither
    std::string happened, peak, interval, reason;
};

class KansokuEditor : public DistanceEditor<KansokuBoxes, ObservedLevel> {
public:
    KansokuEditor(PellockState& state, std::string river, std::string mainRiver);
    void Open(float distance) { openAt(distance); }
    KansokuBoxes Boxes() const;
    // The shown record's series in order; its length is データ数.
    const std::vector<float>& Series() const { return series_; }

    // The series commands; `selected` is the list's selected index, -1 for none. Each
    // renumbers the series from 1 and sets データ数 to its length.
    [[nodiscard]] bool InsertValue(const std::string& text, int selected);
    [[nodiscard]] bool ModifyValue(const std::string& text, int selected);
    [[nodiscard]] bool DeleteValue(int selected);

private:
    std::optional<AtDistance<ObservedLevel>> checked(KansokuBoxes& boxes, Command command) const override;
    // Reads the shown record's series.
    void shown() override;
    void storeSeries(const std::vector<float>& values);

    std::vector<float> series_;
};

// A series value as the list shows it: "0.000" right-aligned in 10 characters.
std::string SuiiStr(float value);

} // namespace pellock
