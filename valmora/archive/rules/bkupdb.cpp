#include "valmora/archive/rules/bkupdb.h"

#include "shared/common/apppaths.h"
#include "shared/common/runoutcome.h"
#include "shared/store/casefolder.h"
#include "shared/store/casejournal.h"
#include "valmora/calc/flow/stoppedrun.h"
#include "platform/files/discard.h"
#include "platform/text/cp932.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "shared/common/quantities.h"
#include "platform/files/replace.h"
#include "platform/msg/trapped.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace LHA_MODULE {

bool UnlhaReady(lzh::Archiver& archiver)
{
    if (archiver.GetVersion() < 40) {
        msg::box("UNLHA32.DLL Ver 0.40を使用して下さい", msg::Critical, std::string("バージョン"));
        return false;
    }
    if (archiver.GetRunning())
        return false;
    if (archiver.GetBackGroundMode() == 1 && !archiver.SetBackGroundMode(0))
        return false;
    if (archiver.GetCursorMode() == 1 && !archiver.SetCursorMode(0))
        return false;
    return true;
}

int UnlhaArchive(lzh::Archiver& archiver, const std::string& archive, const std::string& folder)
{
    // Every failure says so: an export that silently wrote nothing looked like a success.
    std::string output;
    if (!UnlhaReady(archiver) || archiver.Archive(archive, folder, output) != 0) {
        msg::box("ファイルの圧縮に失敗しました。" + (output.empty() ? "" : "\r\n" + output), msg::Critical,
                 std::string("ファイル圧縮"));
        return 0;
    }
    return -1;
}

int UnlhaExtract(lzh::Archiver& archiver, const std::string& archive, const std::string& folder)
{
    if (!UnlhaReady(archiver))
        return 0;
    std::string output;
    if (archiver.Extract(archive, folder, output) != 0) {
        msg::box("ファイルの解凍に失敗しました。\r\n" + output, msg::Critical, std::string("ファイル解凍"));
        return 0;
    }
    return -1;
}

} // namespace LHA_MODULE

namespace bkupdb {
namespace {

const char* const kInfo = "info.dat";

// A number as the old runtime's Print wrote it: a blank for the sign, a blank after.
std::string Printed(const std::string& digits)
{
    return (digits.front() == '-' ? "" : " ") + digits + " ";
}

std::string SingleText(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", double(v));
    return buffer;
}

} // namespace

std::string WriteInfo(const CaseInfo& info)
{
    std::string text = info.created + "\r\n";
    text += Printed(std::to_string(info.surveyYear)) + "\r\n";
    text += info.mainRiver + "\r\n";
    text += Printed(SingleText(info.start)) + "\r\n";
    text += Printed(SingleText(info.end)) + "\r\n";
    text += Printed(std::to_string(info.kind)) + "\r\n";
    if (!info.memo.empty())
        text += info.memo + "\r\n";
    return cp932::fromUtf8(text);
}

CaseInfo ReadInfo(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string text = cp932::toUtf8(bytes);
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        from = end == std::string::npos ? text.size() : end + 1;
    }
    if (lines.size() < 6)
        throw msg::NumberedError(msg::ErrInputPastEnd, std::string(kInfo) + " の " + std::to_string(lines.size() + 1) + " 行目がありません。");
    auto number = [&](std::size_t i) {
        const auto value = numbers::Convert(lines[i]);
        if (!value)
            throw msg::NumberedError(msg::ErrTypeMismatch, std::string(kInfo) + " の " + std::to_string(i + 1) + " 行目が数値ではありません。");
        return *value;
    };
    CaseInfo info;
    info.created = lines[0];
    info.surveyYear = std::int32_t(number(1));
    info.mainRiver = lines[2];
    info.start = float(number(3));
    info.end = float(number(4));
    info.kind = std::int16_t(number(5));
    if (lines.size() > 6)
        info.memo = lines[6];
    return info;
}

} // namespace bkupdb

namespace {

bool EndsWithIgnoringCase(const std::string& name, const std::string& tail)
{
    return name.size() >= tail.size() && files::sameIgnoringCase(name.substr(name.size() - tail.size()), tail);
}

bool BeginsWithData(const std::string& name)
{
    return name.size() >= 4 && files::sameIgnoringCase(name.substr(0, 4), "data");
}

// The files of a folder's top level whose names end in `extension`, in name order
// without regard to case; a file whose name begins with "data" comes first.
std::vector<fs::path> FilesEndingIn(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && !e.is_symlink(ec) && EndsWithIgnoringCase(e.path().filename().string(), extension))
            found.push_back(e.path());
    auto key = [](const fs::path& p) {
        std::string s = p.filename().string();
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return std::make_pair(!BeginsWithData(p.filename().string()), s);
    };
    std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return found;
}

// A name beside `base` that nothing uses yet.
std::string FreeName(const std::string& base, const std::string& suffix)
{
    for (int i = 1;; ++i) {
        std::string name = base + suffix + std::to_string(i);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(name, ec)) && !fs::exists(fs::symlink_status(name + ".lzh", ec)))
            return name;
    }
}

std::string ReadBytes(const fs::path& path)
{
    std::string bytes;
    if (!files::readWhole(path.string(), bytes))
        throw msg::NumberedError(errno == ENOENT ? msg::ErrFileNotFound : msg::ErrDeviceIO,
                                 files::notReadText(path.string(), errno));
    return bytes;
}

// Cleans up what an import left aside, whatever happens.
struct Leftovers {
    std::vector<std::string> paths;
    ~Leftovers()
    {
        for (const auto& p : paths)
            discard(files::removeAll(p), DiscardReason::NoOneLeftToTell);
    }
};

} // namespace

FormBkupDbRules::FormBkupDbRules(jet::Database& index, std::string rootDir, lzh::Archiver& archiver,
                                 const ShellState& state, Module3::TextWidth width)
    : index_(index), rootDir_(std::move(rootDir)), archiver_(archiver), state_(state), width_(std::move(width))
{
}

std::string FormBkupDbRules::kadoDataDir() const
{
    return files::resolve(apppaths::FillFolders(rootDir_).gstrKadoDataDir);
}

void FormBkupDbRules::FormInit()
{
    lines.clear();
    cases_.clear();
    for (const Module3::CaseLine& line : Module3::CaseLines(index_)) {
        lines.push_back(Module3::CaseListLine(line, stoppedrun::CaseRuns(files::resolve(apppaths::GetCaseDir(rootDir_, line.caseNo))), width_));
        cases_.push_back(line.caseNo);
    }
}

bool FormBkupDbRules::WriteFile_Click(int selected, const std::string& archive)
{
    if (selected < 0 || selected >= int(cases_.size())) {
        msg::box("データが選択されていません。", msg::Exclamation, std::string("エラー"));
        return false;
    }
    if (archive.empty())
        return false;
    return mdlMsgBox::Trapped("WriteFile_Click", "エラー", [&] {
        const std::int16_t n = cases_[std::size_t(selected)];
        const std::string folder = files::resolve(apppaths::GetCaseDir(rootDir_, n));
        if (!files::isDirectory(folder))
            throw msg::error(msg::ErrPathNotFound, " " + folder);
        auto rs = index_.openRecordset("SELECT * FROM バックアップテーブル WHERE ケース番号 = ?",
                                       jet::RecordsetType::Snapshot, {jet::Value(int(n))});
        if (rs.isEOF())
            throw msg::error(jet::ErrNoCurrentRecord);
        bkupdb::CaseInfo info;
        info.created = rs["作成日付"].toString();
        info.surveyYear = std::int32_t(rs["測量年度"].toLong());
        info.mainRiver = rs["本流河川名"].toString();
        info.start = rs["区間始点"].toSingle();
        info.end = rs["区間終点"].toSingle();
        info.kind = std::int16_t(rs["断面種類"].toLong());
        info.memo = rs["メモ"].toString();
        const std::string infoPath = (fs::path(folder) / "info.dat").string();
        if (files::replaceFile(infoPath, [&](std::ostream& out) { out << bkupdb::WriteInfo(info); }) != files::Replaced::Done)
            throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(infoPath, errno));
        return LHA_MODULE::UnlhaArchive(archiver_, archive, folder) == -1;
    });
}

bool FormBkupDbRules::RefusedAsRunning(std::int16_t caseNo, const char* then) const
{
    // The engines read and write the case's own folder: one replaced or removed under them
    // leaves the run's results nowhere, or in another case's folder.
    const std::string going = runoutcome::CaseInUseRefusal(apppaths::FillFolders(rootDir_).gstrSimulateDir, caseNo, then);
    if (going.empty())
        return false;
    msg::box(going, msg::Exclamation, std::string("エラー"));
    return true;
}

bool FormBkupDbRules::RefusedAsOpen(std::int16_t caseNo, const char* what) const
{
    // The open case's folder is what every screen reads and the runs write: it is closed
    // before another program changes it under them.
    if (!state_.openCase.Holds(caseNo))
        return false;
    msg::box("ケース番号" + std::to_string(caseNo) + "の情報は、現在読込まれています。\r\n" + what, msg::Exclamation,
             std::string("エラー"));
    return true;
}

FormBkupDbRules::ImportOutcome FormBkupDbRules::Import(std::int16_t caseNo)
{
    if (RefusedAsOpen(caseNo, "閉じてから読み込んでください。") || RefusedAsRunning(caseNo, "読み込んでください。"))
        return ImportOutcome::Failed;
    Leftovers leftovers;
    std::optional<casefolder::Stage> folder;
    std::optional<casejournal::Entry> journal; // once written
    try {
        const std::string kado = kadoDataDir();
        if (!files::makeDirectories(kado))
            throw msg::error(msg::ErrPathNotFound, " " + kado);
        const std::string target = files::resolve(apppaths::GetCaseDir(rootDir_, caseNo));
        const std::string stage = FreeName(target, ".import");
        leftovers.paths = {stage, stage + ".lzh"};

        // The archive is read from a copy: one chosen from inside the case folder is gone
        // once the folders are swapped.
        if (!files::exists(chosenArchive))
            throw msg::error(msg::ErrFileNotFound, " " + chosenArchive);
        if (files::copyFile(chosenArchive, stage + ".lzh") != files::Replaced::Done)
            throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(stage + ".lzh", errno));
        if (LHA_MODULE::UnlhaExtract(archiver_, stage + ".lzh", stage) != -1)
            return ImportOutcome::Failed;

        const std::string info = files::resolve(stage + "/info.dat");
        if (!files::exists(info))
            throw msg::NumberedError(msg::ErrFileNotFound, chosenArchive + " に info.dat がありません。");
        const bkupdb::CaseInfo values = bkupdb::ReadInfo(ReadBytes(info));
        // It must not become a file of the case.
        if (!files::remove(info))
            throw msg::NumberedError(msg::ErrPathFileAccess,
                                     "ファイル '" + info + "' を削除できません。" + files::causeText(info, errno));
        const std::string nn = apppaths::CaseNumberText(caseNo);
        const auto databases = FilesEndingIn(stage, ".MDB");
        if (databases.empty())
            throw msg::NumberedError(msg::ErrFileNotFound, chosenArchive + " にデータベース (*.MDB) がありません。");
        for (const char* ext : {".MDB", ".LDB"}) {
            const auto found = FilesEndingIn(stage, ext);
            if (found.empty())
                continue;
            const std::string name = (BeginsWithData(found.front().filename().string()) ? "data_" : "cond_") + nn + ext;
            if (found.front().filename() != name && !files::rename(found.front().string(), stage + "/" + name))
                throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(stage + "/" + name, errno));
        }

        // The names changed in the folder are on the disk before the record names it.
        if (!files::flushFolder(stage))
            throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(stage, errno));
        // The swap is recorded first, so that a kill from here on is finished or undone at
        // the next start and the case list never names a folder that holds another case.
        std::error_code ec;
        const bool replacing = files::isDirectory(target) || fs::is_symlink(fs::symlink_status(target, ec));
        folder.emplace(target, replacing ? fs::path(FreeName(target, ".old")).filename().string() : std::string());
        const casejournal::RegistryRow row{caseNo,         values.created, values.surveyYear, values.mainRiver,
                                           values.start,   values.end,     values.kind,       values.memo};
        casejournal::Entry entry{casejournal::Entry::Phase::Building, folder->AsideName(), row,
                                 casejournal::Entry::Kind::Import};
        casejournal::Write(rootDir_, entry);
        journal = entry;
        if (replacing && !files::rename(target, kado + "/" + folder->AsideName()))
            throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(target, errno));
        if (!files::rename(stage, target))
            throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(target, errno));
        // The swap is on the disk before the record says it is done, and the row before the
        // record goes.
        if (!files::flushNameOf(target))
            throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(target, errno));
        // The phase kept is the one on the disk: a record that could not be marked (a full
        // disk) still says building.
        casejournal::Entry written = *journal;
        written.phase = casejournal::Entry::Phase::Written;
        casejournal::Write(rootDir_, written);
        journal = written;
        const jet::StoredCommit stored = UpdateBkupDb(caseNo, values);
        discard(files::flushNameOf(index_.path()), DiscardReason::FinishedLater);
        if (folder->DropAside())
            casejournal::Remove(rootDir_, caseNo);
        mdlMsgBox::NotDurableWarning(stored);
        return ImportOutcome::Imported;
    } catch (...) {
        const msg::TrappedError err = msg::trappedError();
        if (journal)
            PutBack(*folder, *journal);
        mdlMsgBox::RunErrorBox("Ok_Click", "警告", err);
        return ImportOutcome::Error;
    }
}

void FormBkupDbRules::PutBack(casefolder::Stage& folder, casejournal::Entry& journal)
{
    // Marked as building again first: a kill from here on is undone at the next start,
    // never finished over a folder already put back.
    bool building = journal.phase == casejournal::Entry::Phase::Building;
    if (!building) {
        try {
            journal.phase = casejournal::Entry::Phase::Building;
            casejournal::Write(rootDir_, journal);
            building = true;
        } catch (...) {
            // The record still says written (a full disk): the folder goes back all the same,
            // so that this session sees the old case, and the record goes after it, or the
            // next start would register the archive's row over the old folder.
        }
    }
    folder.Rollback();
    const std::string aside = folder.AsideName().empty() ? std::string()
                                                         : (fs::path(kadoDataDir()) / folder.AsideName()).string();
    std::error_code ec;
    const bool putBack = aside.empty() || !fs::exists(fs::symlink_status(aside, ec));
    // A folder that could not be put back keeps its record: the next start puts it back, or
    // finishes the import where the record could not be marked building again.
    if (putBack)
        casejournal::Remove(rootDir_, journal.row.caseNo);
}

jet::StoredCommit FormBkupDbRules::UpdateBkupDb(std::int16_t caseNo, const bkupdb::CaseInfo& info)
{
    // A commit of its own, so that a row stored but not made durable is told from one not
    // stored: the import is finished as stored, never put back under a row that stays.
    jet::Transaction trans(index_);
    const std::vector<jet::Value> values = {jet::Value(info.created),    jet::Value(int(info.surveyYear)),
                                            jet::Value(info.mainRiver),  jet::Value(info.start),
                                            jet::Value(info.end),        jet::Value(int(info.kind)),
                                            jet::Value(info.memo),       jet::Value(int(caseNo))};
    const bool registered =
        !index_.openRecordset("SELECT ケース番号 FROM バックアップテーブル WHERE ケース番号 = ?", jet::RecordsetType::Snapshot,
                              {jet::Value(int(caseNo))})
             .isEOF();
    if (registered) {
        mdlDb::ExecuteNamedQueryAfresh(index_, "Update 1",
                                       "UPDATE バックアップテーブル SET 作成日付 = ?,    測量年度 = ?,    本流河川名 = ?,    "
                                       "区間始点 = ?,    区間終点 = ?,    断面種類 = ?,    メモ = ? WHERE ケース番号 = ?",
                                       values);
    } else {
        mdlDb::ExecuteNamedQueryAfresh(index_, "Insert 1",
                                       "INSERT INTO バックアップテーブル (作成日付, 測量年度, 本流河川名, 区間始点, 区間終点, "
                                       "断面種類, メモ, ケース番号) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                       values);
    }
    return trans.commit();
}

bool FormBkupDbRules::Delete_Click(int selected)
{
    if (selected < 0 || selected >= int(cases_.size())) {
        msg::box("データが選択されていません。", msg::Exclamation, std::string("エラー"));
        return false;
    }
    const std::int16_t n = cases_[std::size_t(selected)];
    if (RefusedAsOpen(n, "閉じてから削除してください。") || RefusedAsRunning(n, "削除してください。"))
        return false;
    if (msg::box("ケース番号" + std::to_string(n) + "を削除してもよろしいですか？", msg::YesNo | msg::Question,
                 std::string("確認")) != msg::Yes)
        return false;
    if (!mdlMsgBox::Trapped("Delete_Click", "エラー", [&] {
        // One step that a kill cannot cut in two: the next start finishes it.
        const casejournal::Deleted deleted = casejournal::Delete(index_, rootDir_, n);
        if (!deleted.left)
            msg::box("ケース番号" + std::to_string(n) + "を削除しましたが、フォルダーを片付けられません。\r\n" +
                         files::notWrittenText(deleted.left.stayed, deleted.left.error),
                     msg::Exclamation, std::string("警告"));
        if (!deleted.stored.durable())
            msg::box("ケース番号" + std::to_string(n) + "を削除しました。\r\n" + deleted.stored.diskText(), msg::Exclamation,
                     std::string("警告"));
    }))
        // The refusal ends the delete: the list stays as it was, and is not read again from an
        // index another program may still hold.
        return false;
    FormInit();
    return true;
}

void FormInpCaseNoRules::CaseNumberChanged(const std::string& text)
{
    caseNumber = text;
    CaseNo = numbers::Convert(text).value_or(0.0);
}

void FormInpCaseNoRules::SpinUp()
{
    if (CaseNo < 30)
        CaseNo += 1;
    caseNumber = numbers::Format(CaseNo, "#0");
}

void FormInpCaseNoRules::SpinDown()
{
    if (CaseNo > 1)
        CaseNo -= 1;
    caseNumber = numbers::Format(CaseNo, "#0");
}

FormInpCaseNoRules::Outcome FormInpCaseNoRules::Ok(FormBkupDbRules& list)
{
    const std::string text = numbers::EmptyToZero(caseNumber);
    const auto typed = numbers::Convert(text);
    if (!typed) {
        mdlMsgBox::NumericCheckError("ケース番号", "警告");
        return Outcome::StaysOpen;
    }
    const double n = *typed;
    // A case number is whole: "2.5" is no case of the list, not case 2.
    const storedvalue::Fault fault = quantities::Check(quantities::CaseNumber, n, storedvalue::Column::Integer);
    if (fault == storedvalue::Fault::NotWhole) {
        mdlMsgBox::NumericCheckError("ケース番号", "警告");
        return Outcome::StaysOpen;
    }
    if (fault != storedvalue::Fault::None) {
        msg::box("ケース番号は １～３０ までです。", msg::Exclamation, std::string("警告"));
        return Outcome::StaysOpen;
    }
    switch (list.Import(std::int16_t(n))) {
    case FormBkupDbRules::ImportOutcome::Imported:
        list.FormInit();
        return Outcome::Imported;
    case FormBkupDbRules::ImportOutcome::Failed:
        return Outcome::Hides;
    case FormBkupDbRules::ImportOutcome::Error:
        break;
    }
    return Outcome::HidesAndUnloadsList;
}
