#include "valmora/calc/controller/plotpicker.h"

#include "shared/common/apppaths.h"
#include "platform/files/discard.h"
#include "platform/msg/msg.h"
#include "valmora/calc/plots/zvquillot.h"
#include "valmora/calc/flow/stoppedrun.h"

FormBkupSelFutouRules::FormBkupSelFutouRules(clsKadoComm& comm, jet::Database& index, std::string rootDir,
                                             Module3::TextWidth width)
    : comm_(comm), index_(index), rootDir_(std::move(rootDir)), width_(std::move(width))
{
}

void FormBkupSelFutouRules::FormInit()
{
    lines.clear();
    cases_.clear();
    for (const Module3::CaseLine& line : Module3::CaseLines(index_)) {
        lines.push_back(Module3::CaseListLine(line, stoppedrun::CaseRuns(apppaths::GetCaseDir(rootDir_, line.caseNo)), width_));
        cases_.push_back(line.caseNo);
    }
}

int FormBkupSelFutouRules::Ok(int selected)
{
    if (selected < 0 || selected >= int(cases_.size())) {
        msg::box("データが選択されていません。", msg::Exclamation, std::string("警告"));
        return 0;
    }
    // The start's result is not used: a failed start has shown its own box.
    return StartFutouPlot(comm_, index_, rootDir_, SyoriKind, cases_[std::size_t(selected)]);
}

int StartFutouPlot(clsKadoComm& comm, jet::Database& index, const std::string& rootDir, FutouPlot kind,
                   std::int16_t caseNo)
{
    // A plot of a run that did not end would show an earlier run's, or nothing.
    const std::optional<runoutcome::Ended> ended = comm.FlowResult(caseNo);
    if (!ended)
        return 0;
    // A range that cannot be read has said why; a plot over 0 to 0 would follow.
    const std::optional<clsKadoComm::Range> range = comm.CaseRange(index, caseNo);
    if (!range)
        return 0;
    const float begin = range->begin, end = range->end;
    clsZvQuillot plot(index, rootDir);
    // A start that failed has shown its own box; the splash follows either way.
    switch (kind) {
    case FutouPlot::Profile:
        discard(plot.Plot_Jyudan(*ended, caseNo, begin, end), DiscardReason::AlreadyReported);
        return PlotSplashMs::Profile;
    case FutouPlot::CrossSections:
        discard(plot.Plot_Oudan(*ended, caseNo, begin, end), DiscardReason::AlreadyReported);
        return PlotSplashMs::Sections;
    case FutouPlot::Characteristics:
        discard(plot.Plot_Tokusei(*ended, caseNo, begin, end), DiscardReason::AlreadyReported);
        return PlotSplashMs::Sections;
    case FutouPlot::None:
        break;
    }
    return 0;
}
