#pragma once
// The plot starts: for each plot the engine's control file, the print area of the plot
// kind and the viewer's settings are written, then the plot batch is started hidden in
// the simulate folder with the plot file as its argument, an earlier plot file removed. The
// batch runs the plot engine and then the viewer; nothing here waits for either.
#include "platform/jet/jet.h"
#include "shared/common/runoutcome.h"
#include "shared/printarea/page.h"
#include "shared/printarea/prnarea.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How long the drawing splash stays over the window after a plot start: the batch needs
// longer for the plots of many sections.
namespace PlotSplashMs {
constexpr int Profile = 5000;  // profiles and the flow capacity
constexpr int Sections = 10000; // cross-sections and characteristics
} // namespace PlotSplashMs

// The plot starts: control file, print area and viewer settings, then the plot batch.
class clsZvQuillot {
public:
    // The index database holds the saved cases' rows (section kind, case line).
    clsZvQuillot(jet::Database& index, std::string rootDir);

    // Each returns the task identifier of the started batch, 0 when nothing was started
    // (after the box that says why). `begin` and `end` are the plotted range in km. A plot of
    // a run's results takes the word that the run ended: without it for the results' folder
    // nothing starts.
    [[nodiscard]] std::int64_t Plot_Jyudan(const runoutcome::Ended& ended, std::int16_t caseNo, float begin, float end);
    [[nodiscard]] std::int64_t Plot_Oudan(const runoutcome::Ended& ended, std::int16_t caseNo, float begin, float end);
    [[nodiscard]] std::int64_t Plot_Tokusei(const runoutcome::Ended& ended, std::int16_t caseNo, float begin, float end);
    // The flow-capacity plot of any H-Q file: a case's hq.dsk, a multi-case set's or an
    // edited copy, with the structures file (data716.dat) and the plot file to write.
    [[nodiscard]] std::int64_t Plot_Ryuka(const runoutcome::Ended& ended, const std::string& hqDsk, const std::string& data716,
                                          const std::string& plotFile, float begin, float end);
    // Plots of a saved case's sections without a flow run: WENDAR.INP is written too and
    // the Do batches run Wendar before the plot engine.
    [[nodiscard]] std::int64_t Plot_WendarJyudan(std::int16_t caseNo, float begin, float end);
    [[nodiscard]] std::int64_t Plot_WendarOudan(std::int16_t caseNo, float begin, float end);

    // The viewer alone on a case's plot file as the last plot run left it, in a normal
    // window: the task identifier, 0 after the box that says why.
    [[nodiscard]] std::int64_t PlotOnly_Jyudan(const runoutcome::Ended& ended, std::int16_t caseNo);  // fig1.plt, kind 2
    [[nodiscard]] std::int64_t PlotOnly_Oudan(const runoutcome::Ended& ended, std::int16_t caseNo);   // fig2.plt, kind 3
    [[nodiscard]] std::int64_t PlotOnly_Tokusei(const runoutcome::Ended& ended, std::int16_t caseNo); // fig4.plt, kind 4
    [[nodiscard]] std::int64_t PlotOnly_Ryuka(const runoutcome::Ended& ended, std::int16_t caseNo);   // fig3.plt, kind 1
    // WENDAR.INP of the case, then Wendar alone in a normal window.
    [[nodiscard]] std::int64_t WendarCalc(std::int16_t caseNo);

    const std::string& IniPath() const { return ini_; }
    const std::string& PrmPath() const { return prm_; }
    std::string SimulatePath(const char* name) const { return simulate_ + "/" + name; }

private:
    [[nodiscard]] std::int16_t Param_Write(float begin, float end);
    [[nodiscard]] std::int16_t QuilletIni_WriteAutoScale_True();
    [[nodiscard]] std::int16_t QuilletIni_Write_WendarJyudan();
    // The print area read, then Param_Write, the print area written back with auto-scale on
    // (the profile's computed water level on too, and its energy line as given), AutoScale in
    // Quillet.ini. False, writing nothing, after the box of a print area that cannot be read.
    [[nodiscard]] bool PrepareKind(PrintAreaFile kind, float begin, float end, std::optional<std::int16_t> energyLine = {});
    // The user's energy-line setting that a river-data profile held: put back into
    // Quillet.ini and returned, and no longer held. None when nothing is held.
    std::optional<std::int16_t> TakeHeldEnergyLine();
    // `source` says whose profile data (flow.dsk) and section file (oudan.wrk) the plot
    // engine reads: the flow run's, or the ones Wendar writes under names of its own so
    // that a plot of the sections never replaces a flow run's results.
    enum class PlotSource { FlowRun, Wendar };
    [[nodiscard]] std::int16_t JyudanReady(std::int16_t caseNo, float begin, float end, PlotSource source);
    [[nodiscard]] std::int16_t OudanReady(std::int16_t caseNo, float begin, float end, PlotSource source);
    [[nodiscard]] std::int16_t WendarCalcReady(std::int16_t caseNo);
    // What Wendar writes into the case folder, which its runs remove first.
    std::vector<std::string> WendarOutputs(std::int16_t caseNo) const;
    // The clean-up before a plot batch, before anything of the run is written: the control
    // file, the plot file, the batch's log and `more`; throws naming a file that stays.
    void RemoveEarlierPlot(const char* batch, const char* control, const std::string& plotFile,
                           std::vector<std::string> more = {});
    std::int64_t StartBatch(const char* batch, const std::string& plotFile);
    std::string InCase(std::int16_t caseNo, const char* name) const;
    std::int64_t StartViewer(const runoutcome::Ended& ended, const char* kind, std::int16_t caseNo, const char* plotFile,
                             const char* caller);

    jet::Database& index_;
    std::string root_;
    std::string simulate_;
    std::string ini_;
    std::string prm_;
    clsPrnArea prnArea_;
    clsPage page_;
};
