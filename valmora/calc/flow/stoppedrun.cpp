#include "valmora/calc/flow/stoppedrun.h"

#include "platform/files/files.h"
#include "shared/common/filewrite.h"

#include <fstream>
#include <iterator>

namespace stoppedrun {

std::string Path(const std::string& caseDir) { return caseDir + "/flowstop.txt"; }

void Keep(const std::string& caseDir, const runoutcome::Outcome& outcome)
{
    // The engine's log is gone with the next batch: the text names the engine alone.
    std::string text = "不等流計算が終了していません。";
    if (outcome.engine.empty())
        text += "前回の計算が途中で止まりました。";
    else if (outcome.started)
        text += "前回の計算で " + outcome.engine + " が途中で止まりました。";
    else
        text += "前回の計算で " + outcome.engine + " が正常に終了しませんでした。";
    text += "不等流計算を実行し直してください。";
    try {
        filewrite::replace(Path(caseDir), [&](std::ostream& out) { out << text; });
    } catch (const std::exception&) {
        // Without the record the case reads as without results, which it is.
    }
}

std::string Text(const std::string& caseDir)
{
    std::ifstream in(files::resolve(Path(caseDir)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Refusal(const std::string& caseDir, const runoutcome::Outcome& flow)
{
    if (flow.ended || flow.lastRun)
        return runoutcome::Refusal(runoutcome::Batch::Flow, flow);
    const std::string recorded = Text(caseDir);
    return recorded.empty() ? runoutcome::Refusal(runoutcome::Batch::Flow, flow) : recorded;
}

} // namespace stoppedrun
