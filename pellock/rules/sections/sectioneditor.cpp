/*
 * Supplies what is particular to plan and present sections on top of the KindEditor base. checked
 * turns the box texts into a SectionEdit, filling defaults and refusing bad input; add writes that
 * edit as a new master row and section row, and store writes it over the record shown. The order
 * given by BoxesOf ties the box texts, the checks and the checked values together by index, so the
 * three must stay aligned. An empty optional in a SectionEdit means a Null to be kept, and it
 * travels on to sectionValues as a column left out.
 */
#include "pellock/rules/sections/sectioneditor.h"
#include "shared/common/quantities.h"

#include "pellock/rules/correction/boxchecks.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"
#include "pellock/rules/sections/sectiontables.h"

namespace pellock::sections {

// The first text of a pair is the database column, the second the name used in messages, and they
// can differ: column 計画幅 is reported as 計画川幅. The lists are static, so the returned reference
// stays valid. checked picks a box's permitted quantity from the column name, so a column added
// here must also fit the name tests there.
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

// A year text that does not convert, or does not fit 16 bits, becomes 0. The delete callbacks
// capture kind by value because they are kept after this constructor's parameters are gone.
SectionEditor::SectionEditor(PellockState& state, SectionKind kind, std::string river, std::string mainRiver,
                             std::string year)
    : KindEditor(state,
                 {.query = Layout(kind).kindQuery,
                  .flag = sectionkind::ToFlag(kind),
                  .newHandler = "CommandShinki_Click",
                  .modifyHandler = "CommandSyusei_Click",
                  .deleteHandler = "CommandSakujo_Click",
                  .remove = [kind](jet::Database& master, std::int32_t id) { DeleteRecords(master, kind, {{id, 0.0f}}); },
                  .removeAll =
                      [kind](jet::Database& master, const std::string&, const std::vector<std::int32_t>& ids) {
                          // The ids are gathered first so that a single DeleteRecords call handles
                          // the whole set.
                          std::vector<RecordRef> records;
                          for (std::int32_t id : ids)
                              records.push_back({id, 0.0f});
                          DeleteRecords(master, kind, records);
                      }},
                 std::move(river), std::move(mainRiver), Integer16(numbers::Convert(year).value_or(0)).value_or(0)),
      kind_(kind)
{
}

// Text that is no number counts as distance 0.
void SectionEditor::Open(const std::string& distance) { openAt(float(numbers::Convert(distance).value_or(0))); }

SectionBoxes SectionEditor::Boxes() const
{
    if (!model_.HasCurrent())
        return {};
    const jet::Recordset& row = model_.Current();
    SectionBoxes b;
    b.distance = SingleText(row["距離標"]);
    b.interval = SingleText(row["区間距離"]);
    // A Null year shows as an empty box.
    b.year = row["測量年度"].isNull() ? "" : row["測量年度"].toString();
    b.segment = row[Layout(kind_).segmentColumn].toString();
    // Pushed in BoxesOf order, so that values[i] belongs to box i; checked relies on this when it
    // compares typed with shown texts.
    for (const EditorBox& box : BoxesOf(kind_))
        b.values.push_back(SingleText(row[box.column]));
    // Only present sections have these columns read; for plan sections both banks stay 0.
    if (kind_ == SectionKind::Present) {
        b.leftBank = int(row["現況左岸構造区分"].toLong());
        b.rightBank = int(row["現況右岸構造区分"].toLong());
    }
    return b;
}

// Works in two passes: defaults are first written into the caller's boxes, then each text is
// converted and tested, and the first failure ends the check. The boxes can therefore come back
// with "0" filled in even after a refusal.
std::optional<SectionEdit> SectionEditor::checked(SectionBoxes& b, Command command) const
{
    const bool present = kind_ == SectionKind::Present;
    if (b.distance.empty() || (present && b.year.empty()))
        return ModuleMain::Refuse("入力項目が不足しています。"), std::nullopt;
    // 修正 leaves a field the record holds no value in as it is while its box stays empty:
    // only what the user types is stored. Every other empty box takes its default.
    const auto keepsNull = [&](const char* column, bool empty) {
        return empty && KeepsNull(model_, command == Command::Modify, column, "");
    };
    const auto& boxes = BoxesOf(kind_);
    // A list that is too short is extended with empty boxes, so the indexed loops below stay in
    // range and the added boxes are treated like ones left blank.
    b.values.resize(boxes.size());
    // A level or width box takes its quantity's range once edited: a stored odd value left
    // alone never blocks 修正 of another box. A new record's boxes are all typed.
    const SectionBoxes shown = command == Command::Modify ? Boxes() : SectionBoxes{};
    std::vector<bool> nulls(boxes.size());
    // Decided before any default is filled in: once a box holds "0" it can no longer be told from
    // one the user typed 0 into.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        nulls[i] = keepsNull(boxes[i].column, b.values[i].empty());
    const bool intervalNull = keepsNull("区間距離", b.interval.empty());
    const bool segmentNull = keepsNull(Layout(kind_).segmentColumn, b.segment.empty());
    if (b.interval.empty() && !intervalNull)
        b.interval = "0";
    // The segment's default is a single space, not the "0" of the numeric boxes.
    if (b.segment.empty() && !segmentNull)
        b.segment = " ";
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (b.values[i].empty() && !nulls[i])
            b.values[i] = "0";

    SectionEdit c{};
    auto distance = NumberOrRefuse(b.distance, "距離標が数値ではありません", quantities::Distance);
    if (!distance)
        return std::nullopt;
    c.distance = float(*distance);
    if (!intervalNull) {
        const auto interval = NumberOrRefuse(b.interval, "区間距離が数値ではありません", quantities::SectionInterval, false);
        if (!interval)
            return std::nullopt;
        // A negative interval is refused even when the box was not edited, ahead of the range
        // check that applies to edited boxes only. The two kinds word the refusal differently.
        if (quantities::Check(quantities::SectionInterval, *interval) == storedvalue::Fault::Negative)
            return ModuleMain::Refuse(present ? "区間距離が数値ではありません" : "区間距離が負の値です", "区間距離"),
                   std::nullopt;
        if (numbers::BoxEdited(b.interval, shown.interval))
            if (const std::string refusal = OutsideRefusal("区間距離", quantities::SectionInterval, *interval); !refusal.empty())
                return ModuleMain::Refuse(refusal, "区間距離"), std::nullopt;
        c.interval = float(*interval);
    }
    // Plan sections have no year box and take the year the editor was opened with; for present
    // sections the typed year replaces it below.
    c.year = std::int16_t(*year_);
    if (present) {
        const auto typed = numbers::Convert(b.year);
        if (!typed)
            return ModuleMain::Refuse("測量年度が数値ではありません", "測量年度"), std::nullopt;
        // A fraction is no year, not one rounded to the next.
        const storedvalue::Fault fault = quantities::Check(quantities::Year, *typed, storedvalue::Column::Integer);
        if (fault == storedvalue::Fault::NotWhole)
            return ModuleMain::Refuse(storedvalue::Message(storedvalue::Style::Pellock, "測量年度", fault), "測量年度"),
                   std::nullopt;
        if (fault != storedvalue::Fault::None)
            return ModuleMain::Refuse("測量年度が有効範囲外です", "測量年度"), std::nullopt;
        // Converted only after the check has reported no fault, since casting a double outside the
        // 16-bit range is undefined behaviour.
        c.year = std::int16_t(*typed);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (nulls[i]) {
            // An empty entry is pushed rather than skipped; otherwise every later value would
            // slide onto the wrong column in sectionValues.
            c.values.emplace_back();
            continue;
        }
        // Widths (…幅) are sizes, areas (…積), the capacity, the piles and the bed slope as their
        // section-file fields write them, a freeboard as one; the rest, levels and heights (…高, …水位),
        // are levels.
        const std::string_view column = boxes[i].column;
        // The first match wins, and the tests go mostly by the end of the name. 計画左岸高水敷幅 contains
        // 高 but ends in 幅, so it is an Offset; 計画河床勾配 is a BedSlope, while 計画河床高 falls through to
        // Level. 余裕高 needs its own test because it would otherwise land there too.
        const quantities::Quantity& quantity = column.ends_with("幅")                        ? quantities::Offset
                                               : column.ends_with("積")                      ? quantities::SectionArea
                                               : column == "現況流下能力"                    ? quantities::FlowCapacity
                                               : column.find("杭座標") != std::string_view::npos ? quantities::PileCoordinate
                                               : column.ends_with("河床勾配")                ? quantities::BedSlope
                                               : column == "余裕高"                          ? quantities::Freeboard
                                                                                             : quantities::Level;
        const std::string notNumber = std::string(boxes[i].name) + "が数値ではありません";
        // For a new record shown.values is empty, so the index test marks each box as edited and
        // also keeps shown.values[i] from being read past its end.
        const bool edited = i >= shown.values.size() || numbers::BoxEdited(b.values[i], shown.values[i]);
        auto value = NumberOrRefuse(b.values[i], notNumber, quantity, edited);
        if (!value)
            return std::nullopt;
        c.values.push_back(float(*value));
    }
    // Fetched after the boxes, so that a fault in the input is reported first. Without a division
    // there is no edit to store.
    const std::optional<int> division = riverCode();
    if (!division)
        return std::nullopt;
    c.division = *division;
    if (!segmentNull)
        c.segment = b.segment;
    if (present) {
        // A bank choice of 0 plays the part of an empty box: over a Null it leaves the Null,
        // otherwise 0 is stored. Plan sections set neither bank, so sectionValues omits both
        // columns.
        if (!keepsNull("現況左岸構造区分", b.leftBank == 0))
            c.leftBank = b.leftBank;
        if (!keepsNull("現況右岸構造区分", b.rightBank == 0))
            c.rightBank = b.rightBank;
    }
    return c;
}

bool SectionEditor::taken(const SectionEdit& edit, std::optional<std::int32_t> except) const
{
    return distanceTaken(edit.distance, except,
                         kind_ == SectionKind::Present ? std::optional<int>(edit.year) : std::nullopt);
}

SectionValues SectionEditor::sectionValues(const SectionEdit& edit) const
{
    // A column left out keeps its Null on an update.
    SectionValues values;
    const auto& boxes = BoxesOf(kind_);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (edit.values[i])
            values[boxes[i].column] = *edit.values[i];
    if (edit.segment)
        values[Layout(kind_).segmentColumn] = *edit.segment;
    // Always included, because it comes from the river and not from a box that could have been
    // left empty.
    values["本支流区分"] = edit.division;
    if (edit.leftBank)
        values["現況左岸構造区分"] = *edit.leftBank;
    if (edit.rightBank)
        values["現況右岸構造区分"] = *edit.rightBank;
    return values;
}

void SectionEditor::add(jet::Database& master, std::int32_t id, const SectionEdit& edit)
{
    // Both rows get the same id, which is what links the section's values to its river, distance
    // and year.
    InsertMaster(master, kind_, id, {riverName_, mainRiver_, edit.distance, edit.interval.value_or(0), edit.year});
    SectionValues values = sectionValues(edit);
    // A new section starts without points. The count is set here and not in sectionValues, because
    // store uses that too and would reset the count of a section that already has points.
    values["座標数"] = 0;
    InsertSection(master, kind_, id, values);
}

void SectionEditor::store(jet::Database& master, std::int32_t id, SectionEdit& edit)
{
    // Only what differs from the record shown: a box left alone keeps what is stored.
    const jet::Recordset& shown = model_.Current();
    // An interval left out becomes a Null value, which equals the Null it was kept for and so
    // makes no difference to write.
    ChangedFromShown(shown, {{"支流名", riverName_},
                             {"距離標", edit.distance},
                             {"区間距離", edit.interval ? jet::Value(*edit.interval) : jet::Value()},
                             {"測量年度", int(edit.year)}})
        .Update(master, "河川マスターテーブル", "レコード情報 = ? AND 情報管理フラグ = ?", {id, sectionkind::ToFlag(kind_)});
    RowValues row;
    // Columns that sectionValues left out never reach the row, so the update does not touch them.
    for (const auto& [column, value] : sectionValues(edit))
        row.push_back({column, value});
    UpdateKindRow(master, Layout(kind_).sectionTable, id, row, &shown);
}

std::optional<std::int32_t> SectionEditor::PointsRecord() const
{
    if (!model_.HasCurrent()) {
        ModuleMain::Refuse(kind_ == SectionKind::Planned ? "計画断面データがありません。" : "現況断面データがありません。");
        return std::nullopt;
    }
    // This id is what a PointEditor takes as its recordId.
    return model_.CurrentId();
}

} // namespace pellock::sections
