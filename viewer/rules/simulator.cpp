/*
 * Runs the plot viewer from its arguments to its end or rerun. Main() takes a lock, parses the
 * arguments, derives the paths and builds the simulator, whose constructor reads the settings
 * files; DispPlot() then decides whether there is a plot to show. ReStart() saves the ranges,
 * starts the batch of the plot kind and ends this viewer. Ending destroys the simulator, and its
 * destructor writes the ini file.
 */
#include "viewer/rules/simulator.h"

#include "shared/common/apppaths.h"
#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "platform/settings/settings.h"

#include <QDir>
#include <QLockFile>
#include <QString>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace viewer {
namespace {

// Kinds 2 and 5, like 3 and 6, share a print area but not a batch. The batch name also locates the
// log that LastBatchLine() reads.
const PlotKind Kinds[] = {
    {1, "流下能力図", PrintAreaFile::FlowCapacity, "ryuka.bat", "Ryuka"},
    {2, "水位縦断図", PrintAreaFile::Profile, "Jyudan.bat", "Jyudan"},
    {3, "河道横断図", PrintAreaFile::CrossSection, "oudan.bat", "Oudan"},
    {4, "断面特性図", PrintAreaFile::Characteristics, "yarlow.bat", "Yarlow"},
    {5, "河道縦断図", PrintAreaFile::Profile, "DoJyudan.bat", "Wendar または Jyudan"},
    {6, "河道横断図", PrintAreaFile::CrossSection, "DoOudan.bat", "Wendar または Oudan"},
};

// The command line holds at most this many words.
constexpr std::size_t MaxWords = 101;

std::int16_t MsgWarning(const std::string& text) { return mdlMsgBox::MsgWarning(text, 0, {}); }

// The last line the batch's engines wrote: a batch started hidden appends its console to
// <batch>.log beside it, and the viewer is its last step, so the line is the stop's message.
std::string LastBatchLine(const std::string& simulate, const std::string& batch)
{
    std::ifstream in(files::resolve(simulate + "/" + batch + ".log"), std::ios::binary);
    std::string last;
    for (std::string line; std::getline(in, line);) {
        // Opened as binary, the lines keep their carriage return, which goes here with trailing
        // spaces. Blank lines never replace last, so a message followed by two empty lines is
        // still found; an absent log gives an empty text.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos)
            last = line.substr(first);
    }
    return last;
}

} // namespace

const PlotKind* FindPlotKind(std::int16_t kind)
{
    for (const PlotKind& k : Kinds)
        if (k.number == kind)
            return &k;
    return nullptr;
}

// The kind comes first in args and the plot path second, with no program name before them. Without
// arguments kind keeps the caller's value and path is cleared; a failed check leaves both as they
// were.
bool ChkArg(const std::vector<std::string>& args, std::int16_t& kind, std::string& path)
{
    if (args.size() > MaxWords) {
        MsgWarning("mdlMain.ChkArg");
        return false;
    }
    if (!args.empty()) {
        const double whole = std::nearbyint(numbers::Val(args[0]));
        if (whole < -32768 || whole > 32767) {
            MsgWarning("mdlMain.ChkArg");
            return false;
        }
        kind = std::int16_t(whole);
    }
    path = args.size() > 1 ? args[1] : std::string();
    return true;
}

Paths InitPaths(const std::string& rootDir, const std::string& programName)
{
    Paths p;
    p.root = rootDir;
    p.bin = files::resolve(rootDir + "/bin");
    p.simulate = files::resolve(rootDir + "/simulate");
    p.ini = p.bin + "/" + programName + ".ini";
    p.prm = p.bin + "/" + programName + ".prm";
    p.page = p.simulate + "/page";
    return p;
}

std::optional<std::string> ReadRootDir()
{
    try {
        return settings::readString("davidaz.ini", "DUZOZ", "ROOT_DIR", apppaths::DefaultRootDir(), 255);
    } catch (const settings::BadText& e) {
        MsgWarning(e.what());
        return std::nullopt;
    }
}

std::string ProgramName(const std::string& argv0)
{
    std::string name = std::filesystem::path(argv0).stem().string();
    // The cast matters because toupper is undefined for most negative values. quillet becomes
    // Quillet, and the rest of the name keeps its case.
    if (!name.empty())
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

clsSimulator::clsSimulator(DisplaySettings& form, const Paths& paths, const Host& host)
    : form_(form), paths_(paths), host_(host)
{
    ReadIni(paths_.ini, form_);
    ReadParam(paths_.prm, form_);
}

// Only the ini keys are saved here; the distance range reaches its file through Param_Write().
clsSimulator::~clsSimulator()
{
    discard(WriteIni(paths_.ini, form_), DiscardReason::AlreadyReported);
}

bool clsSimulator::DispPlot(const std::string& strPath)
{
    // Set before the checks, so the form names the requested plot even when the call fails.
    // SyoriKind must hold the kind by now.
    form_.gstrPath_Plot = strPath;
    form_.gintPlotFileKind = SyoriKind;
    const PlotKind* kind = FindPlotKind(SyoriKind);
    if (!kind) {
        form_.gstrTitle.clear();
        MsgWarning("clsSimulator.DispPlot\r\n : 処理種別番号が不正です。");
        return false;
    }
    form_.gstrTitle = kind->title;
    if (strPath.empty()) {
        MsgWarning(form_.gstrTitle + "ファイル " + " " + strPath + " が存在しません。");
        return false;
    }
    if (!host_.FileExists(strPath)) {
        // The plot batch removed the earlier plot before its engine ran: the engine did not end.
        const std::string said = LastBatchLine(paths_.simulate, kind->batch);
        // The bare terminated line tells nothing about the cause, so it is treated like an empty
        // log and gets the general text.
        MsgWarning(form_.gstrTitle + "ファイル " + strPath + " がありません。" + kind->engines +
                   (said.empty() || said == "Stop - Program terminated."
                        ? std::string(" が正常に終了していません (止まったか、起動できませんでした)。")
                        : " が途中で止まりました: " + said));
        return false;
    }
    return true;
}

std::int16_t clsSimulator::Param_Write()
{
    discard(WriteParam(paths_.prm, form_), DiscardReason::AlreadyReported);
    return 0;
}

std::int16_t clsSimulator::PrnAreaWrite()
{
    const PlotKind* kind = FindPlotKind(SyoriKind);
    if (!kind)
        return 0;
    clsPrnArea area(paths_.simulate);
    // Assigning through the base copies just the print-area values; the plot's path, kind and
    // title stay behind.
    static_cast<PrintAreaValues&>(area) = form_;
    try {
        area.Write(kind->printArea);
    } catch (...) {
        MsgWarning(std::string("mdlMain.") + clsPrnArea::WriterName(kind->printArea));
    }
    return 0;
}

Viewer::Viewer(std::string programName, std::string lockFolder, Host host)
    : programName_(std::move(programName)), lockFolder_(std::move(lockFolder)), host_(std::move(host))
{
}

Viewer::~Viewer() = default;

Viewer::Started Viewer::Main(const std::vector<std::string>& args, const std::string& rootDir)
{
    // One viewer per program file: a lock in the user's runtime folder, freed by a crash too.
    QDir().mkpath(QString::fromStdString(lockFolder_));
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(lockFolder_ + "/" + programName_ + ".lock"));
    // With 0 a lock never goes stale by age, so a viewer open for hours keeps it; Qt can still
    // clear the lock of a process that has died.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        MsgWarning(programName_ + "は既に表示されています。");
        return Started::AlreadyRunning;
    }
    // A bad argument does not end the start by itself: DispPlot() gets the members as they stand
    // and decides.
    discard(ChkArg(args, kind_, plotPath_), DiscardReason::AlreadyReported);
    paths_ = InitPaths(rootDir, programName_);
    simulator_ = std::make_unique<clsSimulator>(settings_, paths_, host_);
    simulator_->SyoriKind = kind_;
    if (!simulator_->DispPlot(plotPath_)) {
        EndViewer();
        return Started::Ended;
    }
    return Started::Show;
}

void Viewer::EndViewer()
{
    // The simulator goes first because its destructor writes the ini file, which has to happen
    // before the host is told to end the program.
    simulator_.reset();
    lock_.reset();
    host_.EndProgram();
}

void Viewer::ReStart()
{
    try {
        const PlotKind* kind = FindPlotKind(kind_);
        // Thrown to the handler below, so an unknown kind gets the same warning and the viewer
        // stays open with nothing written or started.
        if (!kind)
            throw msg::error(msg::ErrInvalidCall);
        const std::vector<std::string> command{files::resolve(paths_.simulate + "/" + kind->batch), plotPath_};
        // Each file that could not be written has shown its warning; the rerun goes on.
        discard(simulator_->Param_Write(), DiscardReason::AlreadyReported);
        discard(simulator_->PrnAreaWrite(), DiscardReason::AlreadyReported);
        // The batch starts the next viewer: this one must not hold the lock by then.
        lock_.reset();
        host_.ShellInDir(command, 0, paths_.simulate);
        EndViewer();
    } catch (...) {
        MsgWarning("mdlMain.ReStart");
    }
}

} // namespace viewer
