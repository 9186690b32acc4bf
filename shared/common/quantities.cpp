/*
 * Decides whether a number may be stored for a river quantity, by its range and by whether the
 * text written to its engine fields still reads back as that number. The constants tie a quantity
 * to its declared limits, the layout of its own field and the later work-file fields it reaches.
 * Check brings these together and yields one fault or None; Accepts, Message and FirstFault build
 * on it. ReadsBack serves both sides, choosing decimals when a text is written and judging the
 * text in Check, so a change to its tolerance moves both. Some constants are built from earlier
 * ones, so their order of definition matters.
 */
#include "shared/common/quantities.h"

#include "engines/common/structurefit.h"

#include "shared/common/basString2.h"
#include "shared/common/numbers.h"

#include <algorithm>
#include <cmath>

namespace quantities {

// Two ways to pass: the text gives the same single, or it lies within half a unit of the single's
// sixth significant digit. For 1234.567 that unit is 0.01, so "1234.57", off by 0.003, passes; for
// 0.0345 it is 0.0000001, so "0.035", off by 0.0005, fails.
bool ReadsBack(std::string_view text, double stored)
{
    // The value is narrowed first, so that a double and the single a column makes of it are judged
    // alike.
    const float single = float(stored);
    const double read = numbers::Val(text);
    if (float(read) == single)
        return true;
    // Zero has no sixth digit, as its logarithm is minus infinity, so a stored 0 passes only
    // through the equality above.
    if (single == 0 || !std::isfinite(single))
        return false;
    // Half a unit of the sixth significant digit, either way of a tie.
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(double(single)))) - 5);
    // The tiny factor keeps an exact tie from failing through the binary rounding of the
    // difference.
    return std::fabs(read - double(single)) <= unit / 2 * (1 + 1e-9);
}

namespace layout {

// Three fixed decimals whatever the size: 0.0345 becomes 0.035 here, which Check then reports as
// NotAsTyped for fields of this layout.
std::string Fixed3Text(double v) { return numbers::Format(v, "#####0.000"); }
std::string WholeText(double v) { return numbers::Format(v, "#########0"); }
// Narrowing before formatting gives the text of the single, not the longer digits of the double.
std::string SingleText(double v) { return numbers::SingleText(float(v)); }

namespace {

// Three decimals wherever they read back as the stored single; else the fewest up to `most`
// that do, a blank kept before them where the ten columns allow; else as many as `most` and
// the columns give.
std::string Carried(double v, std::size_t most)
{
    // Judged against the value itself, not the previous text, so rounding does not build up from
    // one try to the next.
    const auto readsBack = [v](const std::string& t) { return ReadsBack(t, v); };
    std::string text = Fixed3Text(v);
    // Starts at four decimals, since three were just tried. 0.0345 fails as "0.035", then "0.0345"
    // reads back and ends the loop; 1/2500 goes from "0.000" to "0.0004".
    for (std::string decimals = "0000"; !readsBack(text) && decimals.size() <= most; decimals += '0') {
        const std::string longer = numbers::Format(v, "0." + decimals);
        // The width can end the search before `most` does: from 0 up to 1, eight decimals fill the
        // ten columns and a ninth is dropped.
        if (longer.size() > 10)
            break;
        // Kept even when it does not read back yet, so a value that never does leaves with the
        // most decimals tried, and Check has to refuse it.
        text = longer;
    }
    // Padding comes last, so the length test above counts only the number's own characters.
    return basString2::AlignRight(text, 10);
}

} // namespace

// The limit of 10 is never reached in ten columns, as the point and a digit before it take two;
// the width alone ends the search.
std::string TypedText(double v) { return Carried(v, 10); }
std::string Typed5Text(double v) { return Carried(v, 5); }

} // namespace layout

namespace {

// A field's text that an engine reads as 0: only zeros, a point, a sign and blanks.
bool ReadsAsZero(std::string_view text) { return text.find_first_not_of(" -+.0") == std::string_view::npos; }

using storedvalue::Range;

// Shared by Roughness and ZoneRoughness, which differ in their range but go to the same field.
constexpr EngineField kSectionRoughness = layout::Typed5.in("data712.dat, data713.dat 粗度係数");

using namespace eng::fields;

// The later fields each quantity reaches, named once for its range and its check.
constexpr Reaches kRoughnessFields{&PavlekRoughness};
// Slots of the array left unnamed stay null, and both range() and Check skip them.
constexpr Reaches kCoefficientFields{&PavlekCoefficient};
constexpr Reaches kDischargeFields{&NetworkDischarge, &TableDischarge, &ResultDischarge, &StripResult};
constexpr Reaches kDistanceFields{&NetworkDistance};
// The tightest of these fields sets the ends of the range, so adding one here can narrow what a
// box accepts. Ten of the array's twelve slots are taken.
constexpr Reaches kLevelFields{&NetworkLevel, &TableLevel,  &PavlekHeaderLevel, &PavlekLevel, &OudanLevel,
                               &OudanPoint,   &ProfileLevel, &ResultLevel,       &StripResult, &ListValue};
constexpr Reaches kOffsetFields{&NetworkWidth, &TableWidth,   &PavlekHeaderLevel, &OudanLevel,
                                &ProfileLevel, &ResultLevel, &ListValue};
constexpr Reaches kAngleFields{&NetworkAngle, &TableAngle};
constexpr Reaches kAreaFields{&ListArea};
constexpr Reaches kPileFields{&PavlekPile, &ListPile};
constexpr Reaches kCrossFields{&OudanPoint};
constexpr Reaches kIntervalFields{&PavlekInterval};
constexpr Reaches kFreeboardFields{&PavlekHeaderLevel, &OudanLevel, &ProfileLevel, &ResultLevel, &ListValue};

} // namespace

// Zero itself may be written as zero; for any other value such a text fails. The length counts the
// text's characters with any padding.
bool FieldHolds(double value, std::string_view text, int width)
{
    return std::isfinite(value) && int(text.size()) <= width && (value == 0 || !ReadsAsZero(text));
}

// Shows the narrowed range() and not the declared one, so the words match what Check enforces.
std::string RangeText(const Quantity& quantity)
{
    const Range range = quantity.range();
    // Taken as UTF-8 bytes: Greek letters begin with 0xCE or 0xCF and go on with 0x80 to 0xBF, so
    // "α" passes. Japanese characters begin with higher bytes, so those names get brackets.
    const std::string name = quantity.name;
    // A symbol of Latin or Greek letters is written as it is, a word in brackets.
    const bool symbol = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (byte >= 0x80 && byte <= 0xBF) || byte == 0xCE ||
               byte == 0xCF;
    });
    // An excluded end is shown with "<" and an included one with "≦", following aboveLow and
    // belowHigh.
    return numbers::Text(range.low) + (range.aboveLow ? " < " : " ≦ ") + (symbol ? name : "(" + name + ")") +
           (range.belowHigh ? " < " : " ≦ ") + numbers::Text(range.high) +
           (quantity.unit ? std::string(" (") + quantity.unit + ")" : "");
}

// The header's extern declarations give these constants external linkage; a const at namespace
// scope would otherwise be private to its file.
const Quantity Roughness{.name = "粗度係数", .declared = Range::Between(0, 0.2),
                         .field = kSectionRoughness, .reaches = kRoughnessFields};
// Both ends are left out here, unlike Roughness, so a box for a whole zone refuses 0 as well as
// 0.2.
const Quantity ZoneRoughness{.name = "粗度係数", .declared = Range::Inside(0, 0.2),
                             .field = kSectionRoughness, .reaches = kRoughnessFields};
// Leaves out 0 but takes 0.2, a third variant beside the two roughness ranges above.
const Quantity TreeTopRoughness{.name = "粗度係数",
                                .declared = {.low = 0, .high = 0.2, .aboveLow = true},
                                .field = layout::Typed5.in("Data722.dat 項目1"), .reaches = kCoefficientFields};
const Quantity MixingCoefficient{.name = "混合係数", .declared = Range::Between(0, 999999),
                                 .field = layout::Typed5.in("Data722.dat 項目2-8"), .reaches = kCoefficientFields};
const Quantity ReductionRate{.name = "割引率", .declared = Range::Between(-100, 0),
                             .field = layout::Typed5.in("Data722.dat 項目9-10"), .reaches = kCoefficientFields};
const Quantity Porosity{.name = "空隙率", .declared = {.low = 0, .high = 0.9, .aboveLow = true},
                        .field = layout::Typed.in("Kasyojou01.Dat λ, Dataku.Dat")};
const Quantity ExchangeLayer{.name = "交換層厚", .declared = {.low = 0, .high = 999999, .aboveLow = true}, .unit = "m",
                             .field = layout::Typed.in("Kasyojou01.Dat a, Datala.Dat")};
const Quantity GrainSize{.name = "粒径", .declared = Range::Between(0, 10000), .unit = "mm",
                         .field = layout::Typed.in("Data714.dat 粒径")};
// Takes its limits from GrainSize, which must stay defined above it: constants of one file that
// need initialising at run time are set up in the order they are written.
const Quantity GrainClass{.name = "粒径範囲", .declared = GrainSize.declared, .unit = "mm",
                          .field = layout::Single.in("Kasyojou01.Dat 粒径範囲")};
const Quantity Density{.name = "密度", .declared = Range::Between(0, 100000),
                       .field = layout::Fixed3.in("Data714.dat 密度")};
// The one quantity with a lowEnd, since its lower limit comes from what can be computed. 0.05 is
// OutOfRange, while 0 or less is NotAboveZero.
const Quantity Discharge{.name = "流量", .declared = Range::Between(0.1, 999999),
                         .field = layout::Fixed3.in("Data721.dat 流量"), .reaches = kDischargeFields,
                         .lowEnd = "不等流計算は 0.1 m3/s 未満の流量を計算できません"};
// Has no later fields, so the declared range stands unnarrowed and only its own text is tested.
const Quantity HydrographDischarge{.name = "流量", .declared = Range::Between(0, 999999),
                                   .field = layout::Typed.in("Datahy.Dat 流量")};
const Quantity Interval{.name = "インターバル", .declared = {.low = 0, .high = 999999, .aboveLow = true},
                        .field = layout::Fixed3.in("Data718.dat インターバル")};
// The Long column makes Check refuse fractions: 1.5 is NotWhole, even if the caller names another
// column type.
const Quantity HydrographInterval{.name = "インターバル", .declared = Range::Between(1, 999999),
                                  .field = layout::Whole.in("Datahy.Dat インターバル"),
                                  .column = storedvalue::Column::Long};
const Quantity Distance{.name = "距離標", .declared = Range::Between(-1000, 1000), .unit = "km",
                        .field = layout::Col3.in("data713.dat, data716.dat 距離標"),
                        .reaches = kDistanceFields};
const Quantity Level{.name = "高さ", .declared = Range::Between(-1000, 10000), .unit = "m",
                     .field = layout::Col3.in("data713.dat 高さ"), .reaches = kLevelFields};
// Starts from the already narrowed range of Level but lists no later fields, so it has the same
// ends without their coarser decimals. Level must be defined first.
const Quantity ObservedLevel{.name = "高さ", .declared = Level.range(), .unit = "m",
                             .field = layout::Fixed3.in("Data718.dat ピーク水位, 水位")};
const Quantity Size{.name = "寸法", .declared = {.low = 0, .high = 100000, .aboveLow = true}, .unit = "m",
                    .field = layout::Typed.in("Data715.dat 植生")};
const Quantity TreeHeight{.name = "植生高さ", .declared = {.low = 0, .high = 100, .aboveLow = true}, .unit = "m",
                          .field = layout::Typed.in("Data715.dat 植生高さ")};
const Quantity PatchPosition{.name = "繁茂範囲", .declared = Range::Between(0, 100000), .unit = "m",
                             .field = layout::Typed.in("Data715.dat 横断位置")};
const Quantity Offset{.name = "距離", .declared = Range::Between(0, 100000), .unit = "m",
                      .field = layout::Fixed3.in("Data715.dat 枝下高さ, Data716.dat, "
                                                 "Data721.dat 水路幅"),
                      .reaches = kOffsetFields};
const Quantity SectionInterval{.name = "区間距離", .declared = Range::Between(0, 100000), .unit = "m",
                               .field = layout::Col3.in("data713.dat 区間距離"), .reaches = kIntervalFields};
const Quantity SamplePosition{.name = "採取位置", .declared = Range::Between(0, 100000), .unit = "m",
                              .field = layout::Fixed3.in("Data714.dat 採取位置")};
const Quantity StructureWidth{.name = "幅", .declared = {.low = 0, .high = 100000, .aboveLow = true}, .unit = "m",
                              .field = layout::Typed.in("Data716.dat 堰幅, 落差工 幅")};
// The upper end is the engine's own constant, so box and engine move together when it changes.
const Quantity StructureHeight{.name = "高さ", .declared = Range::Between(0, eng::kStructureRise), .unit = "m",
                               .field = layout::Fixed3.in("Data716.dat 段差, 桁の厚さ")};
const Quantity JunctionAngle{.name = "合流角度", .declared = Range::Between(0, 90),
                             .field = layout::Fixed3.in("Data721.dat 合流角度"), .reaches = kAngleFields};
const Quantity StructureCoefficient{.name = "係数", .declared = Range::Between(0, 999999),
                                    .field = layout::Typed.in("Data716.dat 抗力係数, 勾配")};
const Quantity SectionArea{.name = "河積", .declared = Range::Between(0, 999999), .unit = "m2",
                           .field = layout::Fixed3.in("data713.dat 河積"), .reaches = kAreaFields};
const Quantity FlowCapacity{.name = "流下能力", .declared = Range::Between(0, 999999),
                            .field = layout::Fixed3.in("data713.dat 現況流下能力")};
const Quantity Velocity{.name = "平均流速", .declared = Range::Between(0, 100), .unit = "m/s",
                        .field = layout::Fixed3.in("data713.dat 平均流速")};
const Quantity BedSlope{.name = "河床勾配", .declared = Range::Between(-1, 1), .field = layout::Typed.in("data712.dat, data713.dat 河床勾配")};
// At the lower end "-1000000.0" fills the ten columns, leaving room for one decimal.
const Quantity PileCoordinate{.name = "杭座標", .declared = Range::Between(-1000000, 1000000),
                              .unit = "m", .field = layout::Col3.in("data713.dat 杭座標"), .reaches = kPileFields};
const Quantity CrossPosition{.name = "距離", .declared = Range::Between(-100000, 100000), .unit = "m",
                             .field = layout::Col3.in("data713.dat 距離"), .reaches = kCrossFields};
const Quantity BendRadius{.name = "曲率半径", .declared = Range::Between(0, 999999), .unit = "m",
                          .field = layout::Fixed3.in("Data7312.dat 曲率半径")};
// A rise or a bank's lowering spans the levels a section's box takes (-1000 … 10000 m), not what
// the later work files' narrower fields keep of a level.
const Quantity SandbarRise{.name = "砂州", .declared = Range::Between(0, 10000), .unit = "m",
                           .field = layout::Fixed3.in("Data7311.dat 砂州")};
// 11000 is the span from -1000 to 10000. It names no engine field, so Check tests only the column
// and the range.
const Quantity BankLowering{.name = "α",
                            .declared = Range::Between(-11000, 11000),
                            .unit = "m"};
// Uses the narrowed upper end of Discharge, so the axis goes as far as a storable discharge, but
// starts at 0 where a discharge starts at 0.1.
const Quantity AxisDischarge{.name = "流量", .declared = Range::Between(0, Discharge.range().high), .unit = "m3/s",
                             .field = layout::Fixed3.in("prnarea.dat 流量")};
// 2^24: every whole number up to it is a single of its own.
const Quantity TimeStep{.name = "dt", .declared = Range::Between(60, 16777216),
                        .field = layout::Whole.in("Kasyojou02.Dat DTFIX"), .column = storedvalue::Column::Long};
// 32767 is the largest value of a signed 16-bit column.
const Quantity RunYears{.name = "計算年", .declared = Range::Between(1, 32767),
                        .field = layout::Whole.in("Kasyojou02.Dat NYEAR"), .column = storedvalue::Column::Integer};
// Copies the range of RunYears, so the two limits stay equal; it goes to no engine field, so no
// text is tested.
const Quantity OutputStep{.name = "結果出力ステップ", .declared = RunYears.declared,
                          .column = storedvalue::Column::Integer};
const Quantity Year{.name = "年度", .declared = Range::Between(1900, 32767),
                    .column = storedvalue::Column::Integer};
const Quantity Count{.name = "本数", .declared = Range::Between(0, 32767),
                     .field = layout::Whole.in("Data716.dat ピア本数, 計画堤防断面 段数"),
                     .column = storedvalue::Column::Integer};
const Quantity Freeboard{.name = "余裕高", .declared = Range::Between(0, 100000), .unit = "m",
                         .field = layout::Fixed3.in("data712.dat, data713.dat 余裕高, 計画堤防断面 余裕高"),
                         .reaches = kFreeboardFields};
const Quantity BermSlope{.name = "法勾配", .declared = Range::Between(0, 999999),
                         .field = layout::Fixed3.in("計画堤防断面 法勾配")};
// The range is given by position, as low, high and aboveLow, so it depends on the order of those
// members. Only the excluded 0 sets it apart from BermSlope.
const Quantity LeaningBermSlope{.name = BermSlope.name, .declared = {0, BermSlope.declared.high, true},
                                .field = BermSlope.field};
// Case 0 gives NotAboveZero and case 31 OutOfRange, as the range starts above 0.
const Quantity CaseNumber{.name = "ケース番号", .declared = Range::Between(1, 30),
                          .column = storedvalue::Column::Integer};
const Quantity PointCode{.name = "座標コード", .declared = Range::Between(0, 4), .column = storedvalue::Column::Integer};
const Quantity StructureKind{.name = "構造物の種類", .declared = Range::Between(0, 5),
                             .column = storedvalue::Column::Integer};
// Keeps the default Single column, so fractions are taken, and has no field whose text could
// refuse them.
const Quantity StructureItem{.name = "項目", .declared = Range::Between(-1000000, 1000000)};

// A new quantity must be added by hand; nothing else ties the list to the definitions. It is built
// once, at the first call, and holds addresses of constants that last as long as the program.
const std::vector<const Quantity*>& All()
{
    static const std::vector<const Quantity*> all = {
        &Roughness, &ZoneRoughness, &TreeTopRoughness, &MixingCoefficient, &ReductionRate, &Porosity, &ExchangeLayer,
        &GrainSize, &GrainClass, &Density, &Discharge, &HydrographDischarge, &Interval, &HydrographInterval, &Distance, &Level, &ObservedLevel, &Size, &TreeHeight, &PatchPosition, &Offset, &SectionInterval, &SamplePosition, &StructureWidth, &StructureHeight, &JunctionAngle, &StructureCoefficient, &SectionArea, &FlowCapacity, &Velocity,
        &BedSlope, &PileCoordinate, &CrossPosition, &BendRadius, &SandbarRise, &BankLowering, &AxisDischarge, &TimeStep,
        &RunYears, &OutputStep, &Year, &Count, &Freeboard, &BermSlope, &LeaningBermSlope, &CaseNumber, &PointCode, &StructureKind, &StructureItem};
    return all;
}

namespace {

// Where the value lies against the range, as it is: below a range from 0 Negative, 0 or below
// where the range takes nothing up to 0 NotAboveZero, else outside OutOfRange.
storedvalue::Fault Against(const storedvalue::Range& range, double value)
{
    // Written as a negated "greater than", so a value equal to an excluded low end counts as below
    // it.
    const bool belowLow = range.aboveLow ? !(value > range.low) : value < range.low;
    if (belowLow) {
        // Applies to ranges that start above 0 or leave 0 out. With a low end of 0.1, -3 is
        // NotAboveZero, but 0.05 falls through to OutOfRange.
        if (value <= 0 && (range.low > 0 || (range.low == 0 && range.aboveLow)))
            return storedvalue::Fault::NotAboveZero;
        // Negative is kept for ranges that start at 0 itself; -101 against a low end of -100 is
        // OutOfRange.
        return range.low == 0.0 && value < 0.0 ? storedvalue::Fault::Negative : storedvalue::Fault::OutOfRange;
    }
    if (range.belowHigh ? !(value < range.high) : value > range.high)
        return storedvalue::Fault::OutOfRange;
    return storedvalue::Fault::None;
}

// Within the range, a single compared as stored, so that 0.2 read back from its column is 0.2 again.
bool Within(const storedvalue::Range& range, double value, storedvalue::Column column)
{
    if (column != storedvalue::Column::Single)
        return Against(range, value) == storedvalue::Fault::None;
    // The limits are narrowed like the value. The single nearest 0.2 is about 0.200000003 as a
    // double, above 0.2, yet equals the limit once both are singles.
    const float v = float(value), low = float(range.low), high = float(range.high);
    return (range.aboveLow ? v > low : v >= low) && (range.belowHigh ? v < high : v <= high);
}

// Works by exclusion: a new column type counts as whole numbers unless it is named here.
bool WholeNumbers(storedvalue::Column column)
{
    return column != storedvalue::Column::Single && column != storedvalue::Column::Double;
}

// Whether the field writes the value (within the range) as itself, a number the range takes,
// without its text: a field of three decimals or more (all but the whole numbers' and a
// single's own text) holds a value below 1000 of at most three decimals in its ten columns,
// so one a thousandth inside the ends and 0 or a thousandth from it needs no text. Whole
// numbers in their columns are written as they are.
bool WrittenAsItIs(const Quantity& quantity, const storedvalue::Range& range, double value)
{
    const EngineField& field = quantity.field;
    // A quantity without a field has width 0 and stops here too. The single's own text is
    // recognised by its function, so its layout must keep a function of its own.
    if (field.width < 10 || field.text == layout::Single.text)
        return false;
    // Nine digits and a minus sign just fill ten columns.
    if (field.decimals == 0)
        return value == std::trunc(value) && std::fabs(value) < 1e9;
    // Compared as singles, because a stored 0.035 widened to a double is no longer exactly 35
    // thousandths.
    const double thousandths = std::round(value * 1000) / 1000;
    const bool threeDecimals = float(thousandths) == float(value);
    // The margins keep a value near an end out of this shortcut: 0.2 against an upper end of 0.2
    // takes the full path through its text.
    return threeDecimals && std::fabs(value) < 1000 && (value == 0 || std::fabs(value) >= 0.001) &&
           value - range.low >= 0.001 && range.high - value >= 0.001;
}

} // namespace

// The tests run from cheap to costly: column, range, whole number, each later field, then the
// quantity's own field. The order also decides which fault is reported when several apply.
storedvalue::Fault Check(const Quantity& quantity, double value, storedvalue::Column column)
{
    const storedvalue::Range range = quantity.range();
    // The column's own fault comes first, and the range is asked only when there is none.
    storedvalue::Fault fault = storedvalue::Check(value, column);
    if (fault == storedvalue::Fault::None)
        fault = Against(range, value);
    // Its column would round it: 2.5 piers are stored as 2.
    if (fault != storedvalue::Fault::NotNumber && fault != storedvalue::Fault::BeyondColumn &&
        WholeNumbers(quantity.column) && value != std::trunc(value))
        return storedvalue::Fault::NotWhole;
    // Only OutOfRange can be forgiven, when the value is inside the range once compared as its
    // column stores it; Negative and NotAboveZero always stand.
    if (fault != storedvalue::Fault::None && (fault != storedvalue::Fault::OutOfRange || !Within(range, value, column)))
        return fault;
    const EngineField& field = quantity.field;
    // The texts below are made from what the column will hold, not from the digits typed.
    const double stored = column == storedvalue::Column::Single ? double(float(value)) : value;
    for (const eng::WorkField* later : quantity.reaches) {
        if (!later)
            continue;
        const eng::Formatted text = eng::write(*later, stored);
        // Tested before the text is read, since a text that overflowed its field says nothing
        // about the value.
        if (text.overflowed())
            return storedvalue::Fault::OutOfRange;
        if (stored != 0 && ReadsAsZero(text.text()))
            return storedvalue::Fault::WrittenAsZero;
        if (!ReadsBack(text.text(), stored))
            return storedvalue::Fault::NotAsTyped;
    }
    // Comes after the later fields on purpose: a quantity without a field of its own, or one whose
    // text is known to be exact, must still pass those.
    if (!field.text || WrittenAsItIs(quantity, range, stored))
        return storedvalue::Fault::None;
    const std::string written = field.text(stored);
    // A value its field writes as 0 is one the writers refuse, as it is another.
    if (!FieldHolds(value, written, field.width))
        return int(written.size()) <= field.width ? storedvalue::Fault::WrittenAsZero : storedvalue::Fault::OutOfRange;
    // Writing can move a value onto an excluded end: a zone roughness of 0.1999999 is written
    // "0.200", which its range leaves out.
    if (!Within(range, numbers::Val(written), column))
        return storedvalue::Fault::OutOfRange;
    // 0.0345 written 0.035 would run as another value; 14.0004 km as 14.000 would put a
    // structure where another may stand.
    return ReadsBack(written, stored) ? storedvalue::Fault::None : storedvalue::Fault::NotAsTyped;
}

// Rounds the value to ever fewer decimals until Check no longer says NotAsTyped. An interval of
// 12.3456 fails from 8 down to 4 decimals, then passes as 12.346, so the answer is 3.
int Decimals(const Quantity& quantity, double value)
{
    // The most decimals of the value's own size that every field carries as typed.
    for (int decimals = 8; decimals > 0; --decimals) {
        const double scale = std::pow(10.0, decimals);
        // Other faults end the search as well, since dropping decimals is only an answer to
        // NotAsTyped.
        if (Check(quantity, std::round(value * scale) / scale) != storedvalue::Fault::NotAsTyped)
            return decimals;
    }
    return 0;
}

std::string Message(storedvalue::Style style, const std::string& field, storedvalue::Fault fault,
                    const Quantity& quantity, double value)
{
    // The decimals are worked out only for the fault whose words need them, as each try runs a
    // full Check; other faults pass -1.
    return storedvalue::Message(style, field, fault,
                                fault == storedvalue::Fault::NotAsTyped ? Decimals(quantity, value) : -1);
}

// The quantity's own fault goes first, so the narrower range is asked only for a value that could
// be stored at all.
storedvalue::Fault Check(const Quantity& quantity, double value, storedvalue::Column column,
                         const storedvalue::Range& within)
{
    const storedvalue::Fault fault = Check(quantity, value, column);
    if (fault != storedvalue::Fault::None || Within(within, value, column))
        return fault;
    return storedvalue::Fault::OutOfRange;
}

bool Accepts(const Quantity& quantity, double value, storedvalue::Column column)
{
    return Check(quantity, value, column) == storedvalue::Fault::None;
}

// Stops at the first refused box, so the order of the list decides which one the user is told
// about. Each value is checked in its quantity's own column type.
std::string FirstFault(storedvalue::Style style, std::initializer_list<Box> boxes, std::string* refused)
{
    for (const Box& box : boxes)
        if (const storedvalue::Fault fault = Check(box.quantity, box.value, box.quantity.column);
            fault != storedvalue::Fault::None) {
            // Written only on a refusal; when every box passes, the caller's string keeps its old
            // content.
            if (refused)
                *refused = box.name;
            return Message(style, box.name, fault, box.quantity, box.value);
        }
    return {};
}

} // namespace quantities
