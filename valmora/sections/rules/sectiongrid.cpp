#include "valmora/sections/rules/sectiongrid.h"
#include "shared/common/quantities.h"

#include "shared/common/basString2.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/storedvalue.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace sections {

namespace {

// A cell shows the single its column stores as the shortest text that reads back as it, so
// that writing the rows back leaves every row the user did not change as it was.
std::string cellText(double v) { return numbers::ShortestText(float(v)); }

} // namespace

CoordinateGrid::CoordinateGrid(SectionEditor& editor, std::function<jet::Database&()> index)
    : rows(std::size_t(kMinRows)), editor_(editor), index_(std::move(index))
{
}

const std::vector<std::string>& CoordinateGrid::CodeItems()
{
    static const std::vector<std::string> items = {"0不明", "1左岸杭", "2低水路開始", "3低水路終了", "4右岸杭"};
    return items;
}

std::string CoordinateGrid::Caption() const { return planned() ? "計画河道断面座標変更" : "現況河道断面座標変更"; }

const char* CoordinateGrid::scratchTable() const { return planned() ? "計画座標編集テーブル" : "現況座標編集テーブル"; }

std::int32_t CoordinateGrid::gridBit() const { return planned() ? 0x2000 : 0x4000; }

void CoordinateGrid::clearFields()
{
    comboText.clear();
    distanceText.clear();
    heightText.clear();
    roughnessText.clear();
}

void CoordinateGrid::resize(int count) { rows.resize(std::size_t(std::max(count, kMinRows))); }

void CoordinateGrid::Open()
{
    ShellState& shell = editor_.Shell();
    if (planned())
        shell.SectionEditMode = -1;
    const std::vector<PointRow> points = editor_.ScratchRows();
    const std::string table = jet::quoteName(scratchTable());
    jet::Database& index = index_();
    jet::Transaction trans(index);
    index.execute("DELETE FROM " + table);
    auto insert = index.prepare("INSERT INTO " + table + " (座標コード, 距離, 高さ, 粗度係数) VALUES (?, ?, ?, ?)");
    for (const PointRow& p : points)
        insert.execute({p[0], p[1], p[2], p[3]});
    mdlMsgBox::NotDurableWarning(trans.commit());
    Read();
    shell.OpenViewFlags |= gridBit();
}

void CoordinateGrid::Read()
{
    std::vector<GridRow> read;
    for (auto c = index_().openCursor(std::string("SELECT 座標コード, 距離, 高さ, 粗度係数 FROM ") + jet::quoteName(scratchTable()) +
                                      " ORDER BY rowid");
         c.next();) {
        GridRow row;
        if (!c.isNull(0))
            row[0] = std::to_string(c.value(0).toLong());
        for (int column = 1; column < 4; ++column)
            if (!c.isNull(column))
                row[std::size_t(column)] = cellText(c.value(column).toDouble());
        read.push_back(row);
    }
    pointCount = int(read.size());
    rows = std::move(read);
    resize(pointCount);
    selRow = -1;
    clearFields();
    changed = false;
}

void CoordinateGrid::Select(int row)
{
    if (row >= 0 && row < pointCount) {
        selRow = row;
        const GridRow& r = rows[std::size_t(row)];
        const double code = numbers::Val(r[0]);
        comboText = CodeItems()[code >= 0 && code <= 4 && code == std::floor(code) ? std::size_t(code) : 0];
        distanceText = r[1];
        heightText = r[2];
        roughnessText = r[3];
    } else if (selRow == -1) {
        clearFields();
    }
}

std::string CoordinateGrid::cellFault(int column, double value)
{
    // A distance or height its field writes as another number, or as 0, is refused as the
    // case save would refuse it.
    const quantities::Quantity& quantity = column == 1 ? quantities::CrossPosition : quantities::Level;
    return quantities::Message(storedvalue::Style::Valmora, column == 1 ? "距離" : "高さ", quantities::Check(quantity, value),
                               quantity, value);
}

bool CoordinateGrid::Check()
{
    const auto fail = [this](const std::string& text) {
        if (planned())
            CheckMessageBox(text);
        else
            msg::box(text, msg::Exclamation, std::string("警告"));
        return false;
    };
    if (!planned() && basString2::IsEmptyText(distanceText) && basString2::IsEmptyText(heightText) &&
        basString2::IsEmptyText(roughnessText) && basString2::IsEmptyText(comboText))
        return fail("座標を選択してください。");
    const GridRow* shown = selRow >= 0 && selRow < pointCount ? &rows[std::size_t(selRow)] : nullptr;
    for (const auto& [text, column] : {std::pair{&distanceText, 1}, std::pair{&heightText, 2}}) {
        const double value = storedvalue::Typed(numbers::EmptyToZero(*text));
        // A cell left as its row shows it keeps what is stored: only its column's type is asked.
        if (shown && !numbers::BoxEdited(*text, (*shown)[std::size_t(column)]) &&
            storedvalue::Check(value, storedvalue::Column::Single) == storedvalue::Fault::None)
            continue;
        const std::string message = cellFault(column, value);
        if (!message.empty())
            return fail(message);
    }
    // The planned grid wants the roughness typed; the present one takes an empty field as 0.
    const std::string roughness = planned() ? roughnessText : numbers::EmptyToZero(roughnessText);
    const double value = storedvalue::Typed(roughness);
    if (std::isnan(value))
        return fail("粗度係数 数値チェックエラー");
    const bool kept = shown && !numbers::BoxEdited(roughnessText, (*shown)[3]);
    if (!kept && quantities::Check(quantities::Roughness, value) != storedvalue::Fault::None) {
        CheckMessageBox("粗度係数 数値チェックエラー");
        return false;
    }
    return true;
}

void CoordinateGrid::Update()
{
    if (selRow < 0 || !Check())
        return;
    GridRow& r = rows[std::size_t(selRow)];
    const auto& items = CodeItems();
    const auto item = std::find(items.begin(), items.end(), comboText);
    if (item != items.end())
        r[0] = std::to_string(item - items.begin());
    // Only the cells whose boxes changed take the typed value: an empty cell left empty stays so.
    for (const auto& [text, column] : {std::pair{&distanceText, 1}, std::pair{&heightText, 2}, std::pair{&roughnessText, 3}})
        if (numbers::BoxEdited(*text, r[std::size_t(column)]))
            r[std::size_t(column)] = cellText(storedvalue::Typed(numbers::EmptyToZero(*text)));
    changed = true;
}

void CoordinateGrid::Insert()
{
    if (selRow < 0)
        return;
    ++pointCount;
    if (pointCount > kMinRows - 1)
        resize(pointCount + 1);
    for (int i = pointCount - 1; i > selRow; --i)
        rows[std::size_t(i)] = rows[std::size_t(i - 1)];
    changed = true;
}

void CoordinateGrid::Delete()
{
    if (selRow < 0)
        return;
    for (int i = selRow; i + 1 < pointCount; ++i)
        rows[std::size_t(i)] = rows[std::size_t(i + 1)];
    rows[std::size_t(pointCount - 1)] = GridRow{};
    --pointCount;
    resize(pointCount);
    selRow = -1;
    clearFields();
    changed = true;
}

bool CoordinateGrid::bulk(int column, const std::function<double(double)>& change)
{
    // In double from the cell's text: a single would lose the digits of large values. A result
    // the column cannot hold refuses the whole change before any cell is touched.
    std::vector<std::string> changedCells;
    for (const GridRow& r : rows) {
        const std::string& cell = r[std::size_t(column)];
        if (cell.empty()) {
            changedCells.emplace_back();
            continue;
        }
        // A changed cell takes what a typed cell takes.
        const double value = change(numbers::Val(cell));
        const std::string message = cellFault(column, value);
        if (!message.empty()) {
            CheckMessageBox(message);
            return false;
        }
        changedCells.push_back(cellText(value));
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i][std::size_t(column)] = changedCells[i];
    changed = true;
    return true;
}

void CoordinateGrid::ShiftHeights(double metres)
{
    if (bulk(2, [metres](double v) { return v + metres; }))
        lastBulk[1] = metres;
}

void CoordinateGrid::ScaleDistances(double percent)
{
    if (bulk(1, [percent](double v) { return v * percent / 100; }))
        lastBulk[0] = percent;
}

bool CoordinateGrid::Close()
{
    ShellState& shell = editor_.Shell();
    if (changed) {
        // A cell is empty only where its row holds no value and no box changed it: it stays Null.
        const auto stored = [](const std::string& cell, const jet::Value& value) { return cell.empty() ? jet::Value() : value; };
        std::vector<PointRow> points;
        for (int r = 0; r < pointCount; ++r) {
            const GridRow& row = rows[std::size_t(r)];
            points.push_back({stored(row[0], int(std::nearbyint(numbers::Val(row[0])))), stored(row[1], numbers::Val(row[1])),
                              stored(row[2], numbers::Val(row[2])), stored(row[3], numbers::Val(row[3]))});
        }
        const std::string tag = planned() ? "Fm13 Cmd1" : "Fm14 Cmd1";
        if (!editor_.ReplaceScratchRows(points, tag))
            return false;
        mdlMsgBox::Trapped(tag, msg::programTitle(), [&] {
            editor_.ReadById(editor_.Section().recordId, ReadFlag::ReuseScratch);
        });
        editor_.Section().pointsChanged = true;
    }
    shell.OpenViewFlags &= ~gridBit();
    return true;
}

} // namespace sections
