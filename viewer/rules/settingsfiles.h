#pragma once
// The viewer's display settings and its two settings files in the data root's bin folder:
// Quillet.ini [HyoujiKoumoku] (items, value range, range mode) and Quillet.prm [Parameter]
// (distance range and its limits). The main program writes some of the same keys before a
// plot, so that a new viewer shows the new plot's range.
#include "shared/printarea/prnarea.h"

#include <cstdint>
#include <string>

namespace viewer {

// What the plot window shows and the print-area files carry, plus the plot in view.
struct DisplaySettings : PrintAreaValues {
    std::int16_t gintPlotFileKind = 0;
    std::string gstrPath_Plot;
    std::string gstrTitle;
};

// Each key in the files' order; a missing key gives its default. A value that does not
// convert gets its default too, is reported once, and the keys after it are still read.
void ReadIni(const std::string& iniPath, DisplaySettings& settings);
void ReadParam(const std::string& prmPath, DisplaySettings& settings);
// True when every key was written; otherwise false after the warning box.
[[nodiscard]] bool WriteIni(const std::string& iniPath, const DisplaySettings& settings);
[[nodiscard]] bool WriteParam(const std::string& prmPath, const DisplaySettings& settings);

} // namespace viewer
