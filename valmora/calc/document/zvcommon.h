#pragma once
// The case line of the engine control files and the paths of the data files of a case
// folder; the program starts of programstart.h come with it.
#include "platform/jet/jet.h"
#include "shared/common/programstart.h"
#include "shared/store/sectionkind.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The case line of the engine control files and a case folder's data file paths.
namespace mdlZvCommon {

// A case's row of the case register as a run takes it: the case line heading two engine
// control files and the case's section kind (none for a code that names no kind).
struct CaseEntry {
    std::string line;
    std::optional<SectionKind> kind;
};
// Throws when the row cannot be read or lacks a value.
CaseEntry ReadCaseEntry(jet::Database& index, std::int16_t caseNo);

// The case line of ReadCaseEntry; none after the error box.
std::optional<std::string> BackupDbListStr2(jet::Database& index, std::int16_t caseNo);

// A new numbered folder parent/prefix<n>, n counting on from the previous call of the run,
// made whole: `fill` writes its files into a tree being made beside it
// (files::makeTreeFolder), which takes the folder's name once it is on the disk with them, so
// that no power cut leaves the folder without its files (the start removes what a cut leaves
// of the tree). The name is taken on the disk in one step (files::placeTree): a number another
// program or window takes meanwhile is never shared, and the tree goes on to the next one.
// `start` receives the counter at entry. "" when every number is taken, or after
// the error box.
std::string MakeTmpDir(const std::string& parent, const std::string& prefix, std::int32_t& start, std::int32_t largest,
                       const std::function<void(const std::string& making)>& fill);

// Batch lines ending in CR LF; paths are quoted, so that a blank in one keeps it one word.
std::string BatCopyLine(const std::string& source, const std::string& destination);
std::string BatMoveLine(const std::string& source, const std::string& destination);
std::string BatDelLine(const std::string& path);

// Files of a case folder <root>/河道データ/data_NN.
std::string Path_Data71Dat(const std::string& root, std::int16_t caseNo);
std::string Path_Data712Dat(const std::string& root, std::int16_t caseNo);
std::string Path_Data713Dat(const std::string& root, std::int16_t caseNo);
std::string Path_Data714Dat(const std::string& root, std::int16_t caseNo);
std::string Path_Data715Dat(const std::string& root, std::int16_t caseNo);
std::string Path_Data716Dat(const std::string& root, std::int16_t caseNo);
std::string Path_Data717Dat(const std::string& root, std::int16_t caseNo);
std::string Path_Data7312Dat(const std::string& root, std::int16_t caseNo);
std::string Path_Data7313Dat(const std::string& root, std::int16_t caseNo);
std::string Path_OudanWrk(const std::string& root, std::int16_t caseNo);
std::string Path_PavlekWrk(const std::string& root, std::int16_t caseNo);
std::string Path_FlowDsk(const std::string& root, std::int16_t caseNo);
std::string Path_RyukaDat(const std::string& root, std::int16_t caseNo);
std::string Path_Hyouka(const std::string& root, std::int16_t caseNo);
std::string Path_Fig1Plt(const std::string& root, std::int16_t caseNo);
std::string Path_Fig2Plt(const std::string& root, std::int16_t caseNo);
std::string Path_Fig3Plt(const std::string& root, std::int16_t caseNo);
std::string Path_Fig4Plt(const std::string& root, std::int16_t caseNo);
// Case -1 means the current multi-case set, whose hq.dsk the caller names.
std::string Path_HqDsk(const std::string& root, std::int16_t caseNo, const std::string& currentSetHqDsk = {});
// <root>/simulate/hq.dsk
std::string Path_SimHqDsk(const std::string& root);

} // namespace mdlZvCommon
