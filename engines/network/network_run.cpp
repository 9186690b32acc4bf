// The driver of both builds: control file, files of the run, the steps and the two ends.
#include "engines/network/network.h"
#include "engines/network/network_texts.h"

#include "engines/common/runframe.h"

namespace network {

eng::EngineTraits traitsOf(Build build)
{
    if (build == Build::Selmar)
        return {"SELMAR.INP", "Selmar.err", "Selmar.log", false};
    return {"TOBRIN.INP", "Tobrin.err", "Tobrin.log", true};
}

namespace {

constexpr int kControlWidth = 255;
constexpr int kTobrinEntryWidth = 256; // the control entry Tobrin keeps, its last byte blank

std::vector<std::string> failureNotice(Build build, const eng::FixedRecord& checkLine)
{
    const std::string pointer =
        build == Build::Selmar ? std::string(text::kNoticeSelmarLog) : checkLine.text(1, kTobrinEntryWidth);
    return {text::kNoticeFrame, text::kNoticeError, pointer, text::kNoticeAdvice, text::kNoticeFrame};
}

} // namespace

void RunNetwork(eng::RunFrame& frame, Build build)
{
    const bool selmar = build == Build::Selmar;
    const std::vector<eng::FixedRecord> control = frame.ReadControlLines(3, kControlWidth, {2, 3});
    const std::string workPath = frame.PathOf(control[1]);
    const std::string checkPath = frame.PathOf(control[2]);
    // The check file shows what was read, also when the run stops; the work file does not stay.
    frame.KeepReport(checkPath);
    frame.OpenRunFiles();
    eng::FixedFile conditions = eng::FixedFile::read(frame.PathOf(control[0]));
    eng::LineWriter work(workPath);
    eng::LineWriter check(checkPath);

    NetworkModel m;
    m.report = [&](const eng::Formatted& line) {
        if (selmar)
            frame.WriteLog(line);
        check.line(line); // a value too wide for its field stops the run once the line is there
    };

    int inputFlag = 0;
    try {
        inputFlag = RED721(m, conditions);
    } catch (const eng::InputError& e) {
        // The check file keeps the echo up to the unreadable line and says why it ends there.
        check.line(std::string(" ") + e.what());
        check.close();
        frame.Abort(e.what());
    }
    const int checkFlag = CHK721(m);
    int networkFlag = 0;
    if (inputFlag == 0 && checkFlag == 0) {
        networkFlag = NETSET(m);
        if (networkFlag == 0)
            for (const eng::Formatted& line : NETOUT(m))
                work.line(line);
    }
    if (inputFlag + checkFlag + networkFlag == 0) {
        work.close();
        check.close();
        return; // the normal end deletes the marker
    }

    const std::vector<std::string> notice = failureNotice(build, control[2]);
    work.close();
    check.close();
    if (selmar) {
        for (const std::string& line : notice)
            frame.WriteConsole(line);
    } else {
        frame.WriteLogAndConsole(notice, eng::Order::LogFirst);
    }
    // A failed check leaves its check file and no work file: the marker stays, and the status
    // says the run wrote no result (the batch goes on whatever the status).
    if (frame.traits().stopLineAtNormalEnd)
        frame.WriteConsole(eng::kStopLine);
    frame.EndKeepingMarker(eng::kExitStopped);
}

} // namespace network
