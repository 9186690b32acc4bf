#pragma once
// The coordinate grid of a section editor: the open section's points as rows of text that
// the user edits, inserts, deletes and shifts or scales as a whole column; 閉じる writes the
// rows back into the scratch copy in one transaction and marks the points changed.
#include "valmora/sections/rules/sectioneditor.h"

#include "platform/jet/jet.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace sections {

// The texts of one grid row: 座標コード, 距離, 高さ, 粗度係数.
using GridRow = std::array<std::string, 4>;

class CoordinateGrid {
public:
    CoordinateGrid(SectionEditor& editor, std::function<jet::Database&()> index);

    static constexpr int kMinRows = 10;
    // The code list's items.
    static const std::vector<std::string>& CodeItems();

    SectionEditor& Editor() { return editor_; }
    std::string Caption() const;

    // The editor's 座標 button: the section's scratch rows into the grid's scratch table,
    // the grid filled from it, the grid's OpenViewFlags bit set.
    void Open();
    // Fm14_Read / Fm13_Read: the grid filled from the scratch table of index.MDB.
    void Read();
    // The user moved the selection to `row`.
    void Select(int row);
    // ChkGenZhy / ChkKeiZhy: true when the edit fields may be written into the grid.
    [[nodiscard]] bool Check();
    // 更新, 挿入, 削除.
    void Update();
    void Insert();
    void Delete();
    // "一括変更 高さ" (metres added) and "一括変更 距離" (percent): the accepted value is kept
    // as the next default. A change that gives any cell a value a typed cell would not take
    // is refused with the check box and changes nothing.
    void ShiftHeights(double metres);
    void ScaleDistances(double percent);
    // 閉じる: true when the grid closes. With changes the rows replace the section's scratch
    // rows in one transaction; when that fails the grid stays open and nothing is marked.
    [[nodiscard]] bool Close();

    // The grid's rows (at least kMinRows); rows below the points are empty.
    std::vector<GridRow> rows;
    int pointCount = 0;
    int selRow = -1;
    // The edit fields: the code list's text, 距離, 高さ, 粗度係数.
    std::string comboText, distanceText, heightText, roughnessText;
    // The last accepted distance percentage [0] and height shift [1].
    std::array<double, 2> lastBulk{0, 0};
    // The grid changed since it was read.
    bool changed = false;

private:
    bool planned() const { return editor_.Kind() == SectionKind::Planned; }
    const char* scratchTable() const;
    std::int32_t gridBit() const;
    void clearFields();
    void resize(int count);
    bool bulk(int column, const std::function<double(double)>& change);
    // The check message of a value for the column 距離 (1) or 高さ (2); "" when it is taken.
    static std::string cellFault(int column, double value);

    SectionEditor& editor_;
    std::function<jet::Database&()> index_;
};

} // namespace sections
