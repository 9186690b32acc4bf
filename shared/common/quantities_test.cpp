#include "shared/common/quantities.h"

#include "shared/common/numbers.h"
#include "shared/common/testing/quantityprobes.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const quantities::Quantity kUnlisted{.name = "未登録", .declared = storedvalue::Range::Between(0, 1)};

} // namespace

// The side-by-side tests of the screens go through the probes: a quantity they do not list
// would pass them untried.
TEST(Quantities, AQuantityWithoutProbesFailsTheTestThatAsksForThem)
{
    EXPECT_NONFATAL_FAILURE(quantitytest::ProbesOf(kUnlisted), "no probes for 未登録");
}

// Each quantity is tried at both ends of its range and past them, and each end it takes is
// written to its engine field as itself, within the field's width.
TEST(Quantities, EveryQuantityTakesItsProbesAndWritesItsEndsAsThemselves)
{
    for (const quantities::Quantity* q : quantities::All()) {
        SCOPED_TRACE(quantities::RangeText(*q));
        const auto probes = quantitytest::ProbesOf(*q);
        ASSERT_FALSE(probes.empty());
        for (const auto& [text, taken] : probes)
            EXPECT_EQ(quantities::Accepts(*q, *numbers::Convert(text), q->column), taken) << text;
        for (const auto& [end, included] : {std::pair{q->range().low, !q->range().aboveLow}, {q->range().high, !q->range().belowHigh}}) {
            EXPECT_EQ(quantities::Accepts(*q, end, q->column), included) << end;
            bool probed = false;
            for (const auto& [text, taken] : probes)
                probed = probed || (*numbers::Convert(text) == end && taken == included);
            EXPECT_TRUE(probed) << "no probe at the end " << end;
            if (!included || !q->field.text)
                continue;
            const std::string written = q->field.text(end);
            EXPECT_LE(int(written.size()), q->field.width) << q->field.file << " " << written;
            // Engines read their fields as singles.
            EXPECT_EQ(float(numbers::Val(written)), float(end)) << q->field.file << " " << written;
        }
    }
}

// A box shows a quantity's range in its own words: each end and whether it is taken, the name
// in brackets (a symbol bare), the unit.
TEST(Quantities, ARangeIsShownByItsEndsNameAndUnit)
{
    const struct {
        const quantities::Quantity& quantity;
        const char* shown;
    } cases[] = {
        {quantities::Roughness, "0 ≦ (粗度係数) ≦ 0.2"},
        {quantities::ZoneRoughness, "0 < (粗度係数) < 0.2"},
        {quantities::TreeTopRoughness, "0 < (粗度係数) ≦ 0.2"},
        {quantities::Discharge, "0.1 ≦ (流量) ≦ 999999"},
        {quantities::ReductionRate, "-100 ≦ (割引率) ≦ 0"},
        {quantities::ExchangeLayer, "0 < (交換層厚) ≦ 999999 (m)"},
        {quantities::Velocity, "0 ≦ (平均流速) ≦ 100 (m/s)"},
        {quantities::PileCoordinate, "-1000000 ≦ (杭座標) ≦ 1000000 (m)"},
        // Narrowed to what the work files hold with their own decimals.
        {quantities::MixingCoefficient, "0 ≦ (混合係数) ≦ 9999.999"},
        {quantities::Level, "-999.99 ≦ (高さ) ≦ 9999.99 (m)"},
        {quantities::CrossPosition, "-999.99 ≦ (距離) ≦ 9999.99 (m)"},
        {quantities::TimeStep, "60 ≦ dt ≦ 16777216"},
        {quantities::BankLowering, "-11000 ≦ α ≦ 11000 (m)"},
    };
    for (const auto& [quantity, shown] : cases)
        EXPECT_EQ(quantities::RangeText(quantity), shown);
}

// A field holds a value's text when the text fits and does not read as 0 for a value that is
// not 0: the one rule of the writers and of every quantity's check.
TEST(Quantities, AFieldHoldsATextThatFitsAndKeepsANonZeroValueOffZero)
{
    const struct {
        double value;
        const char* text;
        bool holds;
    } cases[] = {
        {0, "0.000", true},          {0.0005, "0.001", true},         {1e-5, "1E-05", true},
        {0.0004, "0.000", false},    {-0.0004, "-0.000", false},      {0.4, "0", false},
        {1e9, "1000000000.000", false}, {std::nan(""), "", false},
    };
    for (const auto& [value, text, holds] : cases)
        EXPECT_EQ(quantities::FieldHolds(value, text, 10), holds) << value << " \"" << text << "\"";
}

// A value the range takes but whose text in its field reads as one it does not, or as 0, is
// refused.
TEST(Quantities, AValueWrittenAsOneTheRangeExcludesOrAs0IsRefused)
{
    const struct {
        const quantities::Quantity& quantity;
        double value;
        bool taken;
    } cases[] = {
        {quantities::Porosity, 0.9996, false},         {quantities::Porosity, 0.99951, false},
        {quantities::Porosity, 0.9, true},             {quantities::Porosity, 0.9004, false},
        {quantities::Porosity, 0.9994, false},         {quantities::Porosity, 1e-9, false},
        {quantities::Porosity, 0.0005, true},          {quantities::TreeTopRoughness, 0.000004, false},
        {quantities::TreeTopRoughness, 0.0005, true},  {quantities::ExchangeLayer, 1e-9, false},
        {quantities::ZoneRoughness, 0.000004, false},  {quantities::ZoneRoughness, 0.199996, false},
        {quantities::Size, 1e-9, false},               {quantities::PatchPosition, 1e-9, false},
        {quantities::TreeHeight, 1e-9, false},         {quantities::TreeHeight, 100, true},
        // Written as 0, a value is another: the case save refuses it, so its box does.
        {quantities::Roughness, 0.000004, false},      {quantities::Level, -0.0004, false},
        {quantities::Offset, 0.0004, false},           {quantities::Roughness, 0, true},
        {quantities::TimeStep, 16777216, true},
        {quantities::TimeStep, 16777217, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quantities::Accepts(c.quantity, c.value, c.quantity.column), c.taken) << c.quantity.name << " " << c.value;
}

// A value outside its quantity's range is named by where it lies: below a range from 0 as
// negative, 0 or below where the range takes nothing up to 0 as such, else as out of range;
// a range narrowed for a record (a river's sections) refuses what lies beyond it.
TEST(Quantities, AValueOutsideTheRangeIsNamedByWhereItLies)
{
    using storedvalue::Fault;
    using storedvalue::Range;
    const quantities::Quantity fromZero{.name = "a", .declared = Range::FromZero()};
    const quantities::Quantity aboveZero{.name = "b", .declared = Range::AboveZero()};
    const quantities::Quantity upTo20{.name = "c", .declared = Range::Between(0, 20)};
    const quantities::Quantity fromMinus1{.name = "d", .declared = Range::Between(-1, 20)};
    const struct {
        const quantities::Quantity& quantity;
        double value;
        Fault fault;
    } cases[] = {
        {fromZero, -200, Fault::Negative},       {fromZero, 0, Fault::None},
        {aboveZero, 0, Fault::NotAboveZero},     {aboveZero, -5, Fault::NotAboveZero},
        {aboveZero, 0.001, Fault::None},         {upTo20, 99, Fault::OutOfRange},
        {upTo20, -0.5, Fault::Negative},         {upTo20, 20, Fault::None},
        {fromMinus1, -0.5, Fault::None},         {fromMinus1, -1.5, Fault::OutOfRange},
        {quantities::Discharge, 0, Fault::NotAboveZero},
        {quantities::Discharge, -200, Fault::NotAboveZero},
        {quantities::Discharge, 0.05, Fault::OutOfRange},
        {quantities::Interval, 0.5, Fault::None},        {quantities::Interval, 0, Fault::NotAboveZero},
        {upTo20, NAN, Fault::NotNumber},         {upTo20, 1e99, Fault::BeyondColumn},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quantities::Check(c.quantity, c.value), c.fault) << c.quantity.name << " " << c.value;

    const Range river = Range::Between(2.9999, 12.0001);
    EXPECT_EQ(quantities::Check(quantities::Distance, 12.3, storedvalue::Column::Single, river), Fault::OutOfRange);
    EXPECT_EQ(quantities::Check(quantities::Distance, 12, storedvalue::Column::Single, river), Fault::None);
    // The quantity's own refusal first: a mark its field writes as 0 is named so.
    EXPECT_EQ(quantities::Check(quantities::Distance, 0.0004, storedvalue::Column::Single, Range::Any()),
              Fault::WrittenAsZero);
}

// A form's boxes are named by the first its quantity refuses, in the program's words.
TEST(Quantities, TheFirstBoxItsQuantityRefusesIsNamed)
{
    using storedvalue::Style;
    EXPECT_EQ(quantities::FirstFault(Style::Valmora, {{"区間始点", 12.3, quantities::Distance},
                                                      {"流量", 1e99, quantities::Discharge},
                                                      {"水位", 20000, quantities::Level}}),
              "流量 数値チェックエラー");
    EXPECT_EQ(quantities::FirstFault(Style::Valmora, {{"距離", 0.0004, quantities::Distance}}),
              "距離 数値桁数エラー (0 と書かれます)");
    EXPECT_EQ(quantities::FirstFault(Style::Pellock, {{"ピア本数", 2.5, quantities::Count}}), "ピア本数が整数ではありません");
    EXPECT_EQ(quantities::FirstFault(Style::Pellock, {{"区間距離", -200, quantities::Offset}}), "区間距離が負の値です");
    EXPECT_EQ(quantities::FirstFault(Style::Pellock, {{"距離標", 1001, quantities::Distance}}), "距離標が有効範囲外です");
    EXPECT_EQ(quantities::FirstFault(Style::Pellock, {{"距離標", 12.3, quantities::Distance}}), "");
}

// A whole quantity's column would round a fraction: 2.5 piers are no number of piers, in
// whatever column the box holds it, and both programs' boxes name it so.
TEST(Quantities, AFractionOfAWholeQuantityIsNoNumberOfIt)
{
    using storedvalue::Column;
    using storedvalue::Fault;
    for (const Column column : {Column::Single, Column::Integer}) {
        EXPECT_EQ(quantities::Check(quantities::Count, 2.5, column), Fault::NotWhole);
        EXPECT_EQ(quantities::Check(quantities::Count, 2, column), Fault::None);
        EXPECT_EQ(quantities::Check(quantities::Count, -0.5, column), Fault::NotWhole);
    }
    EXPECT_EQ(quantities::Check(quantities::Count, 40000.5, Column::Integer), Fault::BeyondColumn);
    EXPECT_EQ(quantities::Check(quantities::BermSlope, 2.5), Fault::None);
}

// A value inside the range that its field writes as 0 is named for that, in each program's
// words, as a fraction of a whole number is: not as a value beyond the range.
TEST(Quantities, AValueWrittenAs0OrAFractionIsNamedForWhatIsWrong)
{
    using storedvalue::Fault;
    using storedvalue::Style;
    for (const auto& [quantity, value] : {std::pair{&quantities::Level, 0.0004}, {&quantities::Level, -0.0004},
                                          {&quantities::Size, 1e-9}, {&quantities::Roughness, 0.000004},
                                          {&quantities::PatchPosition, 1e-9}})
        EXPECT_EQ(quantities::Check(*quantity, value), Fault::WrittenAsZero) << quantity->name << " " << value;
    EXPECT_EQ(quantities::Check(quantities::Porosity, 0.9996), Fault::OutOfRange);
    EXPECT_EQ(storedvalue::Message(Style::Pellock, "計算水位", Fault::WrittenAsZero), "計算水位が小さすぎて 0 と書かれます");
    EXPECT_EQ(storedvalue::Message(Style::Valmora, "高さ", Fault::WrittenAsZero), "高さ 数値桁数エラー (0 と書かれます)");
    EXPECT_EQ(storedvalue::Message(Style::Pellock, "ピア本数", Fault::NotWhole), "ピア本数が整数ではありません");
    EXPECT_EQ(storedvalue::Message(Style::Valmora, "ピア本数", Fault::NotWhole), "ピア本数 数値チェックエラー");
}

// A bed slope is written "#####0.000" wherever that reads back as the stored single; else
// with the fewest decimals that do, a blank kept before them; else as many as ten columns hold.
TEST(Quantities, ABedSlopeIsWrittenAsTypedWhereTenColumnsHoldIt)
{
    const struct {
        float stored;
        const char* written;
    } cases[] = {
        {81.033f, "    81.033"},  {0.127f, "     0.127"},  {0.001f, "     0.001"},   {12.75f, "    12.750"},
        {0, "     0.000"},        {-0.002f, "    -0.002"}, {1, "     1.000"},       {-1, "    -1.000"},
        {6.7855f, "    6.7855"},  {0.0004f, "    0.0004"}, {-0.0004f, "   -0.0004"}, {0.00125f, "   0.00125"},
        {1.0f / 1500, "0.00066667"}, {1.0f / 1200, "0.00083333"}, {-1.0f / 1500, "-0.0006667"},
    };
    for (const auto& [stored, written] : cases) {
        const std::string text = quantities::BedSlope.field.text(stored);
        EXPECT_EQ(text, written) << stored;
        if (std::fabs(stored) <= 1) { // a slope its boxes take is taken as it is written
            EXPECT_TRUE(quantities::Accepts(quantities::BedSlope, numbers::Val(text))) << stored;
        }
    }
    // So is every value typed: three decimals where the single's typed digits are theirs (a
    // single computed as 0.3 × 1.5 too), a roughness with at most five.
    const struct {
        std::string (*text)(double);
        float stored;
        const char* written;
    } typed[] = {
        {quantities::layout::TypedText, 0.3f * 1.5f, "     0.450"},
        {quantities::layout::TypedText, 0.4125f, "    0.4125"},
        {quantities::layout::TypedText, 0.0039f, "    0.0039"},
        {quantities::layout::TypedText, 14.505f, "    14.505"},
        {quantities::layout::Typed5Text, 0.035f, "     0.035"},
        {quantities::layout::Typed5Text, 0.0345f, "    0.0345"},
        {quantities::layout::Typed5Text, 0.00049f, "   0.00049"},
        {quantities::layout::Typed5Text, 0.000345f, "   0.00035"},
    };
    for (const auto& [text, stored, written] : typed)
        EXPECT_EQ(text(stored), written) << stored;
}

namespace {
int textsWritten = 0;
std::string CountedText(double v)
{
    ++textsWritten;
    return quantities::layout::Fixed3Text(v);
}
} // namespace

// The check writes a value's text only where the text could tell: near the range's ends, near
// 0, or where the field's decimals could not hold it. Elsewhere (most of a section file) the
// field holds the value as itself, and the check says the same as the text would.
TEST(Quantities, AValueTheFieldHoldsAsItselfNeedsNoText)
{
    const quantities::Quantity counted{.name = "高さ",
                                       .declared = storedvalue::Range::Between(-1000, 10000),
                                       .field = {"data713.dat 高さ", 10, 3, CountedText}};
    textsWritten = 0;
    for (const double v : {35.25, -12.5, 0.0, 0.035, 999.5, -999.0})
        EXPECT_TRUE(quantities::Accepts(counted, v)) << v;
    EXPECT_EQ(textsWritten, 0);
    EXPECT_FALSE(quantities::Accepts(counted, 0.0004));
    EXPECT_TRUE(quantities::Accepts(counted, 5000.0));
    EXPECT_EQ(textsWritten, 2);
    // Every quantity says without its text what its text says, across its range.
    for (const quantities::Quantity* q : quantities::All()) {
        if (!q->field.text)
            continue;
        const double low = q->range().low, high = q->range().high;
        std::vector<double> values = {low, high};
        for (const double d : {0.0, 0.0004, 0.0005, 0.0006, 0.001, 0.0015, 0.03, 0.2, 0.5, 0.9995, 1.0, 2.5, 35.25,
                               999.9994, 999.9996, 1000.0, 12345.678})
            for (const double v : {d, -d, low + d, high - d})
                if (v >= low && v <= high && (!q->range().aboveLow || v > low) && (!q->range().belowHigh || v < high))
                    values.push_back(v);
        for (const double v : values) {
            if (q->column != storedvalue::Column::Single && v != std::trunc(v))
                continue;
            const double stored = double(float(v));
            const std::string written = q->field.text(q->column == storedvalue::Column::Single ? stored : v);
            const double read = numbers::Val(written);
            const float r = float(read), lo = float(low), hi = float(high);
            // A quantity takes only what its text writes as typed, and what its later fields carry.
            const bool byText = int(written.size()) <= q->field.width && (v == 0 || read != 0) &&
                                (q->range().aboveLow ? r > lo : r >= lo) && (q->range().belowHigh ? r < hi : r <= hi) &&
                                quantities::ReadsBack(written, stored);
            bool carried = true;
            for (const eng::WorkField* later : q->reaches)
                carried = carried && (!later || quantities::ReadsBack(eng::write(*later, stored).text(), stored));
            EXPECT_EQ(quantities::Accepts(*q, v, q->column), byText && carried) << q->name << " " << v << " " << written;
        }
    }
}

// Every field of the engines' later files a quantity reaches carries each end its range takes
// with the field's own decimals, and a value within the declared range that one of them cannot
// carry is refused: a level of 10000 m, which pavlek.wrk's seven columns hold only as
// "10000.", a point 10 km across its section, a coefficient of 10000.
TEST(Quantities, TheFieldsAValueReachesCarryItsRange)
{
    for (const quantities::Quantity* q : quantities::All()) {
        SCOPED_TRACE(quantities::RangeText(*q));
        for (const eng::WorkField* field : q->reaches) {
            if (!field)
                continue;
            for (const auto& [end, included] :
                 {std::pair{q->range().low, !q->range().aboveLow}, {q->range().high, !q->range().belowHigh}})
                if (included) {
                    EXPECT_TRUE(eng::carries(*field, float(end))) << field->where << " " << end;
                }
        }
    }
    const struct {
        const quantities::Quantity& quantity;
        double value;
        storedvalue::Fault fault;
    } cases[] = {
        {quantities::CrossPosition, -999.99, storedvalue::Fault::None},
        {quantities::CrossPosition, -1000, storedvalue::Fault::OutOfRange},
        {quantities::CrossPosition, 9999.99, storedvalue::Fault::None},
        {quantities::CrossPosition, 10000, storedvalue::Fault::OutOfRange},
        {quantities::Level, 14.505, storedvalue::Fault::None},
        {quantities::Level, -999.87, storedvalue::Fault::None},
        {quantities::Level, -999.875, storedvalue::Fault::NotAsTyped},
        {quantities::Level, 10000, storedvalue::Fault::OutOfRange},
        {quantities::Level, -1000, storedvalue::Fault::OutOfRange},
        {quantities::Offset, 10000, storedvalue::Fault::OutOfRange},
        {quantities::Distance, -1000, storedvalue::Fault::None},
        {quantities::PileCoordinate, -150000.125, storedvalue::Fault::None},
        {quantities::PileCoordinate, -1000000, storedvalue::Fault::None},
        {quantities::Roughness, 0.0004, storedvalue::Fault::None},
        {quantities::Discharge, 0.149, storedvalue::Fault::None},
        {quantities::MixingCoefficient, 9999.999, storedvalue::Fault::None},
        {quantities::MixingCoefficient, 10000, storedvalue::Fault::OutOfRange},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quantities::Check(c.quantity, c.value), c.fault) << c.quantity.name << " " << c.value;
    // The fields a quantity reaches are named once: its range ends within them of itself.
    const quantities::Quantity coefficient{.name = "係数", .declared = storedvalue::Range::Between(0, 999999),
                                           .reaches = {&eng::fields::PavlekCoefficient}};
    EXPECT_EQ(coefficient.range().high, 9999.999);
    EXPECT_EQ(quantities::Check(coefficient, 10000), storedvalue::Fault::OutOfRange);
}

// One rule for every quantity: a value is taken only as every field it reaches carries it, its
// own engine field and each later work file's reading it back as typed (to the six
// significant digits every single holds) (Manning's n of the tree
// tops as 0.0345 in Data722.dat and pavlek.wrk, as a point's roughness). A value with more
// decimals than they carry at its size is refused, naming the decimals they do, and the value
// rounded to them is not refused for its decimals.
TEST(Quantities, EveryFieldAValueReachesCarriesItAsTyped)
{
    using storedvalue::Fault;
    for (const quantities::Quantity* q : quantities::All()) {
        SCOPED_TRACE(quantities::RangeText(*q));
        for (const double size : {0.0345678, 0.4125678, 14.5055678, 1234.5678, 98765.4321})
            for (const double sign : {1.0, -1.0})
                for (int d = 0; d <= 6; ++d) {
                    const double scale = std::pow(10.0, d);
                    const double v = std::round(sign * size * scale) / scale;
                    const Fault fault = quantities::Check(*q, v, q->column);
                    const double stored = q->column == storedvalue::Column::Single ? double(float(v)) : v;
                    if (fault == Fault::None) {
                        if (q->field.text) {
                            EXPECT_TRUE(quantities::ReadsBack(q->field.text(stored), stored)) << q->field.file << " " << v;
                        }
                        for (const eng::WorkField* later : q->reaches)
                            if (later) {
                                EXPECT_TRUE(quantities::ReadsBack(eng::write(*later, stored).text(), stored))
                                    << later->where << " " << v;
                            }
                    } else if (fault == Fault::NotAsTyped) {
                        const int kept = quantities::Decimals(*q, v);
                        EXPECT_LT(kept, d) << v;
                        EXPECT_EQ(quantities::Message(storedvalue::Style::Valmora, "欄", fault, *q, v),
                                  "欄 数値桁数エラー (小数点以下は " + std::to_string(kept) + " 桁まで)");
                        EXPECT_EQ(quantities::Message(storedvalue::Style::Pellock, "欄", fault, *q, v),
                                  "欄の小数点以下は " + std::to_string(kept) + " 桁までです");
                        const double rounded = std::round(v * std::pow(10.0, kept)) / std::pow(10.0, kept);
                        EXPECT_NE(quantities::Check(*q, rounded, q->column), Fault::NotAsTyped) << v << " as " << rounded;
                    }
                }
    }
    // The values the boxes took and the engines ran with fewer decimals.
    const struct {
        const quantities::Quantity& quantity;
        double value;
        int decimals; // -1: taken
    } cases[] = {
        {quantities::TreeTopRoughness, 0.0345, -1}, {quantities::Porosity, 0.4125, -1},
        {quantities::GrainSize, 0.0039, -1},        {quantities::HydrographDischarge, 14.5055, -1},
        {quantities::StructureCoefficient, 0.0004, -1}, {quantities::Size, 0.0345, -1},
        {quantities::TreeHeight, 0.0345, -1},       {quantities::Roughness, 0.00049, -1},
        {quantities::TreeTopRoughness, 0.034567, 5}, {quantities::Level, 14.5055, 3},
        {quantities::Level, -123.456, 2},           {quantities::Discharge, 12.3456, 3},
        {quantities::Offset, 12.5005, 3},           {quantities::Freeboard, 1.2345, 3},
    };
    for (const auto& [quantity, value, decimals] : cases) {
        SCOPED_TRACE(std::string(quantity.name) + " " + numbers::ShortestText(value));
        if (decimals < 0) {
            EXPECT_EQ(quantities::Check(quantity, value), Fault::None);
        } else {
            EXPECT_EQ(quantities::Check(quantity, value), Fault::NotAsTyped);
            EXPECT_EQ(quantities::Decimals(quantity, value), decimals);
        }
    }
}

// A work-file field writes a value with as many decimals as it has where the width holds them,
// never fewer than its own; one it cannot hold so is asterisks, not a shorter number.
TEST(Quantities, AWorkFieldKeepsItsOwnDecimals)
{
    using namespace eng::fields;
    const struct {
        const eng::WorkField& field;
        double value;
        const char* written; // nullptr: asterisks
    } cases[] = {
        {PavlekHeaderLevel, 14.505, " 14.505"},
        {PavlekHeaderLevel, 1000.125, "1000.13"},
        {PavlekHeaderLevel, 10000, nullptr},
        {PavlekHeaderLevel, -1000, nullptr},
        {PavlekRoughness, 0.0345, "0.0345"},
        {OudanPoint, -999.99, "-999.99"},
        {OudanPoint, -99999, nullptr},
        {NetworkDischarge, 0.149, "   0.149"},
        {NetworkLevel, 10000, nullptr},
        {NetworkWidth, 9999.99, "9999.99"},
        {PavlekPile, -150000.125, "-150000.13"},
        {ListPile, -1000000, "-1000000.0"},
        {ResultDischarge, 2.125, "     2.125"},
    };
    for (const auto& c : cases) {
        const eng::Formatted text = eng::write(c.field, c.value);
        if (c.written)
            EXPECT_EQ(text.text(), c.written) << c.field.where << " " << c.value;
        else
            EXPECT_TRUE(text.overflowed()) << c.field.where << " " << c.value << " " << text.text();
    }
}
