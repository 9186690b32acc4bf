#pragma once
// The plan and present section editors: one river's records of one year in distance
// order, their attributes, and 新規, 修正, 削除 and 一括削除, each in one transaction.
// The point editor opens on the shown record.
#include "editormodel.h"
#include "sectionfile.h"

namespace pellock::sections {

// A value box of the editor: its column and the name its messages give it.
struct EditorBox {
    const char* column;
    const char* name;
};

struct SectionBoxes {
    std::string distance; // 距離 (TextKyori / Text2)
    std::string interval; // 区間距離 (TextKukanKyori / Text1)
    std::string year;     // 測量年度 (Text3), present sections only
    std::string segment;
    std::vector<std::string> values; // in the order of Boxes()
    int leftBank = 0;  // 現況左岸構造区分: 0 none, 1 芝, 2 土, 3 石, 4 ブロック
    int rightBank = 0; // 現況右岸構造区分
};

class SectionEditor {
public:
    // The river, main river and year chosen in the selector.
    SectionEditor(PellockState& state, SectionKind kind, std::string river, std::string mainRiver, std::string year);

    // The value boxes in the order of their tests.
    static const std::vector<EditorBox>& BoxesOf(SectionKind kind);
    SectionKind Kind() const { return kind_; }

    // Opens the records and stands on the last one not above the distance.
    void Open(const std::string& distance);
    const std::string& RiverName() const { return riverName_; }
    // The shown record's values; empty boxes without one.
    SectionBoxes Boxes() const;
    const EditorModel& Model() const { return model_; }

    void Up();
    void Down();
    // The commands; true when the database changed. Refusals show their box.
    bool New(SectionBoxes boxes);
    bool Modify(SectionBoxes boxes);
    bool Delete();
    // True when the records were deleted and the editor closes.
    bool DeleteAll();
    // 座標: the shown record for the point editor, or nothing after the refusal.
    std::optional<std::int32_t> PointsRecord() const;

private:
    struct Checked {
        float distance, interval;
        std::int16_t year;
        std::vector<float> values;
    };
    std::optional<Checked> checked(SectionBoxes& boxes) const;
    bool sameDistanceElsewhere(const Checked& c, std::optional<std::int32_t> except) const;
    void writeSection(jet::Database& master, std::int32_t id, const SectionBoxes& boxes, const Checked& c, bool added);
    void reopenShowing(std::optional<std::int32_t> id);
    void refreshRiverName();

    PellockState& state_;
    SectionKind kind_;
    std::string selectedRiver_;
    std::string mainRiver_;
    std::int16_t year_;
    std::string riverName_;
    EditorModel model_;
};

} // namespace pellock::sections
