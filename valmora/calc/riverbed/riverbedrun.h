#pragma once
// The riverbed run of a condition set without widgets: the check of what Durnel would stop
// on, the earlier run's files removed, the engines' control files and the condition and data
// files the run reads, and whether the set's last run ended. CP932, one record a line, CR LF;
// every path written is full.
#include "platform/jet/jet.h"
#include "shared/common/runoutcome.h"
#include "shared/store/sectionkind.h"

#include <cstdint>
#include <optional>
#include <string>

class clsDoc;
class clsKasyoCond;
class clsKasenMasterMdb;

namespace riverbedrun {

// What a riverbed run's files name and carry.
struct RiverbedRun {
    std::string caseDir;
    std::string simulateDir;
    std::int16_t caseNo = 0;
    std::optional<SectionKind> sectionKind; // none leaves out DURNEL.INP line 5
};

// The document's river database of sediment inputs; throws when it or the condition set is
// missing.
clsKasenMasterMdb* KasenOf(clsDoc& doc);

// Checks the inputs of a riverbed run of the saved case (the document's condition set and
// river database, the case database the last save wrote): 0 when the run may start, nonzero
// after the warnings that say why not.
[[nodiscard]] std::int16_t KasyoCalcValid(const std::string& root, std::int16_t caseNo, std::optional<SectionKind> kind,
                                          clsDoc& doc);

// Before the batch: the last riverbed batch's results go when it did not end, the engines'
// logs, markers and control files go, and so do the set's results and work files, so that
// what a list, chart or log shows afterwards is this run's, or nothing.
void DeletePreviousRiverbedFiles(const RiverbedRun& run, clsKasyoCond& cond);

// TOBRIN.INP, OSTRIN.INP, DURNEL.INP, Kasyojou01.Dat and Kasyojou02.Dat in that order;
// errors reach the caller.
void WriteRiverbedControlFiles(const RiverbedRun& run, clsKasyoCond& cond, const clsKasenMasterMdb& kasen);

// Kind 0 porosity into Dataku.Dat, kind 1 exchange-layer thickness into Datakok.Dat: one
// line per distinct distance mark of the main river's sections. 0, or -1 after the box.
[[nodiscard]] std::int16_t KasyoCalcReady_Layer(const RiverbedRun& run, clsKasyoCond& cond, clsKasenMasterMdb& kasen,
                                                jet::Database& work, int kind, const std::string& path);
// The main river's hydrograph into Datahy.Dat. 0, or -1 after the box.
[[nodiscard]] std::int16_t KasyoCalcReady_Hydro(const RiverbedRun& run, clsKasenMasterMdb& kasen, jet::Database& work);
// The three in order, each only after the previous one succeeded.
[[nodiscard]] std::int16_t KasyoCalcReady(const RiverbedRun& run, clsKasyoCond& cond, clsKasenMasterMdb& kasen,
                                          jet::Database& work);

// The set's last run, as its lists, its chart and the log view ask for it.
runoutcome::Outcome Outcome(const std::string& simulateDir, clsKasyoCond& set);
// "" when the set's last run ended, else what they say instead.
std::string Refusal(const std::string& simulateDir, clsKasyoCond& set);
// What the set's last run said of a step that took a whole hydrograph block at the block
// end's discharge (its line of Durnel.log, without the leading blank), so that a list of its
// results says how finely they resolve the hydrograph; "" when the run said nothing of the
// kind or the simulate folder's log is another run's.
std::string StepOverABlock(const std::string& simulateDir, clsKasyoCond& set);
// The word that the set's last run ended, or none after the warning box of the refusal.
std::optional<runoutcome::Ended> Word(const std::string& simulateDir, clsKasyoCond& set);

} // namespace riverbedrun
