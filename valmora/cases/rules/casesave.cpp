#include "valmora/cases/rules/casesave.h"

#include "shared/common/apppaths.h"
#include "shared/common/runoutcome.h"
#include "shared/store/casejournal.h"
#include "shared/store/dbaccess.h"
#include "valmora/calc/document/doc.h"
#include "valmora/calc/document/filecopy.h"
#include "valmora/calc/document/zvcommon.h"
#include "valmora/calc/flow/stoppedrun.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/jet/jet.h"
#include "platform/msg/errors.h"
#include "valmora/calc/riverbed/kasen.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/quantities.h"
#include "shared/store/workmdb.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <future>
#include <optional>

namespace {

// A case file a writer could not write whole: the writer has shown its box, the save
// is undone without another.
struct CaseFileNotWritten {};

// The program's version in the work database, which the case's database copies. A row that
// cannot be written (the file locked by another program) has shown its box: a save that
// reported an error is undone and registers nothing.
void WriteVersion(jet::Database& work)
{
    const mdlWorkMdb::Version version;
    const std::pair<const char*, int> rows[] = {
        {"VersionMajor", version.major}, {"VersionMinor", version.minor}, {"VersionRevision", version.revision}};
    for (const auto& [key, value] : rows)
        if (mdlWorkMdb::WKZokuseiUpdate(work, key, std::to_string(value)))
            throw CaseFileNotWritten{};
}

// What a save over the case removes with every file of its folder: the results of its runs
// that ended (its riverbed condition sets stay, each in a folder of its own).
std::string resultsRemoved(const std::string& caseDir)
{
    const Module3::CaseRuns runs = stoppedrun::CaseRuns(caseDir);
    std::string named;
    if (runs.flow == Module3::RunMark::Ended)
        named = "不等流計算";
    if (runs.capacity == Module3::RunMark::Ended)
        named += (named.empty() ? "" : "と") + std::string("流下能力計算");
    return named.empty() ? std::string() : "上書きすると、" + named + "の結果は削除されます。\r\n";
}

std::string localToday()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y/%m/%d", &tm);
    return buffer;
}

// The case data files that a conditions-only save takes from the opened case.
const char* const kRiverFiles[] = {"Data711.dat", "data712.dat", "data713.dat", "Data714.dat", "Data715.dat",
                                   "Data716.dat", "Data717.dat", "Data718.dat", "data71.dat"};

} // namespace

// What a save has done so far, to undo it when it cannot finish.
struct Form6Rules::Undo {
    std::optional<casefolder::Stage> folder;
    std::optional<casejournal::Entry> journal; // once written
    // The work database's tables the save's first commit changes (its copy of the ranges, its
    // attributes with the version), as they were, once that commit changed them.
    std::vector<std::pair<const char*, mdlDb::TableRows>> workTables;
};

WorkCaseWriters::WorkCaseWriters(std::function<jet::Database&()> work, std::string rootDir, KindGetter appKind,
                                 KindGetter docKind)
    : work_(std::move(work)), rootDir_(std::move(rootDir)), appKind_(std::move(appKind)), docKind_(std::move(docKind))
{
}

std::int16_t DocumentCase::SerializeOut(std::int16_t caseNo, files::BatchedFlushes& batch)
{
    return document_()->SerializeOut(caseNo, batch);
}

msg::TrappedError DocumentCase::SaveFailure() const
{
    return document_()->SaveFailure();
}

void DocumentCase::SaveRunOptions(std::int16_t caseNo, files::BatchedFlushes& batch)
{
    document_()->Result.Write(caseNo, batch);
}

Form6Rules::Form6Rules(CaseDatabases dbs, ShellState& state, CaseWriters& writers, CaseDocument& doc,
                       std::function<std::string()> today)
    : db_(std::move(dbs)), state_(state), writers_(writers), doc_(doc), today_(today ? std::move(today) : localToday)
{
}

void Form6Rules::StatusSet(const std::string& text)
{
    f.status = text;
    if (onStatus)
        onStatus(text);
}

std::string Form6Rules::StatusGet()
{
    return f.status;
}

bool Form6Rules::Fm6_Disp()
{
    const auto step = [](auto&& body) { return mdlMsgBox::Trapped("Fm6_Disp", "エラー", body); };
    step([&] {
        StatusSet("");
        f.caseNumber.clear();
    });
    bool loaded = true;
    // A reach that cannot be read (another program holding the index past キャンセル) is no
    // reach: the form is not shown, and the index is not waited for again.
    const bool read = step([&] {
        auto rs = db_.index.openRecordset("SELECT * FROM 計算区間測量年度テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
        if (rs.isEOF()) {
            mdlMsgBox::MsgWarning("データが読み込まれていません。");
            loaded = false;
            return;
        }
        f.caseNumber = "1";
        f.createdOn = today_();
        f.mainRiver = rs["支流河川名"].toString();
        f.rangeStart = SingleText(rs["区間始点"].toSingle());
        f.rangeEnd = SingleText(rs["区間終点"].toSingle());
        f.surveyYear = rs["測量年度"].toString();
        f.sectionKind = state_.DanmenKind() ? sectionkind::ToText(*state_.DanmenKind()) : "";
        f.memo.clear();
        state_.gintSelCaseNo = std::int16_t(rs["ケース番号"].toLong());
    });
    if (!read || !loaded)
        return false;
    step([&] {
        if (state_.gintSelCaseNo < 1 || state_.gintSelCaseNo > 30) {
            CaseNo = 1;
            return;
        }
        CaseNo = state_.gintSelCaseNo;
        auto rs = db_.index.openRecordset("SELECT * FROM バックアップテーブル WHERE ケース番号 = ?", jet::RecordsetType::Snapshot,
                                          {CaseNo});
        if (rs.isEOF())
            return;
        f.caseNumber = numbers::Format(CaseNo, "#0");
        f.createdOn = rs["作成日付"].toString();
        f.mainRiver = rs["本流河川名"].toString();
        f.rangeStart = SingleText(rs["区間始点"].toSingle());
        f.rangeEnd = SingleText(rs["区間終点"].toSingle());
        f.surveyYear = rs["測量年度"].toString();
        f.memo = rs["メモ"].toString();
        f.sectionKind = sectionkind::ToText(sectionkind::FromCaseCode(int(rs["断面種類"].toLong())));
    });
    return true;
}

void Form6Rules::Form_Activate()
{
    f.CalcCheck = false;
    f.CalcCheckEnabled = state_.openCase.gintCaseOpened() == -1;
}

void Form6Rules::CaseNumberChanged(const std::string& text)
{
    f.caseNumber = text;
    const double v = numbers::Convert(text).value_or(0.0);
    CaseNo = std::int16_t(std::fabs(v) < 32768 ? std::nearbyint(v) : 0);
}

void Form6Rules::SpinUp()
{
    if (CaseNo < 30)
        ++CaseNo;
    f.caseNumber = numbers::Format(CaseNo, "#0");
}

void Form6Rules::SpinDown()
{
    if (CaseNo >= 2)
        --CaseNo;
    f.caseNumber = numbers::Format(CaseNo, "#0");
}

bool Form6Rules::NumberCheck(std::int16_t& n)
{
    const std::string text = numbers::EmptyToZero(f.caseNumber);
    const auto typed = numbers::Convert(text);
    if (!typed) {
        mdlMsgBox::NumericCheckError("ケース番号", "エラー");
        return false;
    }
    // A case number is whole: "2.5" (or "2." that the two-place box leaves of it) is refused, not
    // saved as case 2.
    if (*typed != std::trunc(*typed) || text.find('.') != std::string::npos) {
        mdlMsgBox::NumericCheckError("ケース番号", "エラー");
        return false;
    }
    const double v = *typed;
    if (!quantities::Accepts(quantities::CaseNumber, v, storedvalue::Column::Integer)) {
        msg::box("ケース番号は １～３０ までです。", msg::Exclamation, std::string("エラー"));
        return false;
    }
    n = CaseNo = std::int16_t(v);
    return true;
}

bool Form6Rules::Checks(std::int16_t n, bool confirmed)
{
    StatusSet("入力値を検査しています...");
    // The engines read and write the case's own folder, which the save replaces: a run going
    // over this case (or a set's run over its results) would end in a folder that is no longer its own.
    if (const std::string going =
            runoutcome::CaseInUseRefusal(apppaths::FillFolders(db_.rootDir).gstrSimulateDir, n, "保存してください。");
        !going.empty()) {
        StatusSet("");
        msg::box(going, msg::Exclamation, std::string("エラー"));
        return false;
    }
    if (!confirmed && mdlIndexMdb::CaseExists(db_.index, n) &&
        mdlMsgBox::MsgQuestion("ケース番号" + std::to_string(n) + "は既に存在します。\r\n" +
                                   resultsRemoved(apppaths::GetCaseDir(db_.rootDir, n)) + "上書きしますか ?",
                               msg::YesNo | msg::DefaultButton2) != msg::Yes) {
        // Nothing is being checked any more: the dialog waits for another number.
        StatusSet("");
        return false;
    }
    // Refused before anything is written: the opened case's files are the source.
    if (f.CalcCheck && f.CalcCheckEnabled && n == state_.openCase.gintOpenedCaseNo()) {
        StatusSet("");
        msg::box("このケース番号の情報は、現在読込まれています。\r\n計算条件のみの保存はできません。", msg::Exclamation,
                 std::string("エラー"));
        return false;
    }
    return true;
}

casejournal::RegistryRow Form6Rules::RegistryRowOf(std::int16_t n) const
{
    return {n,
            f.createdOn,
            std::int64_t(numbers::Val(f.surveyYear)),
            f.mainRiver,
            float(numbers::Val(f.rangeStart)),
            float(numbers::Val(f.rangeEnd)),
            state_.DanmenKind() ? sectionkind::ToCaseCode(*state_.DanmenKind()) : -1,
            f.memo};
}

void Form6Rules::CopyRanges(std::int16_t n)
{
    StatusSet("計算区間測量年度テーブルを更新しています...");
    // The case database is a copy of the work database, so it carries the ranges as they
    // will stand once the case is registered; the index database changes only then.
    // Read from the index by the work database, so that the three writes share its commit.
    mdlDb::ExecuteNamedQueryAfresh(*db_.work, "Delete Tbl2", "DELETE * FROM 計算区間測量年度テーブル");
    mdlDb::ExecuteNamedQueryAfresh(*db_.work, "Insert Tbl6",
             "INSERT INTO 計算区間測量年度テーブル SELECT * FROM 計算区間測量年度テーブル IN " + jet::quoteFile(db_.index.path()));
    mdlDb::ExecuteNamedQueryAfresh(*db_.work, "Update 1", "UPDATE 計算区間測量年度テーブル SET ケース番号 = ? WHERE 支流河川名 = ?", {n, f.mainRiver});
}

void Form6Rules::CopyWorkDatabase(std::int16_t n, files::BatchedFlushes& batch)
{
    const std::string workPath = db_.work->path();
    db_.work->close();
    std::exception_ptr failed;
    try {
        filecopy::copyOver(workPath, apppaths::GetCaseMdbPath(db_.rootDir, n), batch);
    } catch (...) {
        failed = std::current_exception();
    }
    // Every screen fetches the work database from the shell: it is reopened whatever happened.
    db_.work = db_.workspace.openDatabase(workPath);
    if (failed)
        std::rethrow_exception(failed);
}

void Form6Rules::FullSave(std::int16_t n, files::BatchedFlushes& batch)
{
    StatusSet("保存先を作成しています...");
    // WokBackup's clearing happens when the save completes (Stage::Commit).
    if (!writers_.RebuildSectionTables())
        throw CaseFileNotWritten{};
    // From here the save only reads the work database, so its compacted copy (one pass over
    // tens of megabytes) is made while the files are written from it; a writer that fails
    // waits for the copy as the save unwinds, and the undo removes it with the folder.
    // The copy goes to the disk with the save's other files.
    std::future<void> copy = std::async(std::launch::async, [&batch, from = db_.work->path(),
                                                             to = apppaths::GetCaseMdbPath(db_.rootDir, n)] {
        jet::compactCopy(from, to, batch);
    });
    const std::pair<const char*, std::function<bool()>> writers[] = {
        {"支流条件を保存しています...", [&] { return writers_.Put711WithCase(n); }},
        {"計画河道断面を保存しています...", [&] { return writers_.Put712WithCase(n, *this); }},
        {"現況河道断面を保存しています...", [&] { return writers_.Put713WithCase(n, *this); }},
        {"河床材料を保存しています...", [&] { return writers_.Put714(n); }},
        {"植生を保存しています...", [&] { return writers_.Put715(n); }},
        {"河川構造物を保存しています...", [&] { return writers_.Put716(n); }},
        {"痕跡水位を保存しています...", [&] { return writers_.Put717(n); }},
        {"観測水位・ハイドロを保存しています...", [&] { return writers_.Put718(n); }},
        {"支川合流条件を保存しています...", [&] { return writers_.Put721(n); }},
        {"係数データを保存しています...", [&] { return writers_.Put722(n); }},
        {"射流断面を保存しています...", [&] { return writers_.Put71WithCase(n); }},
    };
    // A case with a file cut short or missing would feed the engines wrong data: a writer
    // that fails undoes the save and the previous case stays.
    for (const auto& [status, write] : writers) {
        StatusSet(status);
        if (!write())
            throw CaseFileNotWritten{};
    }
    StatusSet("ﾊﾞｯｸｱｯﾌﾟﾃﾞｰﾀﾍﾞｰｽを作成しています...");
    copy.get();
    StatusSet("ハイドロ/空隙率/交換層厚を保存しています...");
    if (doc_.SerializeOut(n, batch) != 0)
        RiverbedInputsFailed(n);
    doc_.SaveRunOptions(n, batch);
    StatusSet("");
}

void Form6Rules::RiverbedInputsFailed(std::int16_t n)
{
    // The hydrographs, porosity and exchange layer belong to the case as much as its other
    // files: a copy that did not reach the case folder undoes the save, as any case file
    // does. A compaction of the working copy that failed after the copy only warns.
    const msg::TrappedError failure = doc_.SaveFailure();
    const std::string work = files::resolve(apppaths::FillFolders(db_.rootDir).gstrWorkDataDir + "/Kasen.mdb");
    const std::string copy = files::resolve(apppaths::GetCaseDir(db_.rootDir, n) + "/Kasen.mdb");
    std::error_code ec;
    if (files::exists(work) && !std::filesystem::is_regular_file(copy, ec)) {
        if (failure.pending())
            throw msg::NumberedError(failure.number, failure.description);
        throw msg::error(msg::ErrFileNotFound, " " + copy);
    }
    mdlMsgBox::MsgWarning("Form6.CaseSave", 0, failure);
}

void Form6Rules::CondCopy(std::int16_t source, std::int16_t target, files::BatchedFlushes& batch)
{
    if (source == target)
        return;
    // All or nothing as the full save: a case missing a file of the opened case would feed
    // the engines wrong data, so the first step that fails shows its box and undoes the save.
    bool written = true;
    if (!mdlMsgBox::Trapped("CondCopy", "エラー", [&] {
        CopyWorkDatabase(target, batch);
        const std::string from = apppaths::GetCaseDir(db_.rootDir, source) + "/";
        const std::string to = apppaths::GetCaseDir(db_.rootDir, target) + "/";
        for (const char* name : kRiverFiles)
            filecopy::copyOver(from + name, to + name, batch);
        filecopy::copyOver(from + "Kasen.mdb", to + "Kasen.mdb", batch);
        written = writers_.Put721(target) && writers_.Put722(target) && writers_.Put715(target);
    }))
        written = false;
    if (!written)
        throw CaseFileNotWritten{};
}

void Form6Rules::Rollback(Undo& undo)
{
    // Each repair goes on whatever the one before met: the more is put back the better.
    const auto repair = [](auto&& body) {
        try {
            body();
        } catch (...) {
        }
    };
    if (!db_.work->isOpen())
        repair([&] { db_.work = db_.workspace.openDatabase(db_.work->path()); });
    if (undo.journal) {
        // Marked as building again first: a kill from here on is undone at the next start,
        // never finished over a folder already put back.
        if (undo.journal->phase == casejournal::Entry::Phase::Written) {
            undo.journal->phase = casejournal::Entry::Phase::Building;
            repair([&] { casejournal::Write(db_.rootDir, *undo.journal); });
        }
        repair([&] { undo.folder->Rollback(); });
        repair([&] { casejournal::Remove(db_.rootDir, undo.journal->row.caseNo); });
    }
    if (!undo.workTables.empty())
        repair([&] {
            // In one commit: the work database as it was before the save, or as the save left it.
            jet::Transaction restore(*db_.work);
            for (const auto& [table, rows] : undo.workTables)
                mdlDb::PutRows(*db_.work, table, rows);
            mdlMsgBox::NotDurableWarning(restore.commit());
        });
}

bool Form6Rules::SaveOpenCase()
{
    const std::int16_t n = state_.openCase.CurCaseNo();
    if (n < 1 || n > 30 || !Fm6_Disp())
        return false;
    Form_Activate();
    CaseNumberChanged(std::to_string(n));
    return Ok(true) == Outcome::Saved;
}

Form6Rules::Outcome Form6Rules::Ok(bool confirmed)
{
    // A number no case can have is refused before the question: a yes would be wasted.
    std::int16_t n = 0;
    if (!NumberCheck(n))
        return Outcome::StaysOpen;
    if (!confirmed && !mdlMsgBox::Confirm("この情報を保存しますか？"))
        return Outcome::Hidden;
    // The checks read the index: a wait for another program that ends there (キャンセル, the
    // limit) ends the save with the form open, the work database and its changes as they were.
    if (!mdlMsgBox::Trapped("Fm6 Cmd1", "エラー", [&] {
        if (!Checks(n, confirmed))
            return false;
        return true;
    }, [&] { StatusSet(""); }))
        return Outcome::StaysOpen;

    doc_.SetBusy(true);
    // A conditions-only save takes the other files from the opened case: what changed since
    // then besides the conditions stays unsaved in them.
    const bool keepsOtherChanges = f.CalcCheck && f.CalcCheckEnabled && state_.openCase.ChangedBesidesConditions();
    Undo undo;
    // A commit that the databases kept although the disk then failed to make it durable: the
    // save goes on as stored, and says what the disk reported at its end.
    jet::StoredCommit stored = jet::StoredCommit::committed();
    const auto undoSave = [&] {
        Rollback(undo);
        StatusSet("");
        doc_.SetBusy(false);
    };
    try {
        StatusSet("ﾊﾞｰｼﾞｮﾝ情報を保存しています...");
        {
            // The version and the ranges in one commit of the work database: one wait on the disk.
            // What they were goes back if the save fails after it.
            std::vector<std::pair<const char*, mdlDb::TableRows>> before;
            for (const char* table : {"計算区間測量年度テーブル", "属性テーブル"})
                before.emplace_back(table, mdlDb::ReadRows(*db_.work, table));
            jet::Transaction workWrites(*db_.work);
            WriteVersion(*db_.work);
            state_.gintSelCaseNo = n;
            CopyRanges(n);
            stored = stored.then(workWrites.commit());
            undo.workTables = std::move(before);
        }
        undo.folder.emplace(apppaths::GetCaseDir(db_.rootDir, n));
        casejournal::Entry journal{casejournal::Entry::Phase::Building, undo.folder->AsideName(), RegistryRowOf(n)};
        casejournal::Write(db_.rootDir, journal);
        undo.journal = journal;
        undo.folder->Begin();
        {
            // The new folder, written in place and by replacing, goes to the disk in one pass
            // below, with the folders of files replaced elsewhere: before the journal says the
            // case is whole, or a power cut could leave a registered case the disk never got.
            // A save that fails before the flush is undone whole, the new folder with it.
            files::BatchedFlushes batch(apppaths::GetCaseDir(db_.rootDir, n));
            if (f.CalcCheck && f.CalcCheckEnabled) {
                StatusSet("計算条件を保存しています...");
                CondCopy(state_.openCase.gintOpenedCaseNo(), n, batch);
            } else {
                FullSave(n, batch);
            }
            if (const files::NotFlushed failed = batch.flush())
                throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(failed.entry, failed.error));
        }
        // From here the new case is whole: a kill is finished at the next start.
        undo.journal->phase = casejournal::Entry::Phase::Written;
        casejournal::Write(db_.rootDir, *undo.journal);
        StatusSet("ﾊﾞｯｸｱｯﾌﾟｹｰｽを登録しています...");
        stored = stored.then(casejournal::Register(db_.index, undo.journal->row));
        StatusSet("");
    } catch (const CaseFileNotWritten&) {
        undoSave();
        return Outcome::StaysOpen;
    } catch (...) {
        const msg::TrappedError err = msg::trappedError();
        undoSave();
        mdlMsgBox::RunErrorBox("Fm6 Cmd1", "エラー", err);
        return Outcome::StaysOpen;
    }
    // Registered: the save stands whatever the clearing of the previous folder meets. The work
    // database is case n's now: a later conditions-only save copies n's files, the case the
    // archive screen keeps from deletion, not those of a case opened before.
    state_.openCase.SavedAs(n);
    if (keepsOtherChanges)
        state_.openCase.WorkChanged();
    // The case is saved and registered; a previous folder that cannot be cleared (a folder
    // that cannot be written) keeps its condition sets aside, and the record goes all the
    // same, so that no later start registers the case again.
    if (const files::Removal left = undo.folder->Commit(); !left) {
        const std::filesystem::path caseDir = files::resolve(apppaths::GetCaseDir(db_.rootDir, n));
        const std::string aside = (caseDir.parent_path() / undo.folder->AsideName()).string();
        msg::box("ケース番号" + std::to_string(n) + "を保存しましたが、前回の保存のフォルダーを片付けられません。\r\n" +
                     files::notWrittenText(aside, left.error),
                 msg::Exclamation, std::string("WokBackup"));
    }
    casejournal::Remove(db_.rootDir, n);
    doc_.CaseSave();
    doc_.SetBusy(false);
    if (!stored.durable())
        msg::box("ケース番号" + std::to_string(n) + "を保存しました。\r\n" + stored.diskText(), msg::Exclamation, std::string("WokBackup"));
    return Outcome::Saved;
}
