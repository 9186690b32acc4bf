#include "shared/common/quantities.h"

#include "engines/common/structurefit.h"

#include "shared/common/basString2.h"
#include "shared/common/numbers.h"

#include <algorithm>
#include <cmath>

namespace quantities {

namespace layout {

std::string Fixed3Text(double v) { return numbers::Format(v, "#####0.000"); }
std::string WholeText(double v) { return numbers::Format(v, "#########0"); }
std::string SingleText(double v) { return numbers::SingleText(float(v)); }

namespace {

// "#####0.000" wherever that `holds` the value; else the fewest decimals that do, a blank kept
// before them where the ten columns allow; else as many decimals as the columns hold.
template <class Holds> std::string ThreeOrMoreDecimals(double v, Holds holds)
{
    std::string text = Fixed3Text(v);
    for (std::string decimals = "0000"; !holds(text); decimals += '0') {
        const std::string longer = numbers::Format(v, "0." + decimals);
        if (longer.size() > 10)
            break;
        text = longer;
    }
    return basString2::AlignRight(text, 10);
}

} // namespace

// A bed slope as engineers write it, "#####0.000", wherever that reads back as the stored
// single (81.033, 0.127); else the fewest decimals that do (6.7855, 0.0004); else as many as
// the columns hold (1/1500 as 0.00066667).
std::string SlopeText(double v)
{
    const float stored = float(v);
    return ThreeOrMoreDecimals(v, [stored](const std::string& t) { return float(numbers::Val(t)) == stored; });
}

// A grain size as engineers write it, "#####0.000" (0.450 for a single a hair beside 0.45),
// or with the decimals a fine size needs to keep the six digits a single holds (a clay's d10
// of 0.0004 mm, not 0.000).
std::string FineText(double v)
{
    return ThreeOrMoreDecimals(v, [v](const std::string& t) { return std::fabs(numbers::Val(t) - v) <= 5e-7 * std::fabs(v); });
}

} // namespace layout

namespace {

// A field's text that an engine reads as 0: only zeros, a point, a sign and blanks.
bool ReadsAsZero(std::string_view text) { return text.find_first_not_of(" -+.0") == std::string_view::npos; }

using storedvalue::Range;

constexpr EngineField kSectionRoughness = layout::Col5.in("data713.dat 粗度係数");

using namespace eng::fields;

// The later fields each quantity reaches, named once for its range and its check.
constexpr Reaches kRoughnessFields{&PavlekRoughness};
constexpr Reaches kCoefficientFields{&PavlekCoefficient};
constexpr Reaches kDischargeFields{&NetworkDischarge, &TableDischarge, &ResultDischarge, &StripResult};
constexpr Reaches kDistanceFields{&NetworkDistance};
constexpr Reaches kLevelFields{&NetworkLevel, &TableLevel,  &PavlekHeaderLevel, &PavlekLevel, &OudanLevel,
                               &OudanPoint,   &ProfileLevel, &ResultLevel,       &StripResult, &ListValue};
constexpr Reaches kOffsetFields{&NetworkWidth, &TableWidth,   &PavlekHeaderLevel, &OudanLevel,
                                &ProfileLevel, &ResultLevel, &ListValue};
constexpr Reaches kAngleFields{&NetworkAngle, &TableAngle};
constexpr Reaches kAreaFields{&ListArea};
constexpr Reaches kPileFields{&PavlekPile, &ListPile};
constexpr Reaches kCrossFields{&OudanPoint};
constexpr Reaches kIntervalFields{&PavlekInterval};

} // namespace

bool FieldHolds(double value, std::string_view text, int width)
{
    return std::isfinite(value) && int(text.size()) <= width && (value == 0 || !ReadsAsZero(text));
}

std::string RangeText(const Quantity& quantity)
{
    const Range& range = quantity.range;
    const std::string name = quantity.name;
    // A symbol of Latin or Greek letters is written as it is, a word in brackets.
    const bool symbol = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (byte >= 0x80 && byte <= 0xBF) || byte == 0xCE ||
               byte == 0xCF;
    });
    return numbers::Text(range.low) + (range.aboveLow ? " < " : " ≦ ") + (symbol ? name : "(" + name + ")") +
           (range.belowHigh ? " < " : " ≦ ") + numbers::Text(range.high) +
           (quantity.unit ? std::string(" (") + quantity.unit + ")" : "");
}

const Quantity Roughness{.name = "粗度係数", .range = Held(Range::Between(0, 0.2), kRoughnessFields),
                         .field = kSectionRoughness, .reaches = kRoughnessFields};
const Quantity ZoneRoughness{.name = "粗度係数", .range = Held(Range::Inside(0, 0.2), kRoughnessFields),
                             .field = kSectionRoughness, .reaches = kRoughnessFields};
const Quantity TreeTopRoughness{.name = "粗度係数",
                                .range = Held({.low = 0, .high = 0.2, .aboveLow = true}, kCoefficientFields),
                                .field = layout::Fixed3.in("Data722.dat 項目1"), .reaches = kCoefficientFields};
const Quantity MixingCoefficient{.name = "混合係数", .range = Held(Range::Between(0, 999999), kCoefficientFields),
                                 .field = layout::Fixed3.in("Data722.dat 項目2-8"), .reaches = kCoefficientFields};
const Quantity ReductionRate{.name = "割引率", .range = Held(Range::Between(-100, 0), kCoefficientFields),
                             .field = layout::Fixed3.in("Data722.dat 項目9-10"), .reaches = kCoefficientFields};
const Quantity Porosity{.name = "空隙率", .range = {.low = 0, .high = 0.9, .aboveLow = true},
                        .field = layout::Col3.in("Kasyojou01.Dat λ, Dataku.Dat")};
const Quantity ExchangeLayer{.name = "交換層厚", .range = {.low = 0, .high = 999999, .aboveLow = true}, .unit = "m",
                             .field = layout::Col3.in("Kasyojou01.Dat a, Datala.Dat")};
const Quantity GrainSize{.name = "粒径", .range = Range::Between(0, 10000), .unit = "mm",
                         .field = layout::Fine.in("Data714.dat 粒径")};
const Quantity GrainClass{.name = "粒径範囲", .range = GrainSize.range, .unit = "mm",
                          .field = layout::Single.in("Kasyojou01.Dat 粒径範囲")};
const Quantity Density{.name = "密度", .range = Range::Between(0, 100000),
                       .field = layout::Fixed3.in("Data714.dat 密度")};
const Quantity Discharge{.name = "流量", .range = Held(Range::Between(0.1, 999999), kDischargeFields),
                         .field = layout::Fixed3.in("Data721.dat 流量"), .reaches = kDischargeFields,
                         .lowEnd = "不等流計算は 0.1 m3/s 未満の流量を計算できません"};
const Quantity HydrographDischarge{.name = "流量", .range = Range::Between(0, 999999),
                                   .field = layout::Col3.in("Datahy.Dat 流量")};
const Quantity Interval{.name = "インターバル", .range = {.low = 0, .high = 999999, .aboveLow = true},
                        .field = layout::Fixed3.in("Data718.dat インターバル")};
const Quantity HydrographInterval{.name = "インターバル", .range = Range::Between(1, 999999),
                                  .field = layout::Whole.in("Datahy.Dat インターバル"),
                                  .column = storedvalue::Column::Long};
const Quantity Distance{.name = "距離標", .range = Held(Range::Between(-1000, 1000), kDistanceFields), .unit = "km",
                        .field = layout::Col3.in("data713.dat, data716.dat 距離標"), .placesRecords = true,
                        .reaches = kDistanceFields};
const Quantity Level{.name = "高さ", .range = Held(Range::Between(-1000, 10000), kLevelFields), .unit = "m",
                     .field = layout::Col3.in("data713.dat 高さ"), .reaches = kLevelFields};
const Quantity Size{.name = "寸法", .range = {.low = 0, .high = 100000, .aboveLow = true}, .unit = "m",
                    .field = layout::Fixed3.in("Data715.dat 植生")};
const Quantity TreeHeight{.name = "植生高さ", .range = {.low = 0, .high = 100, .aboveLow = true}, .unit = "m",
                          .field = layout::Fixed3.in("Data715.dat 植生高さ")};
const Quantity PatchPosition{.name = "繁茂範囲", .range = Range::Between(0, 100000), .unit = "m",
                             .field = layout::Fixed3.in("Data715.dat 横断位置")};
const Quantity Offset{.name = "距離", .range = Held(Range::Between(0, 100000), kOffsetFields), .unit = "m",
                      .field = layout::Fixed3.in("Data715.dat 枝下高さ, Data716.dat, "
                                                 "Data721.dat 水路幅"),
                      .reaches = kOffsetFields};
const Quantity SectionInterval{.name = "区間距離", .range = Held(Range::Between(0, 100000), kIntervalFields), .unit = "m",
                               .field = layout::Col3.in("data713.dat 区間距離"), .reaches = kIntervalFields};
const Quantity SamplePosition{.name = "採取位置", .range = Range::Between(0, 100000), .unit = "m",
                              .field = layout::Fixed3.in("Data714.dat 採取位置")};
const Quantity StructureWidth{.name = "幅", .range = {.low = 0, .high = 100000, .aboveLow = true}, .unit = "m",
                              .field = layout::Fixed3.in("Data716.dat 堰幅, 落差工 幅")};
const Quantity StructureHeight{.name = "高さ", .range = Range::Between(0, eng::kStructureRise), .unit = "m",
                               .field = layout::Fixed3.in("Data716.dat 段差, 桁の厚さ")};
const Quantity JunctionAngle{.name = "合流角度", .range = Held(Range::Between(0, 90), kAngleFields),
                             .field = layout::Fixed3.in("Data721.dat 合流角度"), .reaches = kAngleFields};
const Quantity StructureCoefficient{.name = "係数", .range = Range::Between(0, 999999),
                                    .field = layout::Fixed3.in("Data716.dat 抗力係数, 勾配")};
const Quantity SectionArea{.name = "河積", .range = Held(Range::Between(0, 999999), kAreaFields), .unit = "m2",
                           .field = layout::Fixed3.in("data713.dat 河積"), .reaches = kAreaFields};
const Quantity FlowCapacity{.name = "流下能力", .range = Range::Between(0, 999999),
                            .field = layout::Fixed3.in("data713.dat 現況流下能力")};
const Quantity Velocity{.name = "平均流速", .range = Range::Between(0, 100), .unit = "m/s",
                        .field = layout::Fixed3.in("data713.dat 平均流速")};
const Quantity BedSlope{.name = "河床勾配", .range = Range::Between(-1, 1), .field = layout::Slope.in("data713.dat 河床勾配")};
const Quantity PileCoordinate{.name = "杭座標", .range = Held(Range::Between(-1000000, 1000000), kPileFields),
                              .unit = "m", .field = layout::Col3.in("data713.dat 杭座標"), .reaches = kPileFields};
const Quantity CrossPosition{.name = "距離", .range = Held(Range::Between(-100000, 100000), kCrossFields), .unit = "m",
                             .field = layout::Col3.in("data713.dat 距離"), .reaches = kCrossFields};
const Quantity BendRadius{.name = "曲率半径", .range = Range::Between(0, 999999), .unit = "m",
                          .field = layout::Fixed3.in("Data7312.dat 曲率半径")};
// A rise or a bank's lowering spans the levels a section's box takes (-1000 … 10000 m), not what
// the later work files' narrower fields keep of a level.
const Quantity SandbarRise{.name = "砂州", .range = Range::Between(0, 10000), .unit = "m",
                           .field = layout::Fixed3.in("Data7311.dat 砂州")};
const Quantity BankLowering{.name = "α",
                            .range = Range::Between(-11000, 11000),
                            .unit = "m"};
const Quantity AxisDischarge{.name = "流量", .range = Range::Between(0, Discharge.range.high), .unit = "m3/s",
                             .field = layout::Fixed3.in("prnarea.dat 流量")};
// 2^24: every whole number up to it is a single of its own.
const Quantity TimeStep{.name = "dt", .range = Range::Between(60, 16777216),
                        .field = layout::Whole.in("Kasyojou02.Dat DTFIX"), .column = storedvalue::Column::Long};
const Quantity RunYears{.name = "計算年", .range = Range::Between(1, 32767),
                        .field = layout::Whole.in("Kasyojou02.Dat NYEAR"), .column = storedvalue::Column::Integer};
const Quantity Year{.name = "年度", .range = Range::Between(1900, 32767),
                    .column = storedvalue::Column::Integer};
const Quantity Count{.name = "本数", .range = Range::Between(0, 32767),
                     .field = layout::Whole.in("Data716.dat ピア本数, 計画堤防断面 段数"),
                     .column = storedvalue::Column::Integer};
const Quantity BermSlope{.name = "法勾配", .range = Range::Between(0, 999999),
                         .field = layout::Fixed3.in("計画堤防断面 法勾配")};

const std::vector<const Quantity*>& All()
{
    static const std::vector<const Quantity*> all = {
        &Roughness, &ZoneRoughness, &TreeTopRoughness, &MixingCoefficient, &ReductionRate, &Porosity, &ExchangeLayer,
        &GrainSize, &GrainClass, &Density, &Discharge, &HydrographDischarge, &Interval, &HydrographInterval, &Distance, &Level, &Size, &TreeHeight, &PatchPosition, &Offset, &SectionInterval, &SamplePosition, &StructureWidth, &JunctionAngle, &StructureCoefficient, &SectionArea, &FlowCapacity, &Velocity,
        &BedSlope, &PileCoordinate, &CrossPosition, &BendRadius, &SandbarRise, &BankLowering, &AxisDischarge, &TimeStep,
        &RunYears, &Year, &Count, &BermSlope};
    return all;
}

namespace {

// Where the value lies against the range, as it is: below a range from 0 Negative, 0 or below
// where the range takes nothing up to 0 NotAboveZero, else outside OutOfRange.
storedvalue::Fault Against(const storedvalue::Range& range, double value)
{
    const bool belowLow = range.aboveLow ? !(value > range.low) : value < range.low;
    if (belowLow) {
        if (value <= 0 && (range.low > 0 || (range.low == 0 && range.aboveLow)))
            return storedvalue::Fault::NotAboveZero;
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
    const float v = float(value), low = float(range.low), high = float(range.high);
    return (range.aboveLow ? v > low : v >= low) && (range.belowHigh ? v < high : v <= high);
}

bool WholeNumbers(storedvalue::Column column)
{
    return column != storedvalue::Column::Single && column != storedvalue::Column::Double;
}

// Whether the field writes the value (within the range) as a number the range takes, not 0,
// without its text: a field of three decimals or more (all but the whole numbers' and a
// single's own text) holds a value below 1000 in its ten columns and moves it by half a
// thousandth at most, so one a thousandth inside the ends and 0 or a thousandth from it needs
// no text. Whole numbers in their columns are written as they are.
bool WrittenAsItIs(const Quantity& quantity, double value)
{
    const EngineField& field = quantity.field;
    if (field.width < 10 || field.text == layout::Single.text)
        return false;
    if (field.decimals == 0)
        return value == std::trunc(value) && std::fabs(value) < 1e9;
    const storedvalue::Range& range = quantity.range;
    return std::fabs(value) < 1000 && (value == 0 || std::fabs(value) >= 0.001) && value - range.low >= 0.001 &&
           range.high - value >= 0.001;
}

} // namespace

storedvalue::Fault Check(const Quantity& quantity, double value, storedvalue::Column column)
{
    storedvalue::Fault fault = storedvalue::Check(value, column);
    if (fault == storedvalue::Fault::None)
        fault = Against(quantity.range, value);
    // Its column would round it: 2.5 piers are stored as 2.
    if (fault != storedvalue::Fault::NotNumber && fault != storedvalue::Fault::BeyondColumn &&
        WholeNumbers(quantity.column) && value != std::trunc(value))
        return storedvalue::Fault::NotWhole;
    if (fault != storedvalue::Fault::None &&
        (fault != storedvalue::Fault::OutOfRange || !Within(quantity.range, value, column)))
        return fault;
    const EngineField& field = quantity.field;
    const double stored = column == storedvalue::Column::Single ? double(float(value)) : value;
    for (const eng::WorkField* later : quantity.reaches)
        if (later && !eng::carries(*later, stored))
            return eng::write(*later, stored).overflowed() ? storedvalue::Fault::OutOfRange
                                                            : storedvalue::Fault::WrittenAsZero;
    if (!field.text || (!quantity.placesRecords && WrittenAsItIs(quantity, stored)))
        return storedvalue::Fault::None;
    const std::string written = field.text(stored);
    // A value its field writes as 0 is one the writers refuse, as it is another.
    if (!FieldHolds(value, written, field.width))
        return int(written.size()) <= field.width ? storedvalue::Fault::WrittenAsZero : storedvalue::Fault::OutOfRange;
    // 14.0004 km written as 14.000 would put a structure where another may stand; the single
    // beside the text's is the text's own value (9 × 0.1 makes the one beside 0.9).
    const float writtenSingle = float(numbers::Val(written));
    if (quantity.placesRecords && writtenSingle != float(stored) &&
        std::nextafter(writtenSingle, float(stored)) != float(stored))
        return storedvalue::Fault::NotAsTyped;
    return Within(quantity.range, numbers::Val(written), column) ? storedvalue::Fault::None
                                                                 : storedvalue::Fault::OutOfRange;
}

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

std::string FirstFault(storedvalue::Style style, std::initializer_list<Box> boxes, std::string* refused)
{
    for (const Box& box : boxes)
        if (const storedvalue::Fault fault = Check(box.quantity, box.value, box.quantity.column);
            fault != storedvalue::Fault::None) {
            if (refused)
                *refused = box.name;
            return storedvalue::Message(style, box.name, fault);
        }
    return {};
}

} // namespace quantities
