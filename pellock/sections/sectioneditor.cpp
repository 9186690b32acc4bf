/*
 * Drives the editing of one river's sections of one kind: it steps through the records, turns a
 * row into box texts, and checks edited texts before storing them. The record model supplies the
 * current row, and the river name used for writes and searches is refreshed from that row after
 * each move or reopening. Adding and changing follow one path: check the boxes, look for another
 * record at the same distance, write master and section rows in one transaction, then reopen the
 * list on the record. Point rows are never edited here, only removed together with their section.
 */
#include "sectioneditor.h"

#include "commandtrap.h"
#include "importer.h"
#include "modulemain.h"
#include "numbers.h"
#include "sectiontables.h"

namespace pellock::sections {

// Each entry pairs the name shown in a refusal with the database column, and the two can differ.
// The position in the list is also the position in SectionBoxes::values and Checked::values, so
// inserting or reordering an entry shifts what every box means to the code that fills them.
const std::vector<EditorBox>& SectionEditor::BoxesOf(SectionKind kind)
{
    static const std::vector<EditorBox> plan = {
        {"計画高水位", "計画高水位"},         {"余裕高", "余裕高"},
        {"計画堤防天端高", "計画堤防天端高"}, {"計画幅", "計画川幅"},
        {"計画低水路幅", "計画低水路幅"},     {"計画河床高", "計画河床高"},
        {"計画河床勾配", "計画河床勾配"},     {"計画川積", "計画河積"},
        {"計画左岸堤内地比高", "左岸堤内地比高"}, {"計画右岸堤内地比高", "右岸堤内地比高"},
        {"計画左岸天端幅", "左岸計画天端幅"}, {"計画右岸天端幅", "右岸計画天端幅"},
        {"計画左岸高水敷高", "左岸計画高水敷高"}, {"計画右岸高水敷高", "右岸計画高水敷高"},
        {"計画左岸高水敷幅", "左岸計画高水敷幅"}, {"計画右岸高水敷幅", "右岸計画高水敷幅"},
        {"左岸杭座標(X)", "左岸杭座標(X)"},   {"右岸杭座標(X)", "右岸杭座標(X)"},
        {"左岸杭座標(Y)", "左岸杭座標(Y)"},   {"右岸杭座標(Y)", "右岸杭座標(Y)"}};
    static const std::vector<EditorBox> present = {
        {"現況計算水位", "現況計算水位"},     {"計画高水位", "計画高水位"},
        {"余裕高", "余裕高"},                 {"現況川幅", "現況川幅"},
        {"現況低水路幅", "現況低水路幅"},     {"現況河床高", "現況河床高"},
        {"現況河床勾配", "現況河床勾配"},     {"現況河積", "現況河積"},
        {"現況流下能力", "現況流下能力"},     {"左岸堤防天端高", "左岸堤防天端高"},
        {"右岸堤防天端高", "右岸堤防天端高"}, {"現況左岸天端幅", "左岸堤防天端幅"},
        {"現況右岸天端幅", "右岸堤防天端幅"}, {"左岸堤内地盤高", "左岸堤内地盤高"},
        {"右岸堤内地盤高", "右岸堤内地盤高"}, {"現況左岸高水敷高", "左岸高水敷高"},
        {"現況右岸高水敷高", "右岸高水敷高"}, {"現況左岸高水敷幅", "左岸高水敷幅"},
        {"現況右岸高水敷幅", "右岸高水敷幅"}, {"左岸杭座標(X)", "左岸杭座標(X)"},
        {"右岸杭座標(X)", "右岸杭座標(X)"},   {"左岸杭座標(Y)", "左岸杭座標(Y)"},
        {"右岸杭座標(Y)", "右岸杭座標(Y)"}};
    return kind == SectionKind::Planned ? plan : present;
}

// A year that doesn't fit 16 bits becomes 0 instead of failing.
SectionEditor::SectionEditor(PellockState& state, SectionKind kind, std::string river, std::string mainRiver,
                             std::string year)
    : state_(state), kind_(kind), selectedRiver_(std::move(river)), mainRiver_(std::move(mainRiver)),
      year_(Integer16(numbers::Val(year)).value_or(0)), model_(state, Layout(kind).kindQuery)
{
}

// Shows the last record at or below the distance asked for, relying on the query's ascending
// order. With sections at 1, 2 and 3, asking for 2.5 shows 2 and asking for 0.5 shows 1.
void SectionEditor::Open(const std::string& distance)
{
    model_.Reopen(selectedRiver_, year_);
    const float limit = float(numbers::Val(distance));
    if (model_.HasCurrent()) {
        std::int32_t shown = model_.CurrentId(); // the first when every record lies above
        for (;;) {
            if (model_.Current()["距離標"].toSingle() <= limit)
                shown = model_.CurrentId();
            // Up() moves towards the end of the list, so the walk has to stop at the last position
            // before calling it.
            if (model_.Position() + 1 >= model_.Count())
                break;
            model_.Up();
        }
        model_.MoveToId(shown);
    }
    refreshRiverName();
}

// With an empty list the selected river's name stands in, so that a first record can still be
// added under it.
void SectionEditor::refreshRiverName()
{
    riverName_ = model_.HasCurrent() ? model_.Current()["支流名"].toString() : selectedRiver_;
}

SectionBoxes SectionEditor::Boxes() const
{
    if (!model_.HasCurrent())
        return {};
    const jet::Recordset& row = model_.Current();
    SectionBoxes b;
    b.distance = SingleText(row["距離標"]);
    b.interval = SingleText(row["区間距離"]);
    b.year = row["測量年度"].isNull() ? "" : row["測量年度"].toString();
    b.segment = row[Layout(kind_).segmentColumn].toString();
    for (const EditorBox& box : BoxesOf(kind_))
        b.values.push_back(SingleText(row[box.column]));
    // Only present sections have the two bank structure codes; for the plan kind these columns are
    // not read.
    if (kind_ == SectionKind::Present) {
        b.leftBank = int(row["現況左岸構造区分"].toLong());
        b.rightBank = int(row["現況右岸構造区分"].toLong());
    }
    return b;
}

void SectionEditor::Up()
{
    model_.Up();
    refreshRiverName();
}

void SectionEditor::Down()
{
    model_.Down();
    refreshRiverName();
}

// Turns the texts into numbers, stopping at the first refusal. In the returns, the comma operator
// drops the result of Refuse and hands back nullopt.
std::optional<SectionEditor::Checked> SectionEditor::checked(SectionBoxes& b) const
{
    const bool present = kind_ == SectionKind::Present;
    if (b.distance.empty() || (present && b.year.empty()))
        return ModuleMain::Refuse("入力項目が不足しています。"), std::nullopt;
    // Blanks are filled in the caller's own boxes, not in a copy, because writeSection later takes
    // the segment text from them.
    if (b.interval.empty())
        b.interval = "0";
    if (b.segment.empty())
        b.segment = " ";
    // After this there is exactly one value for each box: surplus ones are dropped, and missing
    // ones are added empty and then become "0". writeSection indexes the checked values on that
    // basis.
    b.values.resize(BoxesOf(kind_).size());
    for (std::string& value : b.values)
        if (value.empty())
            value = "0";

    Checked c{};
    auto distance = SingleValue(b.distance);
    if (!distance)
        return ModuleMain::Refuse("距離標が数値ではありません"), std::nullopt;
    auto interval = SingleValue(b.interval);
    // A present section with a negative interval is refused here with the not-a-number message; a
    // plan section gets the message of its own below.
    if (!interval || (present && *interval < 0))
        return ModuleMain::Refuse("区間距離が数値ではありません"), std::nullopt;
    if (*interval < 0)
        return ModuleMain::Refuse("区間距離が負の値です"), std::nullopt;
    c.distance = *distance;
    c.interval = *interval;
    // A plan section always takes the editor's year, and the year box is not read for it. Only a
    // present section replaces this with the typed year.
    c.year = year_;
    if (present) {
        if (!numbers::IsNumeric(b.year))
            return ModuleMain::Refuse("測量年度が数値ではありません"), std::nullopt;
        auto year = Integer16(numbers::Val(b.year));
        // 1899 is refused and 1900 passes; the upper end is what a 16-bit integer can hold.
        if (!year || *year < 1900)
            return ModuleMain::Refuse("測量年度が有効範囲外です"), std::nullopt;
        c.year = *year;
    }
    const auto& boxes = BoxesOf(kind_);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        auto value = SingleValue(b.values[i]);
        if (!value)
            return ModuleMain::Refuse(std::string(boxes[i].name) + "が数値ではありません"), std::nullopt;
        c.values.push_back(*value);
    }
    return c;
}

// `except` is the record being changed, which would otherwise count as its own duplicate when its
// distance stays the same.
bool SectionEditor::sameDistanceElsewhere(const Checked& c, std::optional<std::int32_t> except) const
{
    // Plan sections: one record a distance over every year; present ones a distance a year.
    const bool present = kind_ == SectionKind::Present;
    auto rows = state_.gdbMaster->openCursor(
        std::string("SELECT レコード情報, 距離標 FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = ?") +
            (present ? " AND 測量年度 = ?" : ""),
        present ? std::vector<jet::Value>{riverName_, sectionkind::ToFlag(kind_), int(c.year)}
                : std::vector<jet::Value>{riverName_, sectionkind::ToFlag(kind_)});
    // The distances are compared here as Single values, the type the checked distance already has,
    // and not in the SQL condition.
    while (rows.next())
        if ((!except || rows.value(0).toLong() != *except) && rows.value(1).toSingle() == c.distance)
            return true;
    return false;
}

void SectionEditor::writeSection(jet::Database& master, std::int32_t id, const SectionBoxes& b, const Checked& c,
                                 bool added)
{
    SectionValues values;
    const auto& boxes = BoxesOf(kind_);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        values[boxes[i].column] = c.values[i];
    values[Layout(kind_).segmentColumn] = b.segment;
    if (kind_ == SectionKind::Present) {
        values["現況左岸構造区分"] = b.leftBank;
        values["現況右岸構造区分"] = b.rightBank;
    }
    // A new section starts with a point count of 0. An update leaves that column out, so the
    // stored count stays in step with the point rows, which are not touched.
    if (added) {
        values["座標数"] = 0;
        InsertSection(master, kind_, id, values);
    } else {
        UpdateSection(master, kind_, id, values);
    }
}

// Reloads the list after a write and tries to show the given record. If the list doesn't hold it,
// for instance because a present section was saved under a different year, the last record is
// shown. Without an id the position stays where the reopening left it.
void SectionEditor::reopenShowing(std::optional<std::int32_t> id)
{
    model_.Reopen(selectedRiver_, year_);
    if (id && model_.HasCurrent()) {
        model_.MoveToId(*id);
        if (model_.CurrentId() != *id)
            while (model_.Position() + 1 < model_.Count())
                model_.Up();
    }
    refreshRiverName();
}

// The boxes come by value because the check fills in their blanks.
bool SectionEditor::New(SectionBoxes boxes)
{
    return trapped("CommandShinki_Click", [&] {
        auto c = checked(boxes);
        if (!c)
            return false;
        if (sameDistanceElsewhere(*c, std::nullopt))
            return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は追加できません。");
        std::int32_t id = 0;
        model_.InTransaction([&] {
            jet::Database& master = *state_.gdbMaster;
            // The new id is one above the highest of this kind, so 41 is followed by 42. It is
            // kept outside the transaction's lambda because the reopening needs it.
            id = MaxRecInfo(master, Layout(kind_).maxQuery) + 1;
            InsertMaster(master, kind_, id, {riverName_, mainRiver_, c->distance, c->interval, c->year});
            writeSection(master, id, boxes, *c, true);
        });
        reopenShowing(id);
        return true;
    });
}

bool SectionEditor::Modify(SectionBoxes boxes)
{
    return trapped("CommandSyusei_Click", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("修正するデータがありません。");
        auto c = checked(boxes);
        if (!c)
            return false;
        const std::int32_t id = model_.CurrentId();
        if (sameDistanceElsewhere(*c, id))
            return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は修正できません。");
        model_.InTransaction([&] {
            jet::Database& master = *state_.gdbMaster;
            // The main river's name is not among the columns set, so the stored one survives an
            // edit. The flag in the condition keeps the update to this kind's row in the shared
            // table.
            master.execute("UPDATE 河川マスターテーブル SET 支流名 = ?, 距離標 = ?, 区間距離 = ?, 測量年度 = ? "
                           "WHERE レコード情報 = ? AND 情報管理フラグ = ?",
                           {riverName_, c->distance, c->interval, int(c->year), id, sectionkind::ToFlag(kind_)});
            writeSection(master, id, boxes, *c, false);
        });
        reopenShowing(id);
        return true;
    });
}

bool SectionEditor::Delete()
{
    return trapped("CommandSakujo_Click", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("削除するデータがありません。");
        if (msg::box("このデータを削除しますか？", msg::YesNo | msg::Question, std::string("確認")) != msg::Yes)
            return false;
        const std::int32_t id = model_.CurrentId();
        // The neighbour has to be fetched while the record still exists; afterwards there would be
        // no position to find it from.
        const auto next = model_.NeighbourId();
        // Deletion uses only the id, so the distance in the reference can be 0.
        model_.InTransaction([&] { DeleteRecords(*state_.gdbMaster, kind_, {{id, 0.0f}}); });
        reopenShowing(next);
        return true;
    });
}

// Covers the river's sections of this kind in every year, not just the year on show, since the
// condition names no year.
bool SectionEditor::DeleteAll()
{
    return trapped("AllDel_Button_Click", [&] {
        std::vector<RecordRef> records;
        auto rows = state_.gdbMaster->openCursor("SELECT レコード情報 FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = ?",
                                                 {riverName_, sectionkind::ToFlag(kind_)});
        while (rows.next())
            records.push_back({std::int32_t(rows.value(0).toLong()), 0.0f});
        // The emptiness test comes before the question, so nobody is asked to confirm deleting
        // nothing.
        if (records.empty())
            return ModuleMain::Refuse("削除するデータがありません。");
        if (msg::box(riverName_ + "のデータを一括削除しますか？", msg::YesNo | msg::Question, std::string("確認")) != msg::Yes)
            return false;
        model_.InTransaction([&] { DeleteRecords(*state_.gdbMaster, kind_, records); });
        return true;
    });
}

// Gives the id of the record whose points are to be handled, or refuses with the kind's own
// message when the list is empty.
std::optional<std::int32_t> SectionEditor::PointsRecord() const
{
    if (!model_.HasCurrent()) {
        ModuleMain::Refuse(kind_ == SectionKind::Planned ? "計画断面データがありません。" : "現況断面データがありません。");
        return std::nullopt;
    }
    return model_.CurrentId();
}

} // namespace pellock::sections
