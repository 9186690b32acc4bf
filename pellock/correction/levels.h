#pragma once
// The trace level editor "その他／痕跡水位修正" and the observed level and hydrograph
// editor "その他／観測水位・ハイドロ修正" with its series of values. A date box left empty
// stores no date.
#include "editormodel.h"
#include "observedlevel.h"
#include "tracelevel.h"

#include <string>
#include <vector>

namespace pellock {

struct KonsekiBoxes {
    std::string distance, left, right, happened, reason;
};

class KonsekiEditor {
public:
    KonsekiEditor(PellockState& state, std::string river, std::string mainRiver);
    void Open(float distance);
    const std::string& RiverName() const { return riverName_; }
    KonsekiBoxes Boxes() const;
    const EditorModel& Model() const { return model_; }

    void Up();
    void Down();
    bool New(KonsekiBoxes boxes);
    bool Modify(KonsekiBoxes boxes);
    bool Delete();
    // 一括削除: true when the editor closes.
    bool DeleteAll();

private:
    std::optional<std::pair<float, TraceLevel>> checked(KonsekiBoxes& boxes) const;
    void reopenShowing(std::optional<std::int32_t> id);

    PellockState& state_;
    std::string selectedRiver_, mainRiver_, riverName_;
    EditorModel model_;
};

struct KansokuBoxes {
    std::string distance;
    int kind = 1; // 1 水位, 2 ハイドロ, 0 neither
    std::string happened, peak, interval, reason;
};

class KansokuEditor {
public:
    KansokuEditor(PellockState& state, std::string river, std::string mainRiver);
    void Open(float distance);
    const std::string& RiverName() const { return riverName_; }
    KansokuBoxes Boxes() const;
    // The shown record's series in order; its length is データ数.
    const std::vector<float>& Series() const { return series_; }
    const EditorModel& Model() const { return model_; }

    void Up();
    void Down();
    bool New(KansokuBoxes boxes);
    bool Modify(KansokuBoxes boxes);
    bool Delete();
    bool DeleteAll();

    // The series commands; `selected` is the list's selected index, -1 for none. Each
    // renumbers the series from 1 and sets データ数 to its length.
    bool InsertValue(const std::string& text, int selected);
    bool ModifyValue(const std::string& text, int selected);
    bool DeleteValue(int selected);

private:
    std::optional<std::pair<float, ObservedLevel>> checked(KansokuBoxes& boxes) const;
    void reopenShowing(std::optional<std::int32_t> id);
    void loadSeries();
    void storeSeries(const std::vector<float>& values);

    PellockState& state_;
    std::string selectedRiver_, mainRiver_, riverName_;
    EditorModel model_;
    std::vector<float> series_;
};

// A series value as the list shows it: "0.000" right-aligned in 10 characters.
std::string SuiiStr(float value);

} // namespace pellock
