#pragma once
// The routines of Vistel, in the order the run calls them.
#include "engines/common/runframe.h"
#include "engines/hq/vistel_model.h"

#include <span>

namespace vistel {

extern const eng::EngineTraits kTraits;

// Reads VISTEL.INP and every case's data7311.dat and riv.jkn; takes the paths of hq.dsk and
// ryuka.dat.
void DREAD(VistelModel& m, eng::RunFrame& frame);
// Stops when the cases do not list the same sections in the same order.
void CheckCases(const VistelModel& m, eng::RunFrame& frame);
// Fits Q = A (H + B)^2 at every section and the correlation of level and discharge.
void KEISAN(VistelModel& m, eng::RunFrame& frame);
// Least squares y = c[0] + c[1] x + ... + c[m-1] x^(m-1) through the points: 0 when
// computed, 999 when not (fewer points than coefficients, or m outside 2..20), and
// kLstsqZeroPivot when the elimination meets a zero pivot.
constexpr int kLstsqZeroPivot = 1;
int LSTSQ(std::span<const float> x, std::span<const float> y, int m, std::span<float> c);
// Flow capacity of both banks at the evaluation level; a bank whose level lacks an input never
// entered gets none, and the section's LevelsMissing says which.
void QSET(VistelModel& m);
float CapacityAt(float level, float a, float b);
// Names on the console each section with a curve that QSET left without a capacity, and why.
void ReportNoCapacity(const VistelModel& m, eng::RunFrame& frame);
// Leaves without a capacity, marked BeyondTheCases, each bank whose capacity is more than
// kFurthestExtrapolation times the largest discharge of its section's cases.
void LeaveOutFarExtrapolations(VistelModel& m);
// Section j as the console names it: its river of riv.jkn, when one holds it, and its distance.
std::string SectionName(const VistelModel& m, std::size_t j);
void PRINT(const VistelModel& m, eng::LineWriter& out);  // ryuka.dat
void OUTDSK(const VistelModel& m, eng::LineWriter& out); // hq.dsk

// The whole run on a frame, in vistel_run.cpp.
void RunVistel(eng::RunFrame& frame);

} // namespace vistel
