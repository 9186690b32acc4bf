#include "engines/common/runframe.h"

#include "platform/files/files.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace eng {

const char* const kStopLine = "Stop - Program terminated.";
const char* const kPausePrompt = "Pause - Please enter a blank line (to continue) or a DOS command.";

RunFrame::RunFrame(EngineTraits traits, std::ostream& console, std::istream& input, std::string dir)
    : traits_(std::move(traits)), console_(console), input_(input), dir_(std::move(dir))
{
    forgetOverflowedFields();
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
        std::ofstream marker(files::resolve(inDir(traits_.marker)), std::ios::binary | std::ios::trunc);
        if (!marker)
            Abort(traits_.marker + ": ファイルを作成できません");
    }
    if (!traits_.log.empty())
        log_ = LineWriter(inDir(traits_.log), LineWriter::Overflow::Written);
}

FixedFile RunFrame::ReadControlFile()
{
    return FixedFile::read(inDir(traits_.controlFile));
}

std::vector<FixedRecord> RunFrame::ReadControlLines(int count, int width)
{
    FixedFile file = ReadControlFile();
    if (static_cast<int>(file.size()) < count)
        throw InputError(traits_.controlFile + ": " + std::to_string(count) + " 行必要ですが " +
                         std::to_string(file.size()) + " 行しかありません");
    std::vector<FixedRecord> lines;
    for (int i = 0; i < count; ++i) {
        const FixedRecord& r = file[static_cast<std::size_t>(i)];
        lines.emplace_back(r.raw(1, width), r.source(), r.lineNo());
    }
    return lines;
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

std::string RunFrame::OutputOf(const FixedRecord& line)
{
    std::string path = PathOf(line);
    clearOutput(path);
    return path;
}

void RunFrame::clearOutput(const std::string& path)
{
    // A folder of that name is no output of a run: the writer names it when it cannot create the file.
    if (!files::exists(path) || files::isDirectory(path))
        return;
    if (!files::remove(path))
        Abort(path + ": 前回の計算結果を削除できません");
}

void RunFrame::WriteLog(const std::string& line)
{
    log_.line(line);
}

void RunFrame::WriteConsole(const std::string& line)
{
    // The console of this platform shows UTF-8.
    forgetOverflowedFields();
    console_ << line << '\n';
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
    closeLog();
    Pause();
    WriteConsole(kStopLine);
    throw RunEnd{kExitStopped};
}

void RunFrame::StopAfterLines()
{
    closeLog();
    WriteConsole(kStopLine);
    throw RunEnd{kExitStopped};
}

void RunFrame::StopWithText(const std::string& text)
{
    closeLog();
    WriteConsole(text);
    throw RunEnd{kExitStopped};
}

void RunFrame::EndKeepingMarker(int exitCode)
{
    closeLog();
    throw RunEnd{exitCode};
}

void RunFrame::FinishRun()
{
    closeLog();
    if (!traits_.marker.empty())
        files::remove(inDir(traits_.marker));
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
        closeLog();
    } catch (const InputError&) {
    }
    WriteConsole(" " + message);
    throw RunEnd{kExitAbnormal};
}

void RunFrame::closeLog()
{
    log_.close();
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
