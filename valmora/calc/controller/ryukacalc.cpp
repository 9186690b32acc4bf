#include "valmora/calc/controller/ryukacalc.h"

#include "shared/common/apppaths.h"
#include "valmora/calc/document/casefiles.h"
#include "platform/files/discard.h"
#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "shared/common/filewrite.h"
#include "valmora/calc/controller/kadocomm.h"
#include "platform/files/lines.h"
#include "shared/common/messages.h"
#include "valmora/calc/flow/runfiles.h"
#include "valmora/calc/document/zvcommon.h"
#include "shared/common/runoutcome.h"
#include "valmora/calc/capacity/ryukalist.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>

namespace fs = std::filesystem;

namespace ryuka {

namespace {

const char* const Running = "流下能力計算が実行中です。終了してから実行してください。";
const char* const BatchName = "VistelM.bat";

// A line of the batch followed by the empty line the batch keeps between its steps.
std::string step(const std::string& lines) { return lines + "\r\n"; }

// The batch's lines prefixed by a test of the file: a case without a flow run of its own
// has none of its files, and a missing file is no fault to report.
std::string ifExists(const std::string& path, const std::string& lines)
{
    std::string text;
    for (std::size_t at = 0, end; (end = lines.find("\r\n", at)) != std::string::npos; at = end + 2)
        text += "if exist \"" + path + "\" " + lines.substr(at, end + 2 - at);
    return text;
}

std::string lower(std::string s)
{
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(files::resolve(path), std::ios::binary);
    for (std::string line; files::ReadLine(in, line);) {
        lines.push_back(cp932::toUtf8(line));
    }
    return lines;
}

} // namespace

const std::vector<AsideFile>& SetAsideFiles()
{
    static const std::vector<AsideFile> table = {
        {"Data721.dat", "data721R.dat", false}, {"selmar.wrk", "selmarr.wrk", false}, {"selmar.chk", "selmarr.chk", true},
        {"pavlek.wrk", "pavlekr.wrk", false},   {"table.wrk", "tabler.wrk", false},   {"oudan.wrk", "oudanr.wrk", false},
        {"riv.jkn", "rivr.jkn", false},         {"flow.dsk", "flowr.dsk", false},     {"data7311.dat", "data7311r.dat", false},
        {"data7312.dat", "data7312r.dat", false}, {"data7313.dat", "data7313r.dat", false},
        // The last flow run's control files, logs and markers: what its case's lists ask.
        {"SELMAR.INP", "SELMARR.INP", true, true}, {"RUVANE.INP", "RUVANER.INP", true, true},
        {"PAVLEK.INP", "PAVLEKR.INP", true, true}, {"Selmar.log", "Selmarr.log", true, true},
        {"Selmar.err", "Selmarr.err", true, true}, {"Ruvane.log", "Ruvaner.log", true, true},
        {"Ruvane.err", "Ruvaner.err", true, true}, {"Pavlek.log", "Pavlekr.log", true, true},
        {"Pavlek.err", "Pavlekr.err", true, true}, {"flow.closed", "flowr.closed", true, true},
    };
    return table;
}

void SetAsideBeforeBatch(const std::string& simulateDir)
{
    for (const AsideFile& f : SetAsideFiles()) {
        const std::string regular = simulateDir + "/" + f.regular;
        if (!f.beforeBatch || !files::exists(regular))
            continue;
        discard(files::remove(simulateDir + "/" + f.aside), DiscardReason::NextStepReports);
        if (!files::rename(files::resolve(regular), simulateDir + "/" + f.aside))
            throw msg::error(msg::ErrPathFileAccess, " " + regular);
    }
}

std::vector<std::string> VistelInpLines(int hyouka, const std::vector<std::pair<std::string, std::string>>& inputs,
                                        const std::string& hqDsk, const std::string& ryukaDat)
{
    std::vector<std::string> lines{std::to_string(hyouka), std::to_string(inputs.size())};
    for (const auto& [data7311, rivJkn] : inputs) {
        lines.push_back(data7311);
        lines.push_back(rivJkn);
    }
    lines.push_back(hqDsk);
    lines.push_back(ryukaDat);
    return lines;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    filewrite::replace(files::resolve(path), [&](std::ostream& out) {
        for (const auto& line : lines)
            out << cp932::fromUtf8(line) << "\r\n";
    });
}

std::string VistelMBatText(const std::string& caseDir, const std::string& simulateDir,
                           const std::vector<clsSampleCond>& samples, const std::string& marker)
{
    using mdlZvCommon::BatCopyLine;
    using mdlZvCommon::BatDelLine;
    using mdlZvCommon::BatMoveLine;
    const auto folderOf = [&](const AsideFile& f) { return f.inSimulate ? simulateDir : caseDir; };
    // A file goes back under the name it has (the case's Data721.dat stays so spelt), and the
    // samples take that name too; a file not there gets the name its table gives.
    const auto spelt = [](const std::string& folder, const std::string& name) {
        return folder + "/" + fs::path(files::resolve(folder + "/" + name)).filename().string();
    };
    const auto regularOf = [&](const AsideFile& f) { return spelt(folderOf(f), f.regular); };
    const auto quoted = [](const std::string& path) { return "\"" + path + "\""; };
    std::string text;
    for (const AsideFile& f : SetAsideFiles()) {
        const std::string regular = regularOf(f);
        if (!f.beforeBatch)
            text += step(ifExists(regular, BatMoveLine(regular, folderOf(f) + "/" + f.aside)));
    }
    const std::vector<std::string>& engines = runoutcome::Engines(runoutcome::Batch::Capacity);
    for (const clsSampleCond& s : samples) {
        text += step(BatCopyLine(s.gstrCondPath, spelt(caseDir, "Data721.dat")));
        text += "call flowbat.bat\r\n";
        for (const char* result : {"riv.jkn", "data7311.dat", "data7312.dat", "data7313.dat"})
            text += step(BatMoveLine(caseDir + "/" + result, s.gstrDirResult + "/" + result));
        // A flow engine that stopped leaves its marker, named after the sample, in simulate
        // (the sample's folder goes at the end), and the sample no result for the H-Q engine
        // to take: the next sample's engines replace the markers.
        for (const std::string& engine : engines) {
            const std::string kept = runoutcome::SampleMarker(simulateDir, s.gstrDirResult, engine);
            text += ifExists(simulateDir + "/" + engine + ".err", BatCopyLine(simulateDir + "/" + engine + ".err", kept));
            text += "if exist " + quoted(kept) + " " + ifExists(s.Path_Data7311Dat(), BatDelLine(s.Path_Data7311Dat()));
        }
        text += "\r\n";
    }
    // The last sample's file goes whether or not the case had one of its own to put back.
    for (const AsideFile& f : SetAsideFiles()) {
        const std::string regular = regularOf(f), aside = folderOf(f) + "/" + f.aside;
        text += step(ifExists(regular, BatDelLine(regular)) + ifExists(aside, BatMoveLine(aside, regular)));
    }
    for (const clsSampleCond& s : samples)
        text += BatDelLine(s.gstrCondPath);
    text += BatDelLine(marker);
    // The H-Q engine runs last, so that the batch ends with its status. It keeps no marker:
    // the batch keeps one for it, which stays where it wrote no result. The samples go
    // however it ended: the markers in simulate say where a run stopped.
    const std::string ryukaDat = quoted(caseDir + "/ryuka.dat");
    const std::string vistelMarker = runoutcome::VistelMarker(simulateDir);
    text += BatCopyLine(simulateDir + "/VISTEL.INP", vistelMarker);
    text += "call " + quoted(simulateDir + "/vistel.bat") + "\r\n";
    text += "if exist " + ryukaDat + " " + BatDelLine(vistelMarker);
    for (const clsSampleCond& s : samples)
        text += "rmdir /s " + quoted(s.gstrDirResult) + "\r\n";
    text += "@echo off\r\n";
    text += "if exist " + ryukaDat + " echo 終了 流下能力計算\r\n";
    text += "if not exist " + ryukaDat + " echo 流下能力計算は終了していません。止まったエンジンは上の表示にあります。\r\n";
    return text;
}

std::string MarkerPath(const std::string& root)
{
    return apppaths::FillFolders(root).gstrSimulateDir + "/VistelM.run";
}

void WriteMarker(const std::string& root, const std::string& caseDir, const std::vector<clsSampleCond>& samples)
{
    std::vector<std::string> lines{caseDir};
    for (const clsSampleCond& s : samples) {
        lines.push_back(s.gstrCondPath);
        lines.push_back(s.gstrDirResult);
    }
    WriteLines(MarkerPath(root), lines);
}

bool BatchRunning(const std::string& batchPath)
{
    std::error_code ec;
    const fs::path batch = fs::weakly_canonical(files::resolve(batchPath), ec);
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string args;
        if (!files::readWhole((entry.path() / "cmdline").string(), args))
            continue; // the process ended while the table was read
        std::error_code cwdError;
        const fs::path cwd = fs::read_symlink(entry.path() / "cwd", cwdError);
        for (std::size_t start = 0; start < args.size();) {
            std::size_t end = args.find('\0', start);
            if (end == std::string::npos)
                end = args.size();
            const fs::path arg(args.substr(start, end - start));
            start = end + 1;
            if (lower(arg.filename().string()) != lower(BatchName))
                continue;
            const fs::path full = arg.is_absolute() || cwdError ? arg : cwd / arg;
            std::error_code same;
            if (fs::equivalent(files::resolve(full.string()), batch, same))
                return true;
        }
    }
    return false;
}

std::vector<std::string> SampleFolders(const std::string& root)
{
    static const std::regex name("fto[0-9]{5}");
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(files::resolve(apppaths::FillFolders(root).gstrKadoDataDir), ec))
        if (std::regex_match(entry.path().filename().string(), name) && entry.is_directory(ec))
            found.push_back(entry.path().string());
    return found;
}

Restore RestoreLeftovers(const std::string& root)
{
    const std::string marker = MarkerPath(root);
    const std::vector<std::string> samples = SampleFolders(root);
    if (!files::exists(marker) && samples.empty())
        return {};
    const std::string simulate = apppaths::FillFolders(root).gstrSimulateDir;
    if (BatchRunning(simulate + "/" + BatchName))
        return {Leftovers::Running, {}};
    const auto stayed = [](const std::string& path, int err) {
        return Restore{Leftovers::Stayed, "流下能力計算の作業ファイル '" + path + "' を削除できません。" + files::causeText(path, err)};
    };
    // No batch runs: no sample folder is in use, whichever run made it.
    for (const std::string& folder : samples)
        if (const files::Removal removal = files::removeAll(folder); !removal)
            return stayed(removal.stayed, removal.error);
    if (!files::exists(marker))
        return {Leftovers::Restored, {}};
    const std::vector<std::string> lines = readLines(marker);
    // The marker's removal relies on the files put back: were it on the disk without them, a
    // power cut would leave them under their aside names with nothing to put them back. Their
    // folders are flushed also when nothing is aside now: a restore before may have put them
    // back and failed its flush. The marker's own removal may come back; a restore again then
    // finds nothing set aside.
    files::BatchedFlushes putBack;
    if (!lines.empty()) {
        const std::string& caseDir = lines.front();
        for (std::size_t i = 1; i + 1 < lines.size(); i += 2) {
            clsSampleCond sample;
            sample.gstrCondPath = lines[i];
            sample.gstrDirResult = lines[i + 1];
            sample.Del();
        }
        // A file that cannot be put back stays under its aside name, and the marker with it,
        // for the next try: the case's own results are not whole until then.
        for (const AsideFile& f : SetAsideFiles()) {
            const std::string folder = f.inSimulate ? simulate : caseDir;
            const std::string aside = folder + "/" + f.aside, regular = folder + "/" + f.regular;
            putBack.flushFolderLater(regular);
            if (!files::exists(aside))
                continue;
            if (!files::remove(regular) || !files::rename(files::resolve(aside), regular))
                return {Leftovers::Stayed, "流下能力計算のために退避した " + aside + " を " + regular +
                                               " に戻せません。" + files::causeText(regular, errno)};
        }
    }
    if (const files::NotFlushed failed = putBack.flush())
        return {Leftovers::Stayed, files::notWrittenText(failed.entry, failed.error)};
    if (!files::remove(marker))
        return stayed(marker, errno);
    return {Leftovers::Restored, {}};
}

} // namespace ryuka

namespace {

// True when a run may start: a batch that was cut off has its files put back first; none
// starts while another run or batch of the data root runs, nor over files that could not be put back.
bool ryukaRunMayStart(const std::string& root)
{
    if (const std::string going = runoutcome::GoingRefusal(apppaths::FillFolders(root).gstrSimulateDir); !going.empty()) {
        mdlMsgBox::MsgWarning(going, 0, {});
        return false;
    }
    const ryuka::Restore restore = ryuka::RestoreLeftovers(root);
    if (restore.state == ryuka::Leftovers::Running)
        mdlMsgBox::MsgWarning(ryuka::Running, 0, {});
    else if (restore.state == ryuka::Leftovers::Stayed)
        mdlMsgBox::MsgWarning(restore.stayed, 0, {});
    return restore.state != ryuka::Leftovers::Running && restore.state != ryuka::Leftovers::Stayed;
}

bool refuseCount(std::size_t count, const char* what)
{
    if (count <= std::size_t(RyukaMaxRuns))
        return false;
    mdlMsgBox::MsgWarning(std::string(what) + "は " + std::to_string(RyukaMaxRuns) + " 以下にしてください。", 0, {});
    return true;
}

} // namespace

clsRyukaRyuryo& clsKadoComm::RR()
{
    if (!gclsRR)
        gclsRR = std::make_unique<clsRyukaRyuryo>();
    return *gclsRR;
}

std::string clsKadoComm::Valid_RyukaCaseNo() const
{
    if (gintRyukaCaseNo == -1 || (gintRyukaCaseNo >= 1 && gintRyukaCaseNo <= 30))
        return {};
    return gintRyukaCaseNo == 0 ? "流下能力計算を行っていません。" : "ケース番号が不正です。";
}

std::string clsKadoComm::RyukaDatOfLastRun() const
{
    if (gintRyukaCaseNo == -1)
        return gclsRMCur ? gclsRMCur->RyukaDatFileName() : std::string();
    return mdlZvCommon::Path_RyukaDat(host_.RootDir(), gintRyukaCaseNo);
}

namespace {

// What the list and plot of a capacity run say instead of its results. A case's results gone
// after its last batch ended (no engine stopped, none under way) were removed by a save of
// the case.
std::string capacityRefusal(const std::string& root, const std::string& resultDir, const runoutcome::Outcome& o)
{
    const std::int16_t caseNo = RyukaResultCase(resultDir);
    const std::string whose = caseNo != 0 ? runoutcome::OfCase(caseNo) : std::string();
    if (!o.ended && o.lastRun && !o.closed && !o.running && o.engine.empty() && !o.empty && caseNo != 0 && !files::exists(ryuka::MarkerPath(root)))
        return whose + runoutcome::RemovedBySaveText(runoutcome::Batch::Capacity);
    return runoutcome::Refusal(runoutcome::Batch::Capacity, o, whose);
}

// The clean-up before a capacity batch, as one list so that each folder is flushed once: the
// two results, which the list and the plot must not take for this run's, and the batch's
// engine files.
std::vector<std::string> capacityRemovals(const std::string& simulate, const std::string& hqDsk, const std::string& ryukaDat)
{
    std::vector<std::string> paths = runoutcome::EngineFiles(simulate, runoutcome::Batch::Capacity);
    paths.insert(paths.begin(), {hqDsk, ryukaDat});
    return paths;
}

} // namespace

std::string clsKadoComm::CapacityRefusal(const std::string& resultDir) const
{
    return capacityRefusal(host_.RootDir(), resultDir,
                           runoutcome::Capacity(apppaths::FillFolders(host_.RootDir()).gstrSimulateDir, resultDir));
}

runoutcome::Outcome clsKadoComm::CapacityOutcome(std::int16_t caseNo) const
{
    return runoutcome::Capacity(apppaths::FillFolders(host_.RootDir()).gstrSimulateDir, caseDir(caseNo));
}

std::optional<runoutcome::Ended> clsKadoComm::CapacityResult(const std::string& resultDir) const
{
    const runoutcome::Outcome outcome =
        runoutcome::Capacity(apppaths::FillFolders(host_.RootDir()).gstrSimulateDir, resultDir);
    if (!outcome.ended)
        mdlMsgBox::MsgWarning(capacityRefusal(host_.RootDir(), resultDir, outcome), 0, {});
    return outcome.ended;
}

bool clsKadoComm::Put_RyuryoCond(jet::Database& work, float ratio, const std::string& path)
{
    jet::Recordset rivers = work.openRecordset("SELECT * FROM 支流条件テーブル", jet::RecordsetType::Snapshot);
    if (rivers.isEOF()) {
        ryuka::WriteLines(path, {});
        mdlMsgBox::MsgWarning("河川条件の支流条件データがありません。\r\n流下能力計算の流量条件ファイルを作成できません。", 0, {});
        return false;
    }
    return casefiles::WriteData721(work, path, ratio, "clsKadoComm.Put_RyuryoCond");
}

std::int16_t clsKadoComm::RyukaCalcUnit(clsDoc& doc, std::int16_t caseNo, const AskOptions& askOptions)
{
    if (!ryukaRunMayStart(host_.RootDir()))
        return 1;
    clsRyukaRyuryo& settings = RR();
    if (refuseCount(settings.Ratios().size(), "流下能力計算の流量ケース数"))
        return 1;
    // Read before the options are asked and stored, and before anything is removed or
    // written: a case row that cannot be read refuses the run with its one box.
    mdlZvCommon::CaseEntry entry;
    try {
        entry = mdlZvCommon::ReadCaseEntry(host_.Index(), caseNo);
        if (askOptions && !askOptions(doc))
            return 1;
        // A sample's discharge the flow engine cannot compute stops the run before anything starts.
        if (const std::string refusal = casefiles::CapacitySampleRefusal(Database(doc), settings.Ratios());
            !refusal.empty()) {
            mdlMsgBox::MsgWarning(refusal, 0, {});
            return 1;
        }
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsKadoComm.RyukaCalc");
        return 1;
    }
    std::vector<clsSampleCond> samples;
    if (!MkRyuryoCol(settings, host_.RootDir(), caseNo, samples))
        return 1;
    const std::int16_t result = RyukaCalc(doc, caseNo, std::move(entry), samples);
    // A run that did not start leaves no samples; a started batch removes its own.
    if (result != 0)
        for (const auto& sample : samples)
            sample.Del();
    return result;
}

std::int16_t clsKadoComm::RyukaCalc(clsDoc& doc, std::int16_t caseNo, mdlZvCommon::CaseEntry entry,
                                    const std::vector<clsSampleCond>& samples)
{
    const std::string root = host_.RootDir();
    const std::string simulate = apppaths::FillFolders(root).gstrSimulateDir;
    const std::string dir = caseDir(caseNo);
    // Until the batch has started, a failure puts back what was set aside for it.
    const auto notStarted = [&root] {
        if (const ryuka::Restore restore = ryuka::RestoreLeftovers(root); restore.state == ryuka::Leftovers::Stayed)
            mdlMsgBox::MsgWarning(restore.stayed, 0, {});
        return std::int16_t(1);
    };
    try {
        // Both are written anew below, which fails loudly when it cannot.
        discard(files::remove(simulate + "/VISTEL.INP"), DiscardReason::NextStepReports);
        discard(files::remove(simulate + "/VistelM.bat"), DiscardReason::NextStepReports);
        runoutcome::RemoveEarlier(capacityRemovals(simulate, dir + "/hq.dsk", dir + "/ryuka.dat"));
        const clsRyukaUnitParam& options = doc.Result.RyukaUnitParam;
        ryuka::WriteLines(mdlZvCommon::Path_Hyouka(root, caseNo), {std::to_string(options.HyokaTakasa)});
        std::vector<std::pair<std::string, std::string>> inputs;
        for (const auto& s : samples)
            inputs.emplace_back(s.Path_Data7311Dat(), s.Path_RivJkn());
        ryuka::WriteLines(simulate + "/VISTEL.INP",
                          ryuka::VistelInpLines(options.HyokaTakasa, inputs, dir + "/hq.dsk", dir + "/ryuka.dat"));

        ryuka::WriteMarker(root, dir, samples);
        // The sample runs must not be taken for the case's flow run, nor its files for theirs.
        ryuka::SetAsideBeforeBatch(simulate);
        jet::Database& work = Database(doc);
        runfiles::FlowRun run;
        run.caseDir = dir;
        run.simulateDir = simulate;
        run.caseLine = std::move(entry.line);
        run.adjustQuantity = options.FutouParam.AdjustQuantity;
        run.plantDeadAreaEnabled = options.FutouParam.PlantDeadAreaEnabled;
        run.sectionKind = entry.kind;
        // The case's flow files stay for the batch to set aside and put back.
        if (runfiles::WriteFlowControlFiles(run, work, "clsKadoComm.RyukaCalc") != 0)
            return notStarted();
        for (const auto& s : samples)
            if (!Put_RyuryoCond(work, s.gsngRyuryoRatio, s.gstrCondPath))
                return notStarted();
        const std::string batch = simulate + "/VistelM.bat";
        const std::string text = ryuka::VistelMBatText(dir, simulate, samples, ryuka::MarkerPath(root));
        filewrite::replace(files::resolve(batch), [&](std::ostream& out) { out << cp932::fromUtf8(text); });
        if (mdlZvCommon::ShellInDir({mdlZvCommon::GetCmdShell(), "/k", batch}, mdlZvCommon::WindowNormal,
                                    root + "/Simulate") == 0)
            return notStarted();
        gintRyukaCaseNo = caseNo;
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsKadoComm.RyukaCalc");
        return notStarted();
    }
}

std::int16_t clsKadoComm::RyukaCalcMulti(clsRyukaMulti& set)
{
    const std::string root = host_.RootDir();
    if (!ryukaRunMayStart(root) || refuseCount(set.gcolCaseSel.size(), "流下能力計算のケース数"))
        return 1;
    const std::string simulate = apppaths::FillFolders(root).gstrSimulateDir;
    try {
        discard(files::remove(simulate + "/VISTEL.INP"), DiscardReason::NextStepReports);
        runoutcome::RemoveEarlier(capacityRemovals(simulate, set.HqDskFileName(), set.RyukaDatFileName()));
        ryuka::WriteLines(set.Path_Hyouka(), {std::to_string(set.gintHyouka)});
        std::vector<std::pair<std::string, std::string>> inputs;
        for (std::int16_t caseNo : set.gcolCaseSel)
            inputs.emplace_back(runoutcome::Data7311Dat(caseDir(caseNo)), caseDir(caseNo) + "/riv.jkn");
        ryuka::WriteLines(simulate + "/VISTEL.INP",
                          ryuka::VistelInpLines(set.gintHyouka, inputs, set.HqDskFileName(), set.RyukaDatFileName()));
        if (mdlZvCommon::ShellInDir({mdlZvCommon::GetCmdShell(), "/k", simulate + "/vistel.bat"},
                                    mdlZvCommon::WindowNormal, simulate) == 0)
            return 1;
        SetRyukaMultiCur(set);
        discard(set.SerializeOut(), DiscardReason::AlreadyReported);
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsKadoComm.RyukaCalcMulti");
        return 1;
    }
}

void clsKadoComm::SetRyukaMultiCur(const clsRyukaMulti& set)
{
    gintRyukaCaseNo = -1;
    gclsRMCur = std::make_shared<clsRyukaMulti>(host_.RootDir());
    set.Clone(*gclsRMCur);
}
