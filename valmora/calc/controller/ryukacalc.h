#pragma once
// The flow-capacity run's files: hyouka, VISTEL.INP, the batch VistelM.bat that runs the
// flow batch once per sample, and the marker that says a batch of the data root is under
// way, with the restore of what an interrupted batch left set aside.
#include "valmora/calc/capacity/ryukaryuryo.h"

#include <string>
#include <utility>
#include <vector>

namespace ryuka {

// A regular flow file of the case and its name while a batch has it set aside.
struct AsideFile {
    const char* regular;
    const char* aside;
    bool inSimulate; // in <root>/simulate, not in the case folder
    // Set aside by the program before it writes the sample runs' control files, not by the
    // batch: the last flow run's control files and its engines' logs and markers.
    bool beforeBatch = false;
};
const std::vector<AsideFile>& SetAsideFiles();
// Sets aside the files set aside before the batch; errors are thrown.
void SetAsideBeforeBatch(const std::string& simulateDir);

// Lines of VISTEL.INP: the level, N, per input its data7311.dat and riv.jkn, the outputs.
std::vector<std::string> VistelInpLines(int hyouka, const std::vector<std::pair<std::string, std::string>>& inputs,
                                        const std::string& hqDsk, const std::string& ryukaDat);
// Replaces the file with the lines in CP932, each ended by CR LF; errors are thrown.
void WriteLines(const std::string& path, const std::vector<std::string>& lines);

// The text of VistelM.bat (UTF-8, CR LF): set aside, one flow run per sample (a sample
// whose flow run stopped keeps its engine's marker, in simulate under the sample's name, and
// no result), the case's files put back, the marker removed, then the H-Q batch, whose
// status the batch ends with, under a marker of its own that goes once it wrote its results,
// the samples removed however it ended, and the end line saying whether it did.
std::string VistelMBatText(const std::string& caseDir, const std::string& simulateDir,
                           const std::vector<clsSampleCond>& samples, const std::string& marker);

// <root>/simulate/VistelM.run: the case folder, then each sample's condition file and
// result folder.
std::string MarkerPath(const std::string& root);
void WriteMarker(const std::string& root, const std::string& caseDir, const std::vector<clsSampleCond>& samples);
// A process of this machine runs the batch file (a terminal or the interpreter on it).
bool BatchRunning(const std::string& batchPath);

// The samples' result folders fto<NNNNN> in 河道データ.
std::vector<std::string> SampleFolders(const std::string& root);

enum class Leftovers { None, Restored, Running, Stayed };
struct Restore {
    Leftovers state = Leftovers::None;
    std::string stayed; // Stayed: the file that could not be put back or removed, and why
};
// What a batch that no longer runs left: every sample folder goes (a batch removes its own,
// one cut off leaves them); with its marker, every set-aside file is put back over its
// regular name, the samples' condition files are removed and the marker goes. Running: a
// batch still runs, nothing is touched. Stayed: a file could not be put back or removed; the
// marker stays for the next try.
[[nodiscard]] Restore RestoreLeftovers(const std::string& root);

} // namespace ryuka
