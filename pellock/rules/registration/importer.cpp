#include "pellock/rules/registration/importer.h"

#include "platform/files/discard.h"
#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/modulemain.h"
#include "pellock/rules/registration/riverfile.h"
#include "platform/msg/errors.h"
#include "shared/common/numbers.h"
#include "shared/store/recordids.h"

#include <algorithm>
#include <cerrno>
#include <map>

namespace pellock {

void ImportLog::Header(const std::string& kindText, const std::string& river, const std::string& path)
{
    lines_.push_back("");
    lines_.push_back(kindText + river + "," + path);
}

void ImportLog::Fault(long lineNo, const std::string& message)
{
    lines_.push_back(std::to_string(FileLineNo(lineNo)) + message);
    ++errCount_;
    ++refusals_;
}

void ImportLog::Warn(long lineNo, const std::string& message)
{
    lines_.push_back(std::to_string(FileLineNo(lineNo)) + message + "（警告）");
    ++errCount_;
}

void ImportLog::DateFault(long lineNo, const std::string& field)
{
    Fault(lineNo, "行目 ," + field + "が日付に変換できません");
    ++dateFaults_;
}

long ImportLog::FileLineNo(long lineNo) const
{
    if (lineNo < 1)
        return lineNo;
    const std::size_t given = fileLineNos_.size();
    if (std::size_t(lineNo) > given)
        return given == 0 ? lineNo : fileLines_ + lineNo - long(given);
    return fileLineNos_[std::size_t(lineNo) - 1];
}

std::string ImportLog::Found() const
{
    const long warnings = errCount_ - refusals_;
    if (refusals_ > 0)
        return std::to_string(refusals_) + "個のエラー" + (warnings > 0 ? "と" + std::to_string(warnings) + "個の警告" : "") +
               "を発見しました";
    return warnings > 0 ? std::to_string(warnings) + "個の警告を発見しました" : "エラーは発見されませんでした";
}

void ImportLog::Closing() { lines_.push_back(Found()); }

void ImportLog::AppendTo(const std::string& path) const
{
    // Appended whole or not at all, through the file layer, which refuses a write inside a
    // transaction.
    const std::string file = files::resolve(path);
    const bool earlier = files::exists(file);
    const files::Replaced written = files::replaceFile(file, [&](std::ostream& out) {
        if (earlier)
            files::copyInto(out, file);
        for (const auto& line : lines_)
            out << cp932::fromUtf8(line) << "\r\n";
    });
    if (written != files::Replaced::Done)
        throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(path, errno));
}

namespace {

std::string Columns(const std::vector<std::size_t>& columns)
{
    std::string where;
    for (std::size_t column : columns)
        where += (where.empty() ? "" : ",") + std::to_string(column);
    return where;
}

// A line whose bytes are no CP932 text would store '?' in a river's name, and a control
// character (a NUL or a DEL in a name's blanks) would make a river that looks like another:
// each is a fault of its line, with the byte columns where the text fails. False when any
// line fails.
bool CheckDecodes(const std::vector<std::string>& lines, ImportLog& log)
{
    bool decodes = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::size_t> columns = cp932::undecodable(lines[i]);
        if (!columns.empty()) {
            log.Fault(long(i) + 1, "行目 ," + Columns(columns) + "桁目の文字がシフトJIS(CP932)ではありません");
            decodes = false;
            continue; // a byte after a broken pair is no character of its own
        }
        // No trail byte of CP932 lies below 0x40 or is 0x7F, so such a byte is a character.
        std::vector<std::size_t> controls;
        for (std::size_t at = 0; at < lines[i].size(); ++at)
            if ((unsigned char)lines[i][at] < 0x20 || (unsigned char)lines[i][at] == 0x7F)
                controls.push_back(at + 1);
        if (!controls.empty()) {
            log.Fault(long(i) + 1, "行目 ," + Columns(controls) + "桁目に制御文字があります");
            decodes = false;
        }
    }
    return decodes;
}

} // namespace

void AddFileYear(std::vector<std::string>& years, const std::string& line)
{
    const std::string year = ModuleMain::Trimmed(cp932::toUtf8(line.substr(line.size() < 10 ? 0 : line.size() - 10)));
    if (numbers::IsNumeric(year) && std::find(years.begin(), years.end(), year) == years.end())
        years.push_back(year);
}

ImportDialogRules::ImportDialogRules(PellockState& state, ImportKind& kind, std::function<void(const std::string&)> openLog)
    : state_(state), kind_(kind), openLog_(std::move(openLog))
{
}

std::string ImportDialogRules::GetShisenName(const std::string& path) const
{
    std::string river;
    mdlMsgBox::Trapped("GetShisenName", "警告", [&] {
        auto lines = riverfile::WithoutEmptyLines(riverfile::ReadLines(path)).lines;
        // Line 1 of an empty file cannot be read.
        if (riverfile::RecordsEnd(lines) == 0)
            throw msg::error(msg::ErrInputPastEnd, " " + path);
        river = ModuleMain::Trimmed(riverfile::FieldCutter(lines[0]).RiverName());
    });
    return river;
}

ImportDialogRules::RiverAndYears ImportDialogRules::GetShisenYears(const std::string& path) const
{
    RiverAndYears found;
    if (!mdlMsgBox::Trapped("GetShisenName", "警告", [&] {
        for (const auto& line : riverfile::ReadLines(path)) {
            const std::string river = ModuleMain::Trimmed(riverfile::FieldCutter(line).RiverName());
            if (found.river.empty())
                found.river = river;
            if (!river.empty() && river == found.river)
                AddFileYear(found.years, line);
        }
    }))
        return {};
    return found;
}

void ImportDialogRules::cmdOK_Click(const std::string& path, const std::string& river)
{
    if (path.empty()) {
        ModuleMain::Refuse("ファイル名が入力されていません。");
        return;
    }
    if (replace_ && river.empty()) {
        ModuleMain::Refuse("河川名が入力されていません。");
        return;
    }
    if (preRunCheck_ && !preRunCheck_(replace_))
        return;
    if (ModuleMain::ConfirmRun() != msg::Ok)
        return;
    RunImport(path, river);
}

void ImportDialogRules::RunImport(const std::string& path, const std::string& river)
{
    discard(readDataFile(path, river), DiscardReason::AlreadyReported);
    if (checked_ && log_.ErrFound()) {
        std::string text = log_.Found() + "\r";
        // Warnings alone: the file is stored and the log shows them.
        if (!stored_) {
            if (!convertible_)
                text += "数値ではない項目があるため、データは登録されていません。\r";
            if (log_.DateFaults())
                text += "日付に変換できない項目があるため、データは登録されていません。\r";
            if (!decodes_)
                text += "文字として読めないバイトがあるため、データは登録されていません。\r";
            if (convertible_ && !log_.DateFaults() && decodes_)
                text += "エラーがあるため、データは登録されていません。\r";
        }
        msg::box(text + "ErrMsg,txt を開きます", msg::OkOnly, kProgramTitle);
        openLog_(ModuleMain::ErrMsgPath(state_));
    }
}

bool ImportDialogRules::readDataFile(const std::string& path, const std::string& river)
{
    log_ = ImportLog();
    checked_ = false;
    convertible_ = true;
    decodes_ = true;
    stored_ = false;
    jet::Database& master = *state_.gdbMaster;
    try {
        riverfile::RecordLines file = riverfile::WithoutEmptyLines(riverfile::ReadLines(path));
        std::vector<std::string>& lines = file.lines;
        // The dialog's mode, unless the kind reads in update mode of its own.
        const bool replace = replace_ && kind_.ReplaceMode();
        if (riverfile::RecordsEnd(lines) == 0) {
            ModuleMain::Refuse("ファイルにデータがありません。\r\n" + path);
            return false;
        }
        if (replace && riverfile::FieldCutter(lines[0]).RiverName() != river) {
            ModuleMain::Refuse("入力した河川名はファイルの河川名と異なります。");
            return false;
        }
        log_.Header(kind_.LogKindText(), replace ? river : "", path);
        log_.SetFileLineNos(std::move(file.lineNos), file.fileLines);
        std::map<std::string, std::string> names; // a file names few rivers
        auto storedName = [&](const std::string& name) -> const std::string& {
            auto it = names.find(name);
            if (it == names.end())
                it = names.emplace(name, ModuleMain::KanjiRiverName(*state_.gdbExchange, name)).first;
            return it->second;
        };
        try {
            decodes_ = CheckDecodes(lines, log_);
            convertible_ = kind_.CheckLines(lines, log_);
        } catch (...) {
            // A file that cannot be read to its end: the log keeps what the pass found.
            try {
                log_.AppendTo(ModuleMain::ErrMsgPath(state_));
            } catch (...) {
            }
            throw;
        }
        checked_ = true;
        if (log_.Stopped()) {
            log_.AppendTo(ModuleMain::ErrMsgPath(state_));
            return false;
        }
        log_.Closing();
        log_.AppendTo(ModuleMain::ErrMsgPath(state_));
        // A fault of any line leaves the database as it was: a file is stored whole or not
        // at all, and a replacing import deletes nothing it does not replace. Warnings are
        // about values stored as they stand.
        if (log_.Refused())
            return true;
        // A section file's lines run to tens of megabytes: given back here, their memory
        // takes the store pass's pages instead of fresh memory the system has to clear.
        if (!kind_.StoresFromLines())
            std::vector<std::string>().swap(lines);

        jet::Transaction trans(master);
        // Taken before the deleter, so that replaced records never hand their ids on.
        const std::int32_t lastId = store::HighestRecordId({master, store::DbKind::Master});
        if (replace) {
            kind_.DeleteRiver(master, storedName(river));
            kind_.StoreLines(master, lines, storedName, lastId);
        } else {
            kind_.UpdateLines(master, lines, storedName, lastId);
        }
        const jet::StoredCommit outcome = trans.commit();
        stored_ = true;
        // Stored, not made durable: the import ends as one that stored its file, and says what
        // the disk reported.
        if (!outcome.durable())
            msg::box("データを登録しました。\r\n" + outcome.diskText(), msg::Exclamation, kProgramTitle);
        return true;
    } catch (...) {
        msg::TrappedError err = msg::trappedError();
        err.description += "\r\nデータベースは変更されていません。";
        mdlMsgBox::RunErrorBox("readDataFile", "警告", err);
        return false;
    }
}

} // namespace pellock
