#pragma once
// A river data file imported without the dialogs, as the import dialog of its kind does
// it in replace mode: the river named on the file's first line, every survey year. What the
// dialogs would show (the question before the run, the fault count) goes to the message
// service; `openLog` is called when faults were logged.
#include "pellock/rules/registration/pellockstate.h"

#include <functional>
#include <string>

namespace pellock {

// `kind` is the import kind number of the Read menu: 1 flow distribution, 2 plan sections,
// 3 present sections, 4 plan levees, 5 bed material, 6 vegetation, 7 structures, 8 trace
// levels, 9 observed levels. True when the file was stored; false after a box that says why.
[[nodiscard]] bool ImportRiverFile(PellockState& state, int kind, const std::string& path,
                                   const std::function<void(const std::string&)>& openLog);

} // namespace pellock
