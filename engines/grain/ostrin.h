#pragma once
// The routines of Ostrin, in the order the run calls them.
#include "engines/grain/ostrin_model.h"
#include "engines/common/runframe.h"

namespace ostrin {

extern const eng::EngineTraits kTraits;

// The input files, read once.
struct OstrinInputs {
    eng::FixedFile conditions; // Kasyojou01.Dat
    eng::FixedFile samples;    // data714.dat
    eng::FixedFile porosity;   // Dataku.Dat
    eng::FixedFile exchange;   // Datakok.Dat
};

// Grain classes and the porosity and exchange-layer settings.
void RJYOKEN2(OstrinModel& m, OstrinInputs& in, eng::RunFrame& frame);
// Samples, then their porosity and exchange-layer thickness.
void RZAIRYO(OstrinModel& m, OstrinInputs& in, eng::RunFrame& frame);
// Class fractions of every sample and the class diameters. Returns the samples (0-based)
// whose curve puts nothing into any class; their fractions stay 0.
std::vector<int> KZAIRYO(OstrinModel& m);
void OUTPUT(const OstrinModel& m, eng::LineWriter& out);

// " 河川名 <river> 距離標 <km>" of a sample (0-based), for reports.
std::string SampleName(const OstrinModel& m, int s);
// Writes the report lines to the log and the console and stops with " SUB:INPUT ".
[[noreturn]] void StopWithReports(eng::RunFrame& frame, const std::vector<std::string>& lines);

// The whole run on a frame.
void RunOstrin(eng::RunFrame& frame);

} // namespace ostrin
