#pragma once
// The routines of Wendar, in the order the run calls them.
#include "engines/common/fixed.h"
#include "engines/common/runframe.h"
#include "engines/dbplot/wendar_model.h"

namespace wendar {

extern const eng::EngineTraits kTraits;

// WENDAR.INP: the case line, the section kind and the paths.
void FILSET(WendarModel& m, eng::RunFrame& frame);
// The sections as written: no point compression, no pile unit, no interval defaults.
void DREAD(WendarModel& m, eng::FixedFile& sections, eng::RunFrame& frame);
void O_OUT(const WendarModel& m, eng::LineWriter& out); // oudan.wrk
void J_OUT(const WendarModel& m, eng::LineWriter& out); // flow.dsk
void LIST(const WendarModel& m, eng::LineWriter& out);  // dbinf.dat

// The whole run on a frame, in wendar_run.cpp.
void RunWendar(eng::RunFrame& frame);

namespace msg {
// The section limit box; `reading` is the number of the section being read.
std::vector<std::string> sectionLimit(int reading);
std::vector<std::string> pointLimit(const std::string& river, const std::string& km, int points);
} // namespace msg

} // namespace wendar
