#include "engines/common/runframe.h"

#include "platform/files/files.h"
#include "platform/files/replace.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <utility>

namespace eng {

const char* const kStopLine = "Stop - Program terminated.";
const char* const kPausePrompt = "Pause - Please enter a blank line (to continue) or a DOS command.";

RunFrame::RunFrame(EngineTraits traits, std::ostream& console, std::istream& input, std::string dir)
    : traits_(std::move(traits)), console_(console), input_(input), dir_(std::move(dir))
{
}

RunFrame::~RunFrame() = default;

std::string RunFrame::inDir(const std::string& name) const
{
    std::filesystem::path p(name);
    if (p.is_absolute() || dir_.empty() || dir_ == ".")
        return name;
    return (std::filesystem::path(dir_) / p).string();
}

void RunFrame::OpenRunFiles()
{
    if (!traits_.marker.empty()) {
        const std::string marker = files::resolve(inDir(traits_.marker));
        if (files::writeWhole(marker, [](std::ostream&) {}) != files::Replaced::Done)
            Abort(traits_.marker + ": ファイルを作成できません");
        // On the disk before any output: a power cut that takes the marker back would leave
        // what the run wrote so far to read as its results.
        if (!files::flushNameOf(marker))
            Abort(marker + ": ファイルに書き込めません。" + files::causeText(marker, errno));
    }
    if (!traits_.log.empty())
        log_ = LineWriter(inDir(traits_.log), LineWriter::Overflow::Written);
}

FixedFile RunFrame::ReadControlFile()
{
    return FixedFile::readBytes(inDir(traits_.controlFile));
}

namespace {

// Why a control line cannot be taken: a NUL would cut a path short, and a byte that is no CP932
// text would be read as another character.
std::string badControlLine(const FixedRecord& line)
{
    const std::size_t nul = line.bytes().find('\0');
    if (nul != std::string_view::npos)
        return line.source() + " " + std::to_string(line.lineNo()) + " 行目 " + std::to_string(nul + 1) +
               " 桁目: NUL 文字があります";
    return notCp932(line);
}

} // namespace

std::vector<FixedRecord> RunFrame::ControlLines(const FixedFile& control, int count, int width,
                                                std::initializer_list<int> outputs)
{
    std::vector<FixedRecord> lines;
    const int present = std::min(count, static_cast<int>(control.size()));
    for (int i = 0; i < present; ++i) {
        const FixedRecord& r = control[static_cast<std::size_t>(i)];
        lines.emplace_back(r.raw(1, width), r.source(), r.lineNo());
    }
    // The outputs that can be named go first, whatever else is wrong with the file. A NUL ends
    // a name where the system reads it: what the line names up to it goes too, though the
    // line then stops the run.
    for (int n : outputs) {
        if (n > present)
            continue;
        const FixedRecord& line = control[static_cast<std::size_t>(n - 1)];
        const FixedRecord named(std::string(line.bytes().substr(0, line.bytes().find('\0'))), line.source(), line.lineNo());
        if (!badControlLine(named).empty())
            continue;
        const std::string path = PathOf(FixedRecord(named.raw(1, width), named.source(), named.lineNo()));
        clearOutput(path);
        outputs_.push_back(path);
        written_.push_back(path);
    }
    if (present < count)
        throw InputError(traits_.controlFile + ": " + std::to_string(count) + " 行必要ですが " +
                         std::to_string(control.size()) + " 行しかありません");
    for (int i = 0; i < count; ++i)
        if (std::string bad = badControlLine(control[static_cast<std::size_t>(i)]); !bad.empty())
            throw InputError(bad);
    return lines;
}

std::vector<FixedRecord> RunFrame::ReadControlLines(int count, int width, std::initializer_list<int> outputs)
{
    return ControlLines(ReadControlFile(), count, width, outputs);
}

int RunFrame::ReadFixedInt(const FixedRecord& line, int width)
{
    return line.integer(1, width);
}

std::string RunFrame::PathOf(const FixedRecord& line) const
{
    std::string path = line.rest(1);
    while (!path.empty() && path.front() == ' ')
        path.erase(path.begin());
    return inDir(path);
}

void RunFrame::KeepReport(const std::string& path)
{
    std::erase(outputs_, path);
}

void RunFrame::clearOutput(const std::string& path)
{
    // A folder of that name is no output of a run: the writer names it when it cannot create the file.
    if (!files::exists(path) || files::isDirectory(path))
        return;
    if (!files::remove(path))
        Abort(path + ": 前回の計算結果を削除できません");
}

void RunFrame::WriteLog(const Formatted& line)
{
    log_.line(line);
}

void RunFrame::WriteConsole(const Formatted& line)
{
    // The console of this platform shows UTF-8.
    console_ << line.text() << '\n';
    console_.flush();
}

void RunFrame::WriteLogAndConsole(const std::vector<std::string>& lines, Order order)
{
    writeGroup(lines, lines, order);
}

void RunFrame::writeGroup(const std::vector<std::string>& logLines, const std::vector<std::string>& consoleLines,
                          Order order)
{
    auto toLog = [&] {
        for (const auto& l : logLines)
            WriteLog(l);
    };
    auto toConsole = [&] {
        for (const auto& l : consoleLines)
            WriteConsole(l);
    };
    if (order == Order::LogFirst) {
        toLog();
        toConsole();
    } else {
        toConsole();
        toLog();
    }
}

void RunFrame::Pause()
{
    WriteConsole(kPausePrompt);
    std::string ignored;
    std::getline(input_, ignored); // end of input counts as a blank line
}

void RunFrame::FatalBox(const std::vector<std::string>& lines, Order order)
{
    std::vector<std::string> logLines;
    for (const auto& l : lines)
        logLines.push_back(" " + l); // box lines reach the log one column further right
    writeGroup(logLines, lines, order);
    endStopped();
    Pause();
    WriteConsole(kStopLine);
    throw RunEnd{kExitStopped};
}

void RunFrame::StopAfterLines()
{
    endStopped();
    WriteConsole(kStopLine);
    throw RunEnd{kExitStopped};
}

void RunFrame::StopWithText(const std::string& text)
{
    endStopped();
    WriteConsole(text);
    throw RunEnd{kExitStopped};
}

void RunFrame::EndKeepingMarker(int exitCode)
{
    endStopped();
    throw RunEnd{exitCode};
}

void RunFrame::RemoveMarker()
{
    if (std::exchange(markerGone_, true))
        return;
    closeLog();
    // The outputs and the log, then the folders they lie in, each taken once.
    std::vector<std::string> named = written_, flushed, folders;
    if (!traits_.log.empty())
        named.push_back(inDir(traits_.log));
    for (const std::string& path : named)
        if (files::exists(path) && !files::isDirectory(path))
            flushed.push_back(files::resolve(path));
    for (const std::string& path : flushed) {
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        const std::string folder = parent.empty() ? std::string(".") : files::resolve(parent.string());
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    for (const auto* list : {&flushed, &folders})
        for (const std::string& path : *list)
            if (!(list == &flushed ? files::flushFile(path) : files::flushFolder(path))) {
                markerGone_ = false;
                Abort(path + ": ファイルに書き込めません。" + files::causeText(path, errno));
            }
    if (traits_.marker.empty())
        return;
    // A marker that stays says the run stopped: the results stay unshown, and the console
    // says why the end was not normal.
    const std::string marker = inDir(traits_.marker);
    if (!files::remove(marker)) {
        WriteConsole(" " + marker + ": エラーマーカーを削除できません");
        throw RunEnd{kExitAbnormal};
    }
    if (!files::flushNameOf(marker)) {
        WriteConsole(" " + marker + ": エラーマーカーを削除できません。" + files::causeText(marker, errno));
        throw RunEnd{kExitAbnormal};
    }
}

void RunFrame::FinishRun()
{
    RemoveMarker();
    if (traits_.stopLineAtNormalEnd)
        WriteConsole(kStopLine);
    throw RunEnd{kExitNormal};
}

void RunFrame::Abort(const std::string& message)
{
    // The log itself may be what failed (a full disk): the console still gets the message.
    try {
        if (log_.isOpen())
            WriteLog(" " + message);
    } catch (const InputError&) {
    }
    try {
        endStopped();
    } catch (const InputError&) {
    }
    WriteConsole(" " + message);
    throw RunEnd{kExitAbnormal};
}

void RunFrame::closeLog()
{
    log_.close();
}

// What the run wrote is cut short or carries values that did not fit: no later engine may take
// it for a result, nor an earlier run's file of the same name (those went at the start).
void RunFrame::endStopped()
{
    const std::vector<std::string> outputs = std::exchange(outputs_, {});
    for (const std::string& path : outputs)
        if (files::exists(path) && !files::isDirectory(path) && !files::remove(path))
            WriteConsole(" " + path + ": 途中までの計算結果を削除できません");
    closeLog();
}

int runEngine(const EngineTraits& traits, const std::function<void(RunFrame&)>& body, std::ostream& console,
              std::istream& input, const std::string& dir)
{
    RunFrame frame(traits, console, input, dir);
    try {
        try {
            body(frame);
            frame.FinishRun();
        } catch (const InputError& e) {
            frame.Abort(e.what());
        } catch (const std::bad_alloc&) {
            frame.Abort("メモリが足りません");
        } catch (const std::exception& e) {
            frame.Abort(e.what());
        }
    } catch (const RunEnd& end) {
        return end.exitCode;
    }
    return kExitAbnormal;
}

int runEngine(const EngineTraits& traits, const std::function<void(RunFrame&)>& body)
{
    return runEngine(traits, body, std::cout, std::cin, ".");
}

} // namespace eng
