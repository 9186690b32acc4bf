#include "valmora/calc/flow/stoppedrun.h"

#include "platform/files/files.h"
#include "shared/common/filewrite.h"

#include <fstream>
#include <iterator>

namespace stoppedrun {

namespace {

// The engines tell that the run did not end: one stopped or has not ended, or its result is
// empty, or the engineer closed its console. Every engine ended with the results gone is a run
// whose results a save removed.
bool enginesStopped(const runoutcome::Outcome& run)
{
    return !run.ended && !run.running && run.lastRun && (!run.engine.empty() || run.empty || run.closed);
}

Module3::RunMark mark(const runoutcome::Outcome& run, bool stopped)
{
    if (run.running)
        return Module3::RunMark::Running;
    return run.ended ? Module3::RunMark::Ended : stopped ? Module3::RunMark::Stopped : Module3::RunMark::None;
}

std::string removedBySave() { return runoutcome::RemovedBySaveText(runoutcome::Batch::Flow); }

void record(const std::string& caseDir, const std::string& text)
{
    try {
        filewrite::replace(Path(caseDir), [&](std::ostream& out) { out << text; });
    } catch (const std::exception&) {
        // Without the record the case reads as without results, which it is.
    }
}

// The case's flow run stopped or has not ended yet, as the engines or the record tell; not
// when it ended, never ran, or ended and its results went with a later save of the case.
bool stopped(const std::string& caseDir, const runoutcome::Outcome& flow)
{
    if (flow.ended || flow.lastRun)
        return enginesStopped(flow);
    const std::string recorded = Text(caseDir);
    return !recorded.empty() && recorded != removedBySave();
}

} // namespace

std::string Path(const std::string& caseDir) { return caseDir + "/flowstop.txt"; }

void Keep(const std::string& caseDir, const runoutcome::Outcome& outcome)
{
    // Every engine ended and the results are gone: the case's save removed them.
    if (!outcome.closed && !outcome.running && outcome.engine.empty() && !outcome.empty) {
        KeepRemovedBySave(caseDir);
        return;
    }
    // The engine's log is gone with the next batch: the text names the engine alone. It reads
    // on from the case's name, which Refusal puts before it.
    std::string text = "不等流計算が終了していません。";
    if (outcome.closed)
        text += "前回の計算は、終了する前にコンソールが閉じられたため中止されました。";
    else if (outcome.engine.empty())
        text += "前回の計算が途中で止まりました。";
    else if (outcome.started)
        text += "前回の計算で " + outcome.engine + " が途中で止まりました。";
    else
        text += "前回の計算で " + outcome.engine + " が正常に終了しませんでした。";
    text += "不等流計算を実行し直してください。";
    record(caseDir, text);
}

void KeepRemovedBySave(const std::string& caseDir) { record(caseDir, removedBySave()); }

bool Ended(const std::string& caseDir, const runoutcome::Outcome& flow)
{
    if (flow.ended || flow.running)
        return flow.ended.has_value();
    if (flow.lastRun)
        return !enginesStopped(flow);
    return Text(caseDir) == removedBySave();
}

std::string Text(const std::string& caseDir)
{
    // Earlier versions recorded a save's removal as caused by changed inputs, which a save of
    // an unchanged case removes all the same: such a record reads as today's.
    static const std::string earlierRemovedBySave =
        "不等流計算は終了しましたが、その後ケースが保存されて入力が変わったため、その結果は削除されました。"
        "不等流計算を実行し直してください。";
    std::ifstream in(files::resolve(Path(caseDir)), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return text == earlierRemovedBySave ? removedBySave() : text;
}

std::string Refusal(std::int16_t caseNo, const std::string& caseDir, const runoutcome::Outcome& flow)
{
    const std::string whose = runoutcome::OfCase(caseNo);
    if (flow.ended || flow.lastRun)
        return runoutcome::Refusal(runoutcome::Batch::Flow, flow, whose);
    const std::string recorded = Text(caseDir);
    return recorded.empty() ? runoutcome::Refusal(runoutcome::Batch::Flow, flow, whose) : whose + recorded;
}

Module3::CaseRuns CaseRuns(const std::string& caseDir)
{
    const std::string simulate = runoutcome::SimulateOfCase(caseDir);
    const runoutcome::Outcome flow = runoutcome::Flow(simulate, caseDir);
    const runoutcome::Outcome capacity = runoutcome::Capacity(simulate, caseDir);
    Module3::CaseRuns runs{mark(flow, stopped(caseDir, flow)), mark(capacity, enginesStopped(capacity))};
    // The capacity list takes its levels from the case's flow run and refuses while that run
    // stands stopped: the capacity run is marked stopped with it, as the list says.
    if (runs.capacity == Module3::RunMark::Ended && runs.flow == Module3::RunMark::Stopped)
        runs.capacity = Module3::RunMark::Stopped;
    return runs;
}

} // namespace stoppedrun
