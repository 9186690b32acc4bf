/*
 * Supplies, for a given quantity, texts paired with whether that quantity must take them. ProbesOf
 * recognises the quantity by its address and returns its list; a test is expected to run each text
 * through its own box, editor or import and compare the outcome. An unknown quantity is reported
 * as a test failure, so a new one needs a branch here before it can be probed.
 */
#pragma once
// The values every box, editor and import of a quantity is tried with, side by side in both
// programs' tests: a box's text and whether the quantity takes it. Each quantity's ends, a
// step past them, and the values some screen once took or refused on its own. A quantity
// without probes fails the test that asks for them.
#include "shared/common/quantities.h"

#include <gtest/gtest.h>

#include <vector>

namespace quantitytest {

// One text and the verdict expected for it, the same for whichever screen the text is typed into.
struct Probe {
    // Kept as text so that the reading of the number is tried along with its range: \"1e30\" and
    // \"0.00001\" depend on how they are typed as well as on their size.
    const char* text;
    bool taken;
};

// Quantities are compared by address, not by name or range, so the caller must pass the object
// from the quantities namespace itself; a copy matches no branch and fails the test.
inline std::vector<Probe> ProbesOf(const quantities::Quantity& q)
{
    // The upper end 0.2 is itself taken and 0.2001 is not. Decimals count too: 0.00049 is taken
    // with five of them, 0.000345 is refused with six although it lies inside the range.
    if (&q == &quantities::Roughness)
        return {{"0", true}, {"0.03", true}, {"0.0345", true}, {"0.0004", true}, {"0.2", true}, {"0.2001", false},
                {"-0.001", false}, {"0.5", false}, {"1.5", false}, {"2", false}, {"0.00049", true}, {"0.000345", false}};
    // Both ends are refused here, unlike Roughness, which takes 0 and 0.2. The 0.000004 is above 0
    // but becomes 0 when rounded to five decimals, and it is refused as well.
    if (&q == &quantities::ZoneRoughness)
        return {{"0.00001", true}, {"0.03", true}, {"0.19", true}, {"0.2", false}, {"0", false}, {"-0.001", false},
                {"0.000004", false}};
    // The upper end is taken as for Roughness, but 0 is refused as for ZoneRoughness. 0.034567
    // lies within the range and is refused for its six decimals.
    if (&q == &quantities::TreeTopRoughness)
        return {{"0.001", true}, {"0.05", true}, {"0.2", true}, {"0.0345", true}, {"0.0004", true}, {"0", false},
                {"0.000004", false}, {"0.034567", false}, {"0.2001", false}, {"1.5", false}, {"2", false}};
    if (&q == &quantities::MixingCoefficient)
        return {{"0", true}, {"1.2", true}, {"15", true}, {"9999.999", true}, {"10000", false}, {"-0.01", false},
                {"999999", false}};
    // Both ends belong to the range, and 0.5 lies just past the upper one: a reduction is 0 or
    // negative here.
    if (&q == &quantities::ReductionRate)
        return {{"-100", true}, {"0", true}, {"-15", true}, {"0.5", false}, {"-100.5", false}};
    // 0.5 is taken, so fractions are allowed; 0.0004 is refused although it is above 0, being
    // 0.000 at three decimals.
    if (&q == &quantities::Interval)
        return {{"0.5", true}, {"1", true}, {"60", true}, {"999999", true}, {"0", false}, {"0.0004", false},
                {"-1", false}, {"1000000", false}};
    if (&q == &quantities::HydrographInterval)
        return {{"1", true}, {"60", true}, {"999999", true}, {"0", false}, {"-60", false}, {"1000000", false}};
    // 0.9004 would round back to 0.900 at three decimals and is still refused, so the range has to
    // be tested on the typed value and not on a rounded one. In contrast to Interval, 0.0004 is
    // taken.
    if (&q == &quantities::Porosity)
        return {{"0.0005", true}, {"0.4", true}, {"0.9", true}, {"0.9004", false}, {"0.999", false}, {"0", false},
                {"1", false}, {"-0.4", false}, {"0.9996", false}, {"0.0004", true}, {"0.4125", true}};
    if (&q == &quantities::ExchangeLayer)
        return {{"0.0005", true}, {"0.1", true}, {"999999", true}, {"0", false}, {"-0.1", false}, {"1000000", false},
                {"0.0004", true}};
    if (&q == &quantities::GrainSize)
        return {{"0", true}, {"0.0004", true}, {"0.232", true}, {"0.0039", true}, {"10000", true}, {"-0.1", false}, {"10001", false}};
    // The ends are those of GrainSize. 0.00390625 is 1/256 exactly, and its eight decimals must
    // not get it refused.
    if (&q == &quantities::GrainClass)
        return {{"0", true}, {"0.00390625", true}, {"10000", true}, {"-0.1", false}, {"10001", false}};
    // A tiny distance from a three-decimal value is let through, as in 0.90000004 and 149.90001,
    // while a difference of 0.0004 is refused. A check that simply counts the typed decimals would
    // fail the first two.
    if (&q == &quantities::Distance)
        return {{"-1000", true}, {"0", true}, {"12.4", true}, {"0.90000004", true}, {"149.90001", true}, {"1000", true},
                {"-1000.5", false}, {"1000.5", false}, {"0.0004", false}, {"14.0004", false}};
    // Length matters as well as range: -999.87 has seven characters and is taken, -999.875 has
    // eight and is refused although it lies between the ends. 14.5055 has only seven characters
    // and is refused for its fourth decimal.
    if (&q == &quantities::Level)
        return {{"-999.99", true}, {"0", true}, {"35.25", true}, {"14.505", true}, {"-999.87", true}, {"9999.12", true},
                {"9999.99", true}, {"-999.875", false}, {"14.5055", false}, {"-1000", false}, {"10000", false}, {"10001", false}, {"1e30", false}};
    // 1234.567 is taken with three decimals and eight characters, which sets this list apart from
    // the one for Level.
    if (&q == &quantities::ObservedLevel)
        return {{"-999.99", true}, {"0", true}, {"14.505", true}, {"1234.567", true}, {"9999.99", true},
                {"-1000", false}, {"10000", false}, {"14.5055", false}};
    // The upper end is 2 to the power of 24; 16777217, the first value past it, is also the first
    // whole number a single cannot hold exactly.
    if (&q == &quantities::TimeStep)
        return {{"60", true}, {"3600", true}, {"16777216", true}, {"59", false}, {"0", false}, {"-60", false},
                {"16777217", false}, {"2147483647", false}};
    // 32767 is the largest signed 16-bit number, so the last probe is one past what an Integer
    // column holds.
    if (&q == &quantities::RunYears)
        return {{"1", true}, {"50", true}, {"32767", true}, {"0", false}, {"-1", false}, {"32768", false}};
    if (&q == &quantities::OutputStep)
        return {{"1", true}, {"5", true}, {"32767", true}, {"0", false}, {"-1", false}, {"32768", false}};
    if (&q == &quantities::Year)
        return {{"1900", true}, {"2015", true}, {"32767", true}, {"1899", false}, {"32768", false}, {"-2015", false},
                {"2015.5", false}};
    if (&q == &quantities::Density)
        return {{"0", true}, {"1", true}, {"2.65", true}, {"100000", true}, {"-0.1", false}, {"100001", false}};
    // The lower end is 0.1, not 0: 0.05 is refused here and taken by HydrographDischarge. 0.149 is
    // taken and 0.1495 refused, which shows the limit of three decimals close to that end.
    if (&q == &quantities::Discharge)
        return {{"0.1", true}, {"0.149", true}, {"2.125", true}, {"800", true}, {"999999", true}, {"0.1495", false}, {"0.05", false},
                {"0", false}, {"1000000", false}, {"-200", false}, {"1e10", false}};
    if (&q == &quantities::HydrographDischarge)
        return {{"0", true}, {"0.05", true}, {"0.0345", true}, {"1500", true}, {"999999", true}, {"-0.1", false},
                {"-200", false}, {"1000000", false}, {"1e10", false}};
    // 0 is taken but 0.0004 is not: a value other than 0 must not turn into 0 at three decimals.
    // PatchPosition takes the same 0.0004, so the two lists cannot be merged.
    if (&q == &quantities::SectionInterval || &q == &quantities::SamplePosition)
        return {{"0", true}, {"12.5", true}, {"12000", true}, {"12500", true}, {"100000", true}, {"0.0004", false},
                {"-1", false}, {"100001", false}};
    if (&q == &quantities::PatchPosition)
        return {{"0", true}, {"0.001", true}, {"12.5", true}, {"100000", true}, {"0.0004", true}, {"-1", false},
                {"-0.001", false}, {"100001", false}};
    // These must be above 0, yet 0.0004 is taken, so a check that rounds to three decimals before
    // comparing with 0 would fail.
    if (&q == &quantities::Size || &q == &quantities::StructureWidth)
        return {{"0.001", true}, {"12.5", true}, {"100000", true}, {"0.0004", true}, {"0.0345", true}, {"0", false},
                {"-1", false}, {"100001", false}};
    if (&q == &quantities::TreeHeight)
        return {{"0.001", true}, {"12.5", true}, {"100", true}, {"0.0004", true}, {"0", false}, {"-1", false},
                {"100.001", false}, {"100000", false}};
    // 12.5005 is refused for its fourth decimal, not for its size; 9999.99 and 10000 lie on either
    // side of the upper end.
    if (&q == &quantities::Offset)
        return {{"0", true}, {"12.5", true}, {"9999.99", true}, {"-0.001", false}, {"10000", false}, {"100000", false},
                {"12.5005", false}};
    if (&q == &quantities::Freeboard)
        return {{"0", true}, {"1.5", true}, {"9999.99", true}, {"-5", false}, {"-0.001", false}, {"10000", false},
                {"1.2345", false}};
    if (&q == &quantities::StructureHeight)
        return {{"0", true}, {"1.5", true}, {"100", true}, {"-0.001", false}, {"100.001", false}, {"9999.99", false}};
    if (&q == &quantities::JunctionAngle)
        return {{"0", true}, {"45", true}, {"90", true}, {"-0.001", false}, {"-1", false}, {"90.5", false}, {"91", false}};
    if (&q == &quantities::StructureCoefficient)
        return {{"0", true}, {"1.2", true}, {"0.0004", true}, {"999999", true}, {"-0.1", false}, {"1000000", false},
                {"1e30", false}};
    if (&q == &quantities::SectionArea || &q == &quantities::FlowCapacity)
        return {{"0", true}, {"1250.5", true}, {"999999", true}, {"-0.1", false}, {"1000000", false}, {"1e30", false}};
    if (&q == &quantities::Velocity)
        return {{"0", true}, {"2.35", true}, {"100", true}, {"-0.1", false}, {"100.001", false}, {"1000000", false}};
    // The sign is free and both ends are taken. 0.00083333 must pass with its eight decimals.
    if (&q == &quantities::BedSlope)
        return {{"-1", true}, {"0", true}, {"0.0004", true}, {"0.00083333", true}, {"-0.002", true}, {"1", true},
                {"-1.001", false}, {"1.001", false}, {"1000", false}};
    if (&q == &quantities::PileCoordinate)
        return {{"-1000000", true}, {"0", true}, {"-12345", true}, {"1000000", true}, {"-1000001", false},
                {"1000001", false}, {"1e12", false}};
    // The lower limit lies between -999.99 and -1000 and the upper one between 9999.99 and 10000,
    // so the range is not symmetric about 0.
    if (&q == &quantities::CrossPosition)
        return {{"-999.99", true}, {"0", true}, {"12.5", true}, {"9999.99", true}, {"-1000", false}, {"10000", false},
                {"-99999", false}, {"100000", false}, {"1e30", false}};
    if (&q == &quantities::Count)
        return {{"0", true}, {"3", true}, {"32767", true}, {"-1", false}, {"32768", false}, {"2.5", false},
                {"0.5", false}, {"1e30", false}};
    // 0 is refused here and taken by BermSlope further down; the other probes the two share have
    // the same verdict.
    if (&q == &quantities::LeaningBermSlope)
        return {{"0.001", true}, {"2", true}, {"999999", true}, {"0", false}, {"0.0004", false}, {"-2", false},
                {"1000000", false}};
    if (&q == &quantities::CaseNumber)
        return {{"1", true}, {"12", true}, {"30", true}, {"0", false}, {"31", false}, {"-1", false}, {"2.5", false}};
    if (&q == &quantities::PointCode)
        return {{"0", true}, {"2", true}, {"4", true}, {"-1", false}, {"5", false}, {"2.5", false}};
    if (&q == &quantities::StructureKind)
        return {{"0", true}, {"4", true}, {"5", true}, {"-1", false}, {"6", false}, {"1.5", false}};
    if (&q == &quantities::StructureItem)
        return {{"-1000000", true}, {"-12.5", true}, {"0", true}, {"0.0004", true}, {"1000000", true},
                {"-1000001", false}, {"1000001", false}, {"1e30", false}};
    if (&q == &quantities::BermSlope)
        return {{"0", true}, {"0.001", true}, {"2", true}, {"999999", true}, {"0.0004", false}, {"-2", false},
                {"1000000", false}, {"1e30", false}};
    if (&q == &quantities::BendRadius)
        return {{"0", true}, {"350.5", true}, {"999999", true}, {"0.0004", false}, {"-1", false}, {"1000000", false}};
    if (&q == &quantities::SandbarRise)
        return {{"0", true}, {"0.35", true}, {"10000", true}, {"0.0004", false}, {"-0.1", false}, {"10001", false}};
    // Both signs are taken and the range is symmetric, from -11000 to 11000.
    if (&q == &quantities::BankLowering)
        return {{"-11000", true}, {"0", true}, {"0.25", true}, {"-0.5", true}, {"11000", true}, {"-11001", false},
                {"11001", false}, {"1e30", false}};
    // Takes 0 and 0.05, which Discharge refuses, but not 0.0004, which would read as 0 at three
    // decimals.
    if (&q == &quantities::AxisDischarge)
        return {{"0", true}, {"0.05", true}, {"1500", true}, {"999999", true}, {"0.0004", false}, {"-0.1", false},
                {"1000000", false}};
    // ADD_FAILURE marks the test as failed without leaving the function. The caller then gets an
    // empty list, and a loop over it checks nothing, so this message is the sole sign of the gap.
    ADD_FAILURE() << "no probes for " << q.name << " (" << quantities::RangeText(q) << ")";
    return {};
}

} // namespace quantitytest
