#include "shared/common/quantities.h"

#include "shared/common/numbers.h"
#include "shared/common/testing/quantityprobes.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const quantities::Quantity kUnlisted{"未登録", storedvalue::Range::Between(0, 1), false, "0 ≦ (未登録) ≦ 1"};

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
        SCOPED_TRACE(std::string(q->name) + " " + q->rangeText);
        const auto probes = quantitytest::ProbesOf(*q);
        ASSERT_FALSE(probes.empty());
        for (const auto& [text, taken] : probes)
            EXPECT_EQ(quantities::Accepts(*q, *numbers::Convert(text), q->column), taken) << text;
        for (const auto& [end, included] : {std::pair{q->range.low, !q->range.aboveLow}, {q->range.high, !q->range.belowHigh}}) {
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
        {quantities::Porosity, 0.9994, false},         {quantities::Porosity, 0.0004, false},
        {quantities::Porosity, 0.0005, true},          {quantities::TreeTopRoughness, 0.0004, false},
        {quantities::TreeTopRoughness, 0.0005, true},  {quantities::ExchangeLayer, 0.0004, false},
        {quantities::ZoneRoughness, 0.000004, false},  {quantities::ZoneRoughness, 0.199996, false},
        {quantities::Size, 0.0004, false},             {quantities::PatchPosition, 0.0004, false},
        {quantities::TreeHeight, 0.0004, false},       {quantities::TreeHeight, 100, true},
        // Written as 0, a value is another: the case save refuses it, so its box does.
        {quantities::Roughness, 0.000004, false},      {quantities::Level, -0.0004, false},
        {quantities::Offset, 0.0004, false},           {quantities::Roughness, 0, true},
        {quantities::TimeStep, 16777216, true},
        {quantities::TimeStep, 16777217, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quantities::Accepts(c.quantity, c.value, c.quantity.column), c.taken) << c.quantity.name << " " << c.value;
}

// A whole quantity's column would round a fraction: 2.5 piers are no number of piers, in
// whatever column the box holds it, and both programs' boxes name it so.
TEST(Quantities, AFractionOfAWholeQuantityIsNoNumberOfIt)
{
    using storedvalue::Column;
    using storedvalue::Fault;
    for (const Column column : {Column::Single, Column::Integer}) {
        EXPECT_EQ(quantities::Check(quantities::Count, 2.5, column), Fault::NotNumber);
        EXPECT_EQ(quantities::Check(quantities::Count, 2, column), Fault::None);
        EXPECT_EQ(quantities::Check(quantities::Count, -0.5, column), Fault::NotNumber);
    }
    EXPECT_EQ(quantities::Check(quantities::Count, 40000.5, Column::Integer), Fault::BeyondColumn);
    EXPECT_EQ(quantities::Check(quantities::BermSlope, 2.5), Fault::None);
}
