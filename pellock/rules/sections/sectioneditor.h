#pragma once
// The plan and present section editors: one river's records of one year in distance
// order, their attributes, and 新規, 修正, 削除 and 一括削除, each in one transaction.
// The point editor opens on the shown record.
#include "pellock/rules/correction/recordeditor.h"
#include "pellock/rules/sections/sectionfile.h"
#include "pellock/rules/sections/sectiontables.h"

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

// The boxes' values once checked; nothing where 修正 keeps a Null (a box left empty over it).
struct SectionEdit {
    float distance;
    std::optional<float> interval;
    std::int16_t year;
    std::vector<std::optional<float>> values; // in the order of the boxes
    std::optional<std::string> segment;
    std::optional<int> leftBank, rightBank;
    int division; // the river's 本支流区分
};

class SectionEditor : public KindEditor<SectionBoxes, SectionEdit> {
public:
    // The river, main river and year chosen in the selector.
    SectionEditor(PellockState& state, SectionKind kind, std::string river, std::string mainRiver, std::string year);

    // The value boxes in the order of their tests.
    static const std::vector<EditorBox>& BoxesOf(SectionKind kind);
    SectionKind Kind() const { return kind_; }

    // Opens the records and stands on the last one not above the distance.
    void Open(const std::string& distance);
    // The shown record's values; empty boxes without one.
    SectionBoxes Boxes() const;
    // 座標: the shown record for the point editor, or nothing after the refusal.
    std::optional<std::int32_t> PointsRecord() const;

private:
    std::optional<SectionEdit> checked(SectionBoxes& boxes, Command command) const override;
    // Plan sections: one record a distance over every year; present ones a distance a year.
    bool taken(const SectionEdit& edit, std::optional<std::int32_t> except) const override;
    void add(jet::Database& master, std::int32_t id, const SectionEdit& edit) override;
    void store(jet::Database& master, std::int32_t id, SectionEdit& edit) override;
    // The section row's values by column.
    SectionValues sectionValues(const SectionEdit& edit) const;

    SectionKind kind_;
};

} // namespace pellock::sections
