/*
 * Ties a panel's boxes to the section columns they show and to the quantities their values must
 * satisfy, and turns a panel's texts into an acceptance or a refusal. CheckPanel asks
 * PanelCheckMessage, which walks the kind's PanelChecks in table order and stops at the first
 * fault; an empty message means accepted, and any other goes to CheckMessageBox. The tables are
 * function-local statics, built on first use and handed out by reference. The structure codes are
 * converted both ways from one list of names.
 */
#include "valmora/sections/rules/sectionpanel.h"

#include "platform/msg/msg.h"
#include "shared/common/numbers.h"

namespace sections {

namespace {
constexpr auto T = FieldFormat::Text;
constexpr auto F = FieldFormat::Real;
} // namespace

const std::vector<PanelField>& PanelFields(SectionKind kind)
{
    // Index 19 has no entry, so from there on an entry's position is not its index: index 20
    // stands at position 19. Find a field by `index`, not by its place in the vector.
    static const std::vector<PanelField> present = {
        {0, "現況セグメント分類", T, true},  {1, "現況計算水位", F, true},     {2, "現況川幅", F, true},
        {3, "現況低水路幅", F, true},        {4, "現況河床高", F, true},       {5, "現況河床勾配", F, true},
        {6, "現況河積", F, true},            {7, "現況流下能力", F, true},     {8, "左岸堤防天端高", F, true},
        {9, "右岸堤防天端高", F, true},      {10, "左岸堤内地盤高", F, true},  {11, "右岸堤内地盤高", F, true},
        {12, "現況左岸高水敷高", F, true},   {13, "現況右岸高水敷高", F, true}, {14, "現況左岸高水敷幅", F, true},
        {15, "現況右岸高水敷幅", F, true},   {16, "測量年度", FieldFormat::Year, false},
        {17, "左岸杭座標(X)", FieldFormat::Whole, false}, {18, "右岸杭座標(X)", FieldFormat::Whole, false},
        {20, "計画高水位", F, true},         {21, "余裕高", F, true},          {22, "現況左岸天端幅", F, true},
        {23, "現況右岸天端幅", F, true},
    };
    // The numbering is this kind's own: 計画高水位 is index 1 here but 20 in the present table, so an
    // index means nothing without its kind. The gap here is index 18.
    static const std::vector<PanelField> planned = {
        {0, "計画セグメント分類", T, true},  {1, "計画高水位", F, true},        {2, "余裕高", F, true},
        {3, "計画堤防天端高", F, true},      {4, "計画幅", F, true},            {5, "計画低水路幅", F, true},
        {6, "計画河床高", F, true},          {7, "計画河床勾配", F, true},      {8, "計画川積", F, true},
        {9, "平均流速", F, true},            {10, "計画左岸堤内地比高", F, true}, {11, "計画右岸堤内地比高", F, true},
        {12, "計画左岸高水敷高", F, true},   {13, "計画右岸高水敷高", F, true}, {14, "計画左岸高水敷幅", F, true},
        {15, "計画右岸高水敷幅", F, true},   {16, "左岸杭座標(X)", FieldFormat::Whole, false},
        {17, "右岸杭座標(X)", FieldFormat::Whole, false}, {19, "計画左岸天端幅", F, true},
        {20, "計画右岸天端幅", F, true},
    };
    return kind == SectionKind::Planned ? planned : present;
}

// One more than the highest index in the kind's table (20 planned, 23 present), not the number of
// entries, so the unused index keeps its slot.
std::size_t PanelSize(SectionKind kind) { return kind == SectionKind::Planned ? 21 : 24; }

// Table order decides which fault is reported when several boxes are wrong. A check over both
// banks must list the left index first, because boxName tells the sides apart by position.
const std::vector<PanelCheck>& PanelChecks(SectionKind kind)
{
    // The last checks cover fields whose letters were once saved as 0. Widths, areas and the
    // span may be 0 (an empty box stands for 0) but never negative; a width and the span are
    // sizes their case file writes; each is checked as its quantity.
    const quantities::Quantity* const level = &quantities::Level;
    const quantities::Quantity* const width = &quantities::Offset;
    static const std::vector<PanelCheck> present = {
        {{1}, "現況計算水位", level},   {{2}, "現況川幅", width},         {{3}, "現況堤水路幅", width},
        {{4}, "現況河床高", level},     {{5}, "現況河床勾配", &quantities::BedSlope},    {{6}, "現況河積", &quantities::SectionArea},
        {{7}, "現況流下能力", &quantities::FlowCapacity}, {{8, 9}, "堤防天端高", level}, {{10, 11}, "堤内地盤高", level},
        {{12, 13}, "現況高水敷高", level}, {{14, 15}, "現況高水敷幅", width}, {{20}, "計画高水位", level},
        {{21}, "余裕高", &quantities::Freeboard}, {{22, 23}, "堤防天端幅", width},  {{-1}, "区間距離", &quantities::SectionInterval},
        {{17, 18}, "杭座標(X)", &quantities::PileCoordinate},
    };
    // Indexes 16 and 17 are the two pile coordinates here; in the present table 16 is the year,
    // which is not checked, and 17 the left pile.
    static const std::vector<PanelCheck> planned = {
        {{1}, "計画高水位", level},     {{2}, "余裕高", &quantities::Freeboard},     {{3}, "計画堤防天端高", level},
        {{4}, "計画川幅", width},       {{5}, "計画低水路幅", width},     {{6}, "計画河床高", level},
        {{7}, "計画河床勾配", &quantities::BedSlope}, {{8}, "計画河積", &quantities::SectionArea}, {{9}, "平均流速", &quantities::Velocity},
        {{10, 11}, "堤内地比高", level}, {{12, 13}, "計画高水敷高", level}, {{14, 15}, "計画高水敷幅", width},
        {{19, 20}, "計画堤防天端幅", width}, {{-1}, "区間距離", &quantities::SectionInterval},
        {{16, 17}, "杭座標(X)", &quantities::PileCoordinate},
    };
    return kind == SectionKind::Planned ? planned : present;
}

namespace {
// The box's name in a check: the side leads where the check covers both banks.
std::string boxName(const PanelCheck& check, int index)
{
    // With one index the field name is already complete. With two, the first is the left bank and
    // the other the right: for {8, 9}, index 9 gives 右岸堤防天端高.
    if (check.indexes.size() < 2)
        return check.field;
    return std::string(index == check.indexes.front() ? "左岸" : "右岸") + check.field;
}
} // namespace

// Searches the checks rather than the fields, so the name is the one a refusal shows. Present
// index 16 is in no check and gives an empty name.
std::string PanelBoxName(SectionKind kind, int index)
{
    for (const auto& check : PanelChecks(kind))
        for (int i : check.indexes)
            if (i == index)
                return boxName(check, index);
    return {};
}

std::string PanelCheckMessage(SectionKind kind, const Panel& panel, const Panel& shown, std::string* refused)
{
    // The lambda returns a reference, so its fallback must be a static. An index past the end of a
    // short attribute vector then reads as an empty text, which counts as 0.
    const auto textOf = [](const Panel& p, int index) -> const std::string& {
        static const std::string none;
        if (index < 0)
            return p.interval;
        return std::size_t(index) < p.attributes.size() ? p.attributes[std::size_t(index)] : none;
    };
    for (const auto& check : PanelChecks(kind))
        for (int index : check.indexes) {
            const std::string& text = textOf(panel, index);
            const double value = storedvalue::Typed(numbers::EmptyToZero(text));
            // A box left as shown keeps what is stored, so only its column's type is asked.
            const storedvalue::Fault fault = numbers::BoxEdited(text, textOf(shown, index))
                                                 ? quantities::Check(*check.quantity, value)
                                                 : storedvalue::Check(value, storedvalue::Column::Single);
            if (fault == storedvalue::Fault::None)
                continue;
            const std::string name = boxName(check, index);
            // Written only on a fault; when every box passes, the caller's string keeps what it
            // held, so the returned message is what tells success.
            if (refused)
                *refused = name;
            // Only a fault of range gets the permitted range added below the message; for other
            // faults the range would not explain the refusal.
            const bool outside = fault == storedvalue::Fault::Negative || fault == storedvalue::Fault::NotAboveZero ||
                                 fault == storedvalue::Fault::OutOfRange;
            return quantities::Message(storedvalue::Style::Valmora, name, fault, *check.quantity, value) +
                   (outside ? "\r\n\r\n入力できる範囲：" + quantities::RangeText(*check.quantity) : "");
        }
    return {};
}

// The user has already seen the message when this returns false, so the caller only has to stop.
bool CheckPanel(SectionKind kind, const Panel& panel, const Panel& shown)
{
    std::string refused;
    const std::string message = PanelCheckMessage(kind, panel, shown, &refused);
    if (message.empty())
        return true;
    CheckMessageBox(message, refused);
    return false;
}

void CheckMessageBox(const std::string& message, const std::string& refused)
{
    msg::refuse(message, refused, msg::OkOnly, std::string(10, ' '));
}

// A name's position fixes its code, so reordering the list changes what the codes mean, and the
// upper limit 4 in KouzouText has to match its length.
const std::array<const char*, 4>& KouzouNames()
{
    static const std::array<const char*, 4> names = {"芝", "土", "石", "ブロック"};
    return names;
}

// Matches the whole text exactly; 石 at position 2 gives 3. An empty or unknown text gives 0, which
// KouzouText turns back into an empty text.
std::int16_t GetKozo(const std::string& text)
{
    for (std::size_t i = 0; i < KouzouNames().size(); ++i)
        if (text == KouzouNames()[i])
            return std::int16_t(i + 1);
    return 0;
}

// The range is tested on the full 64-bit code before it becomes a position, so 0, 5 or a negative
// code gives an empty text and never reaches the array.
std::string KouzouText(std::int64_t code)
{
    return code >= 1 && code <= 4 ? KouzouNames()[std::size_t(code - 1)] : "";
}

} // namespace sections
