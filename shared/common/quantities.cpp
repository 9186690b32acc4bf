#include "shared/common/quantities.h"

#include "shared/common/basString2.h"
#include "shared/common/numbers.h"

#include <cmath>

namespace quantities {

namespace {

std::string Fixed3(double v) { return numbers::Format(v, "#####0.000"); }
std::string Whole(double v) { return numbers::Format(v, "#########0"); }
std::string Single(double v) { return numbers::SingleText(float(v)); }

// A bed slope as engineers write it, "#####0.000", wherever that reads back as the stored
// single (81.033, 0.127); else the fewest decimals that do (6.7855, 0.0004), a blank kept
// before them where the ten columns allow; else as many decimals as the columns hold
// (1/1500 as 0.00066667).
std::string SlopeText(double v)
{
    const float stored = float(v);
    const auto readsBack = [stored](const std::string& t) { return float(numbers::Val(t)) == stored; };
    std::string text = Fixed3(v);
    for (std::string decimals = "0000"; !readsBack(text); decimals += '0') {
        const std::string longer = numbers::Format(v, "0." + decimals);
        if (longer.size() > 10)
            break;
        text = longer;
    }
    return basString2::AlignRight(text, 10);
}

// The case save's fields of three decimals, and those whose decimals follow the value's size.
constexpr EngineField CaseField(const char* file) { return {file, 10, 3, Fixed3}; }
constexpr EngineField Col3(const char* file) { return {file, 10, -1, basString2::Format10Col3}; }
constexpr EngineField kSectionRoughness{"data713.dat 粗度係数", 10, -1, basString2::Format10Col5};

} // namespace

const Quantity Roughness{"粗度係数", storedvalue::Range::Between(0, 0.2), false, "0 ≦ (粗度係数) ≦ 0.2",
                         kSectionRoughness};
const Quantity ZoneRoughness{"粗度係数", storedvalue::Range::Inside(0, 0.2), false, "0 < (粗度係数) < 0.2",
                             kSectionRoughness};
const Quantity TreeTopRoughness{"粗度係数", {0, 0.2, true}, false, "0 < (粗度係数) ≦ 0.2", CaseField("Data722.dat 項目1")};
const Quantity MixingCoefficient{"混合係数", storedvalue::Range::Between(0, 999999), false, "0 ≦ (混合係数) ≦ 999999",
                                 CaseField("Data722.dat 項目2-8")};
const Quantity ReductionRate{"割引率", storedvalue::Range::Between(-100, 0), false, "-100 ≦ (割引率) ≦ 0",
                             CaseField("Data722.dat 項目9-10")};
const Quantity Porosity{"空隙率", {0, 0.9, true}, false, "0 < (空隙率) ≦ 0.9",
                        Col3("Kasyojou01.Dat λ, Dataku.Dat")};
const Quantity ExchangeLayer{"交換層厚", {0, 999999, true}, false, "0 < (交換層厚) ≦ 999999 (m)",
                             Col3("Kasyojou01.Dat a, Datala.Dat")};
const Quantity GrainSize{"粒径", storedvalue::Range::Between(0, 10000), true, "0 ≦ (粒径) ≦ 10000 (mm)",
                         CaseField("Data714.dat 粒径")};
const Quantity GrainClass{"粒径範囲", GrainSize.range, false, "0 ≦ (粒径範囲) ≦ 10000 (mm)",
                          {"Kasyojou01.Dat 粒径範囲", 10, -1, Single}};
const Quantity Density{"密度", storedvalue::Range::Between(0, 100000), true, "0 ≦ (密度) ≦ 100000",
                       CaseField("Data714.dat 密度")};
const Quantity Discharge{"流量", storedvalue::Range::Between(0.1, 999999), true, "0.1 ≦ (流量) ≦ 999999",
                         CaseField("Data721.dat 流量")};
const Quantity HydrographDischarge{"流量", storedvalue::Range::Between(0, 999999), false, "0 ≦ (流量) ≦ 999999",
                                   CaseField("Datahy.Dat 流量")};
const Quantity Interval{"インターバル", storedvalue::Range::Between(1, 999999), true, "1 ≦ (インターバル) ≦ 999999",
                        CaseField("Data718.dat インターバル")};
const Quantity HydrographInterval{"インターバル", storedvalue::Range::Between(1, 999999), false,
                                  "1 ≦ (インターバル) ≦ 999999", {"Datahy.Dat インターバル", 10, 0, Whole},
                                  storedvalue::Column::Long};
const Quantity Distance{"距離標", storedvalue::Range::Between(-1000, 1000), false, "-1000 ≦ (距離標) ≦ 1000 (km)",
                        Col3("data713.dat 距離標")};
const Quantity Level{"高さ", storedvalue::Range::Between(-1000, 10000), false, "-1000 ≦ (高さ) ≦ 10000 (m)",
                     Col3("data713.dat 高さ")};
const Quantity Size{"寸法", {0, 100000, true}, true, "0 < (寸法) ≦ 100000 (m)", CaseField("Data715.dat 植生")};
const Quantity TreeHeight{"植生高さ", {0, 100, true}, false, "0 < (植生高さ) ≦ 100 (m)", CaseField("Data715.dat 植生高さ")};
const Quantity PatchPosition{"繁茂範囲", storedvalue::Range::Between(0, 100000), false, "0 ≦ (繁茂範囲) ≦ 100000 (m)",
                             CaseField("Data715.dat 横断位置")};
const Quantity Offset{"距離", storedvalue::Range::Between(0, 100000), true, "0 ≦ (距離) ≦ 100000 (m)",
                      CaseField("Data714.dat 採取位置, Data716.dat")};
const Quantity StructureWidth{"幅", {0, 100000, true}, false, "0 < (幅) ≦ 100000 (m)",
                              CaseField("Data716.dat 堰幅, 落差工 幅")};
const Quantity JunctionAngle{"合流角度", storedvalue::Range::Between(0, 90), false, "0 ≦ (合流角度) ≦ 90",
                             CaseField("Data721.dat 合流角度")};
const Quantity StructureCoefficient{"係数", storedvalue::Range::Between(0, 999999), false, "0 ≦ (係数) ≦ 999999",
                                    CaseField("Data716.dat 抗力係数, 勾配")};
const Quantity SectionArea{"河積", storedvalue::Range::Between(0, 999999), false, "0 ≦ (河積) ≦ 999999 (m2)",
                           CaseField("data713.dat 河積")};
const Quantity FlowCapacity{"流下能力", storedvalue::Range::Between(0, 999999), false, "0 ≦ (流下能力) ≦ 999999",
                            CaseField("data713.dat 現況流下能力")};
const Quantity Velocity{"平均流速", storedvalue::Range::Between(0, 100), false, "0 ≦ (平均流速) ≦ 100 (m/s)",
                        CaseField("data713.dat 平均流速")};
const Quantity BedSlope{"河床勾配", storedvalue::Range::Between(-1, 1), false, "-1 ≦ (河床勾配) ≦ 1",
                        {"data713.dat 河床勾配", 10, -1, SlopeText}};
const Quantity PileCoordinate{"杭座標", storedvalue::Range::Between(-1000000, 1000000), false,
                              "-1000000 ≦ (杭座標) ≦ 1000000 (m)", Col3("data713.dat 杭座標")};
const Quantity CrossPosition{"距離", storedvalue::Range::Between(-100000, 100000), false,
                             "-100000 ≦ (距離) ≦ 100000 (m)", Col3("data713.dat 距離")};
// 2^24: every whole number up to it is a single of its own.
const Quantity TimeStep{"dt", storedvalue::Range::Between(60, 16777216), false, "60 ≦ dt ≦ 16777216",
                        {"Kasyojou02.Dat DTFIX", 10, 0, Whole}, storedvalue::Column::Long};
const Quantity RunYears{"計算年", storedvalue::Range::Between(1, 32767), false, "1 ≦ (計算年) ≦ 32767",
                        {"Kasyojou02.Dat NYEAR", 10, 0, Whole}, storedvalue::Column::Integer};
const Quantity Year{"年度", storedvalue::Range::Between(1900, 32767), true, "1900 ≦ (年度) ≦ 32767", {},
                    storedvalue::Column::Integer};
const Quantity Count{"本数", storedvalue::Range::Between(0, 32767), false, "0 ≦ (本数) ≦ 32767",
                     {"Data716.dat ピア本数, 計画堤防断面 段数", 10, 0, Whole}, storedvalue::Column::Integer};
const Quantity BermSlope{"法勾配", {0, 999999, true}, true, "0 < (法勾配) ≦ 999999",
                         CaseField("計画堤防断面 法勾配")};

const std::vector<const Quantity*>& All()
{
    static const std::vector<const Quantity*> all = {
        &Roughness, &ZoneRoughness, &TreeTopRoughness, &MixingCoefficient, &ReductionRate, &Porosity, &ExchangeLayer,
        &GrainSize, &GrainClass, &Density, &Discharge, &HydrographDischarge, &Interval, &HydrographInterval, &Distance, &Level, &Size, &TreeHeight, &PatchPosition, &Offset, &StructureWidth, &JunctionAngle, &StructureCoefficient, &SectionArea, &FlowCapacity, &Velocity,
        &BedSlope, &PileCoordinate, &CrossPosition, &TimeStep,
        &RunYears, &Year, &Count, &BermSlope};
    return all;
}

namespace {

// Within the range, a single compared as stored, so that 0.2 read back from its column is 0.2 again.
bool Within(const storedvalue::Range& range, double value, storedvalue::Column column)
{
    if (column != storedvalue::Column::Single)
        return storedvalue::Check(value, storedvalue::Column::Double, range) == storedvalue::Fault::None;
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
    if (field.width < 10 || field.text == Single)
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
    const storedvalue::Fault fault = storedvalue::Check(value, column, quantity.range);
    // Its column would round it: 2.5 piers are stored as 2.
    if (fault != storedvalue::Fault::NotNumber && fault != storedvalue::Fault::BeyondColumn &&
        WholeNumbers(quantity.column) && value != std::trunc(value))
        return storedvalue::Fault::NotWhole;
    if (fault != storedvalue::Fault::None &&
        (fault != storedvalue::Fault::OutOfRange || !Within(quantity.range, value, column)))
        return fault;
    const EngineField& field = quantity.field;
    const double stored = column == storedvalue::Column::Single ? double(float(value)) : value;
    if (!field.text || WrittenAsItIs(quantity, stored))
        return storedvalue::Fault::None;
    const std::string written = field.text(stored);
    const double read = numbers::Val(written);
    // A value its field writes as 0 is one the case save refuses, as it is another.
    if (value != 0 && read == 0)
        return storedvalue::Fault::WrittenAsZero;
    const bool fits = int(written.size()) <= field.width && Within(quantity.range, read, column);
    return fits ? storedvalue::Fault::None : storedvalue::Fault::OutOfRange;
}

bool Accepts(const Quantity& quantity, double value, storedvalue::Column column)
{
    return Check(quantity, value, column) == storedvalue::Fault::None;
}

storedvalue::Range RangeIfEdited(const Quantity& quantity, const std::string& typed, const std::string& shown)
{
    return numbers::BoxEdited(typed, shown) ? quantity.range : storedvalue::Range::Any();
}

} // namespace quantities
