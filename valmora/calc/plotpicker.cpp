/*
 * Lists the saved cases and starts a plot of the one picked. FormInit must run first: it fills the
 * shown lines and the case numbers side by side, so a row index finds its case. Ok checks that
 * index, has DispPlot pass the case and its two end distances to the plot for SyoriKind, and
 * returns that kind's PlotSplashMs value.
 */
#include "plotpicker.h"

#include "apppaths.h"
#include "msg.h"
#include "zvquillot.h"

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
        lines.push_back(Module3::CaseListLine(line, KadoComm::GetCaseDir(rootDir_, line.caseNo), width_));
        cases_.push_back(line.caseNo);
    }
}

int FormBkupSelFutouRules::Ok(int selected)
{
    // DispPlot indexes cases_ unchecked, so a missing row must stop here; with an empty list no
    // index passes.
    if (selected < 0 || selected >= int(cases_.size())) {
        msg::box("データが選択されていません。", msg::Exclamation, std::string("警告"));
        return 0;
    }
    if (SyoriKind == FutouPlot::None)
        return 0;
    DispPlot(selected);
    return SyoriKind == FutouPlot::Profile ? PlotSplashMs::Profile : PlotSplashMs::Sections;
}

void FormBkupSelFutouRules::DispPlot(int selected)
{
    const std::int16_t caseNo = cases_[std::size_t(selected)];
    const float begin = comm_.Dist(index_, caseNo, true);
    const float end = comm_.Dist(index_, caseNo, false);
    clsZvQuillot plot(index_, rootDir_);
    switch (SyoriKind) {
    case FutouPlot::Profile: plot.Plot_Jyudan(caseNo, begin, end); break;
    case FutouPlot::CrossSections: plot.Plot_Oudan(caseNo, begin, end); break;
    case FutouPlot::Characteristics: plot.Plot_Tokusei(caseNo, begin, end); break;
    case FutouPlot::None: break;
    }
}
