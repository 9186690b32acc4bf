#include "shared/common/runoutcome.h"

#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "platform/files/lines.h"
#include "platform/files/replace.h"
#include "platform/msg/errors.h"
#include "platform/process/process.h"
#include "platform/text/cp932.h"
#include "shared/common/apppaths.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace runoutcome {

// The one maker of the word that a run ended.
struct Owner {
    static Ended Word(const std::string& folder) { return Ended(folder); }
};

namespace {

std::string in(const std::string& folder, const std::string& name) { return folder + "/" + name; }

std::string markerOf(const std::string& simulateDir, const std::string& engine) { return in(simulateDir, engine + ".err"); }
std::string logOf(const std::string& simulateDir, const std::string& engine) { return in(simulateDir, engine + ".log"); }

// The lines of a control file the main program wrote (CP932), in UTF-8; none when it is missing.
std::vector<std::string> controlLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(files::resolve(path), std::ios::binary);
    for (std::string line; files::ReadLine(file, line);)
        lines.push_back(cp932::toUtf8(line));
    return lines;
}

// Two names of one file: the same folder and the same name without regard to case.
bool samePlace(const std::string& a, const std::string& b)
{
    const fs::path pa(files::resolve(a)), pb(files::resolve(b));
    if (!files::sameIgnoringCase(pa.filename().string(), pb.filename().string()))
        return false;
    std::error_code ec;
    return fs::equivalent(pa.parent_path(), pb.parent_path(), ec) && !ec;
}

bool names(const std::vector<std::string>& lines, const std::string& path)
{
    for (const std::string& line : lines)
        if (samePlace(line.substr(0, line.find_last_not_of(' ') + 1), path))
            return true;
    return false;
}

// The first of the results that is missing or empty; all there leaves `missing` empty.
void findMissing(const std::vector<std::string>& results, Outcome& o)
{
    for (const std::string& path : results) {
        const std::string found = files::resolve(path);
        std::error_code ec;
        if (!files::exists(found) || files::isDirectory(found)) {
            o.missing = path;
            return;
        }
        if (fs::file_size(found, ec) == 0 && !ec) {
            o.missing = path;
            o.empty = true;
            return;
        }
    }
}

// The engines' markers and logs in the folder, of a batch that was the last for the results.
void findStop(const std::string& folder, const std::vector<std::string>& engines, Outcome& o)
{
    for (const std::string& engine : engines) {
        if (files::exists(markerOf(folder, engine))) {
            o.engine = engine;
            return;
        }
        if (!files::exists(logOf(folder, engine))) {
            o.engine = engine;
            o.started = false;
            return;
        }
    }
}

// The running record names a process group that still runs: "<group> <boot> <leader's start>",
// or the group alone as an earlier build wrote it.
bool runs(const std::string& record)
{
    std::ifstream in(files::resolve(record), std::ios::binary);
    process::Group group;
    if (!(in >> group.id))
        return false;
    if (!(in >> group.boot >> group.start))
        group = process::Group{group.id, {}, 0};
    return process::GroupRuns(group);
}

Outcome outcomeOf(const std::string& simulateDir, Batch batch, const std::vector<std::string>& engines,
                  const std::string& control, const std::string& own, const std::vector<std::string>& results)
{
    Outcome o;
    o.lastRun = names(controlLines(in(simulateDir, control)), own);
    if (o.lastRun) {
        findStop(simulateDir, engines, o);
        o.closed = files::exists(ClosedRecord(simulateDir, batch));
        o.running = !o.closed && runs(RunningRecord(simulateDir, batch));
    }
    findMissing(results, o);
    if (o.engine.empty() && o.missing.empty() && !o.closed && !o.running)
        o.ended = Owner::Word(fs::path(own).parent_path().string());
    return o;
}

// The capacity batch's sample markers in the simulate folder: <sample>.<engine>.err.
bool isSampleMarker(const std::string& name)
{
    for (const std::string& engine : Engines(Batch::Capacity)) {
        const std::string tail = "." + engine + ".err";
        if (name.size() > tail.size() && files::sameIgnoringCase(name.substr(name.size() - tail.size()), tail))
            return true;
    }
    return false;
}

// The data root the simulate folder lies in: the clean-up record names its files from there, so
// that a root copied or moved whole finishes its clean-up where it now lies.
fs::path rootOf(const std::string& simulateDir)
{
    fs::path simulate = fs::absolute(files::resolve(simulateDir)).lexically_normal();
    if (!simulate.has_filename()) // spelt with a closing slash
        simulate = simulate.parent_path();
    return simulate.parent_path();
}

} // namespace

bool Ended::Covers(const std::string& path) const
{
    std::error_code ec;
    return fs::equivalent(files::resolve(fs::path(path).parent_path().string()), files::resolve(folder_), ec) && !ec;
}

std::string SampleMarker(const std::string& simulateDir, const std::string& sampleDir, const std::string& engine)
{
    return in(simulateDir, fs::path(sampleDir).filename().string() + "." + engine + ".err");
}

std::string VistelMarker(const std::string& simulateDir) { return markerOf(simulateDir, "Vistel"); }

std::string NotRemovedText(const std::string& path, int err)
{
    return "前回の計算のファイル '" + path + "' を削除できません。" + files::causeText(path, err) +
           "前回の結果を今回の結果と取り違えないよう、計算を開始しません。";
}

void RemoveEarlier(const std::vector<std::string>& paths)
{
    std::vector<std::string> folders;
    for (const std::string& path : paths) {
        if (!files::exists(path))
            continue;
        if (!files::remove(path))
            throw msg::NumberedError(msg::ErrPathFileAccess, NotRemovedText(path, errno));
        const std::string folder = files::resolve(fs::path(path).parent_path().string());
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    for (const std::string& folder : folders)
        if (!files::flushFolder(folder))
            throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(folder, errno));
}

std::string EarlierRecord(const std::string& simulateDir) { return in(simulateDir, "earlier.removing"); }

void RemoveEarlierInSteps(const std::string& simulateDir, const std::vector<std::vector<std::string>>& steps)
{
    const std::string record = EarlierRecord(simulateDir);
    std::vector<std::string> present;
    for (const auto& step : steps)
        for (const std::string& path : step)
            if (files::exists(path))
                present.push_back(files::resolve(path));
    if (present.empty())
        return;
    const fs::path root = rootOf(simulateDir);
    if (files::replaceFile(record, [&](std::ostream& out) {
            for (const std::string& path : present)
                out << fs::absolute(path).lexically_normal().lexically_relative(root).string() << '\n';
        }) != files::Replaced::Done) {
        const std::string why = files::notWrittenText(record, errno);
        // The record may be in its place although its folder's flush failed: one that stayed
        // would remove the earlier results at the next start, for a run that did not start.
        if (files::exists(record) && !(files::remove(record) && files::flushNameOf(record)))
            throw msg::NumberedError(msg::ErrDeviceIO, why + "\r\n前回の計算のファイルは次回の起動時に削除されることがあります。");
        throw msg::NumberedError(msg::ErrDeviceIO, why);
    }
    for (const auto& step : steps)
        RemoveEarlier(step);
    // A step of its own, once every folder of the clean-up is on the disk: a record gone before
    // a removal it names would leave that file to no start.
    RemoveEarlier({record});
}

void SweepEarlier(const std::string& simulateDir)
{
    const std::string record = EarlierRecord(simulateDir);
    // A record whose writing a kill cut short: the record before it, if any, still stands.
    for (const std::string& left : files::reservedWith(files::resolve(record) + files::kReplacingSuffix))
        discard(files::remove(left), DiscardReason::FinishedLater);
    if (!files::exists(record))
        return;
    // Only what a clean-up removes: the simulate folder's files and its case folders' (not a
    // folder only named like one, as a case's previous folder that a save keeps).
    std::error_code ec;
    const auto ours = [&](const fs::path& folder) {
        return fs::equivalent(folder, simulateDir, ec) ||
               (apppaths::CaseNumberOf(folder.string()) > 0 && fs::equivalent(SimulateOfCase(folder.string()), simulateDir, ec));
    };
    // A record of an earlier build names each file by its absolute path.
    const fs::path root = rootOf(simulateDir);
    std::vector<std::string> paths;
    std::ifstream in(files::resolve(record), std::ios::binary);
    for (std::string line; files::ReadLine(in, line);) {
        const fs::path named(line);
        const fs::path path = named.is_absolute() ? named : (root / named).lexically_normal();
        if (!line.empty() && ours(path.parent_path()))
            paths.push_back(path.string());
    }
    try {
        RemoveEarlier(paths);
        // A step of its own, once every folder is on the disk: a record gone before a removal it
        // names would leave that file to no start.
        RemoveEarlier({record});
    } catch (const msg::NumberedError&) {
        // The record stays while a file it names does: tried again at the next start.
    }
}

std::string Data7311Dat(const std::string& folder) { return in(folder, "data7311.dat"); }

std::string SimulateOfCase(const std::string& caseDir)
{
    return (fs::path(caseDir).parent_path().parent_path() / "simulate").string();
}

const std::vector<std::string>& Engines(Batch batch)
{
    static const std::vector<std::string> flow = {"Selmar", "Ruvane", "Pavlek"};
    static const std::vector<std::string> riverbed = {"Tobrin", "Ostrin", "Durnel"};
    return batch == Batch::Riverbed ? riverbed : flow;
}

std::string ClosedRecord(const std::string& simulateDir, Batch batch)
{
    return in(simulateDir, batch == Batch::Flow ? "flow.closed" : batch == Batch::Capacity ? "capacity.closed" : "riverbed.closed");
}

std::optional<Batch> RunOf(const std::string& batchFile)
{
    // The batches the runs start; the capacity run over several cases runs the H-Q batch alone.
    static const std::pair<const char*, Batch> runs[] = {
        {"Flowbat.bat", Batch::Flow}, {"VistelM.bat", Batch::Capacity}, {"vistel.bat", Batch::Capacity}, {"Kasyo.Bat", Batch::Riverbed}};
    const std::string name = fs::path(batchFile).filename().string();
    for (const auto& [file, batch] : runs)
        if (files::sameIgnoringCase(name, file))
            return batch;
    return std::nullopt;
}

std::string RunName(Batch batch)
{
    return batch == Batch::Flow ? "不等流計算" : batch == Batch::Capacity ? "流下能力計算" : "河床変動計算";
}

std::string RecordClosed(const std::string& folder, const std::string& batchFile)
{
    const std::optional<Batch> batch = RunOf(batchFile);
    if (!batch)
        return {};
    RecordEnded(folder, batchFile);
    const std::string record = ClosedRecord(folder, *batch);
    return files::replaceFile(record, [](std::ostream&) {}) == files::Replaced::Done ? std::string() : record;
}

std::string RunningRecord(const std::string& simulateDir, Batch batch)
{
    return in(simulateDir, batch == Batch::Flow ? "flow.running" : batch == Batch::Capacity ? "capacity.running" : "riverbed.running");
}

std::string RecordRunning(const std::string& folder, const std::string& batchFile, std::int64_t group)
{
    const std::optional<Batch> batch = RunOf(batchFile);
    if (!batch)
        return {};
    const std::string record = RunningRecord(folder, *batch);
    const process::Group named = process::GroupLedBy(group);
    return files::replaceFile(record, [&](std::ostream& out) { out << named.id << ' ' << named.boot << ' ' << named.start; }) ==
                   files::Replaced::Done
               ? std::string()
               : record;
}

void RecordEnded(const std::string& folder, const std::string& batchFile)
{
    if (const std::optional<Batch> batch = RunOf(batchFile))
        // One that stays tells nothing once its group has ended.
        discard(files::remove(RunningRecord(folder, *batch)), DiscardReason::ReadByNoOne);
}

std::optional<Batch> Going(const std::string& simulateDir)
{
    for (const Batch batch : {Batch::Flow, Batch::Capacity, Batch::Riverbed})
        if (runs(RunningRecord(simulateDir, batch)))
            return batch;
    return std::nullopt;
}

namespace {

// A case the going batch reads or writes, named by a line of its control file: a file in a
// case folder, or in a set folder within one.
struct NamedCase {
    std::int16_t caseNo;
    bool results; // the run's results go there (the capacity run's: where its hq.dsk goes)
};

std::vector<NamedCase> goingCases(const std::string& simulateDir, Batch batch)
{
    const char* control = batch == Batch::Flow ? "SELMAR.INP" : batch == Batch::Capacity ? "VISTEL.INP" : "DURNEL.INP";
    std::vector<NamedCase> cases;
    for (const std::string& line : controlLines(in(simulateDir, control))) {
        const fs::path named(line.substr(0, line.find_last_not_of(' ') + 1));
        const fs::path folder = named.parent_path();
        std::int16_t caseNo = apppaths::CaseNumberOf(folder.string());
        if (caseNo == 0)
            caseNo = apppaths::CaseNumberOf(folder.parent_path().string());
        // The capacity run's inputs are other cases' for a set of cases.
        if (caseNo != 0)
            cases.push_back({caseNo, batch != Batch::Capacity || files::sameIgnoringCase(named.filename().string(), "hq.dsk")});
    }
    return cases;
}

// "ケース 1 の不等流計算が実行中です。コンソールに終了が表示されてから" and what to do then.
std::string goingText(Batch batch, const std::vector<NamedCase>& cases, const std::string& then)
{
    const auto own = std::find_if(cases.begin(), cases.end(), [](const NamedCase& c) { return c.results; });
    return (own != cases.end() ? OfCase(own->caseNo) : std::string()) + RunName(batch) +
           "が実行中です。コンソールに終了が表示されてから" + then;
}

} // namespace

std::string GoingRefusal(const std::string& simulateDir)
{
    const std::optional<Batch> batch = Going(simulateDir);
    return batch ? goingText(*batch, goingCases(simulateDir, *batch), "実行してください。") : std::string();
}

std::string CaseInUseRefusal(const std::string& simulateDir, std::int16_t caseNo, const std::string& then)
{
    const std::optional<Batch> batch = Going(simulateDir);
    if (!batch)
        return {};
    const std::vector<NamedCase> cases = goingCases(simulateDir, *batch);
    if (std::none_of(cases.begin(), cases.end(), [&](const NamedCase& c) { return c.caseNo == caseNo; }))
        return {};
    return goingText(*batch, cases, then);
}

std::vector<std::string> EngineFiles(const std::string& simulateDir, Batch batch)
{
    std::vector<std::string> paths{ClosedRecord(simulateDir, batch)};
    if (batch != Batch::Capacity) {
        for (const std::string& engine : Engines(batch))
            for (const std::string& path : {markerOf(simulateDir, engine), logOf(simulateDir, engine)})
                paths.push_back(path);
        return paths;
    }
    paths.push_back(VistelMarker(simulateDir));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(files::resolve(simulateDir), ec))
        if (isSampleMarker(entry.path().filename().string()))
            paths.push_back(entry.path().string());
    return paths;
}

Outcome Flow(const std::string& simulateDir, const std::string& caseDir)
{
    return outcomeOf(simulateDir, Batch::Flow, Engines(Batch::Flow), "SELMAR.INP", in(caseDir, "data721.dat"), {Data7311Dat(caseDir)});
}

Outcome Riverbed(const std::string& simulateDir, const std::vector<std::string>& results)
{
    return outcomeOf(simulateDir, Batch::Riverbed, Engines(Batch::Riverbed), "DURNEL.INP", results.empty() ? std::string() : results.front(),
                     results);
}

Outcome Capacity(const std::string& simulateDir, const std::string& resultDir)
{
    // The sample runs' markers were moved into the samples' folders, the H-Q engine keeps none:
    // VISTEL.INP names the inputs, each a data7311.dat and a riv.jkn, then the two results.
    const std::vector<std::string> lines = controlLines(in(simulateDir, "VISTEL.INP"));
    const std::string ryukaDat = in(resultDir, "ryuka.dat");
    Outcome o = outcomeOf(simulateDir, Batch::Capacity, {}, "VISTEL.INP", ryukaDat, {ryukaDat, in(resultDir, "hq.dsk")});
    if (o.ended || !o.lastRun || o.closed || o.running)
        return o;
    bool inputsThere = true;
    for (std::size_t i = 2; i + 3 < lines.size() && o.engine.empty(); i += 2) {
        const std::string input = fs::path(lines[i]).parent_path().string();
        for (const std::string& engine : Engines(Batch::Capacity))
            if (o.engine.empty() && files::exists(SampleMarker(simulateDir, input, engine))) {
                o.engine = engine;
                o.input = input;
            }
        inputsThere = inputsThere && files::exists(lines[i]);
    }
    // With the H-Q engine's marker kept, or every input there (the saved cases of a set), and
    // no flow engine stopped, the H-Q engine did not end.
    if (o.engine.empty() && (inputsThere || files::exists(VistelMarker(simulateDir)))) {
        o.engine = "Vistel";
        o.started = false;
    }
    return o;
}

std::string NoLogText(const std::string& simulateDir, const std::string& engine)
{
    return engine + " のログ '" + logOf(simulateDir, engine) + "' がありません。" + engine +
           " は前回の計算で実行されていません (起動できなかったか、前のエンジンで止まったか、まだ実行中です)。"
           "コンソールの表示を確認してください。";
}

std::string RemovedBySaveText(Batch batch)
{
    const std::string name = RunName(batch);
    // A save removes the case's results whether or not its inputs changed: the text says so
    // and guesses no reason.
    return name + "は終了しましたが、その後ケースが保存され、その保存で結果が削除されました。" + name +
           "を実行し直してください。";
}

std::string OfCase(std::int16_t caseNo) { return "ケース " + std::to_string(caseNo) + " の"; }

std::string Refusal(Batch batch, const Outcome& o, const std::string& whose)
{
    if (o.ended)
        return {};
    if (!o.lastRun) {
        switch (batch) {
        case Batch::Flow:
            return "ケースに対応する不等流計算結果ファイルが存在しません。";
        case Batch::Capacity:
            return "ファイル " + o.missing + " がありません。";
        case Batch::Riverbed:
            return o.empty ? "河床変動計算結果ファイルが空です。河床変動計算は途中で止まりました。\r\n" + o.missing
                           : "河床変動計算結果が存在しません。\r\n河床変動計算を実行して下さい。\r\n" + o.missing;
        }
    }
    const std::string name = RunName(batch);
    const std::string run = whose + name;
    if (o.closed)
        return run + "は、終了する前にコンソールが閉じられたため中止されました。" + name + "を実行し直してください。";
    if (o.running)
        return run + "は実行中です。コンソールに終了が表示されてから開いてください。";
    // Every flow engine ended, yet the results are gone: a save of the case removed them.
    if (batch == Batch::Flow && o.engine.empty() && !o.empty)
        return whose + RemovedBySaveText(batch);
    const std::string text = run + "が終了していません。";
    const std::string console = "コンソールの表示を確認してください。";
    if (o.engine.empty())
        return text + "計算が途中で止まったか、まだ実行中です。" + console;
    if (!o.started)
        return text + o.engine + " が正常に終了していません (止まったか、起動できなかったか、まだ実行中です)。" + console;
    if (!o.input.empty())
        return text + o.input + " の不等流計算で " + o.engine + " が止まりました。" + console;
    return text + o.engine + " が途中で止まりました。止まった理由は simulate フォルダの " + o.engine + ".log にあります。";
}

} // namespace runoutcome
