#include "shared/store/casejournal.h"

#include "shared/common/apppaths.h"
#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "platform/jet/jet.h"
#include "platform/files/replace.h"
#include "platform/msg/trapped.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>

namespace fs = std::filesystem;

namespace casejournal {

namespace {

const char* const kSuffix = ".saving";

// One value a line: a memo may hold anything a text box takes.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescaped(const std::string& line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char c = line[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// The shortest text that reads back as the same float.
std::string floatText(float v)
{
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

template <typename T> bool parsed(const std::string& text, T& value)
{
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool read(const std::string& path, Entry& entry)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(unescaped(line));
    // A save's record has no eleventh line.
    if (lines.size() < 10 || lines.size() > 11 || (lines[0] != "building" && lines[0] != "written") ||
        (lines.size() == 11 && lines[10] != "import" && lines[10] != "delete"))
        return false;
    entry.phase = lines[0] == "written" ? Entry::Phase::Written : Entry::Phase::Building;
    entry.kind = lines.size() == 10 ? Entry::Kind::Save : lines[10] == "import" ? Entry::Kind::Import : Entry::Kind::Delete;
    entry.asideName = lines[1];
    RegistryRow& row = entry.row;
    row.date = lines[3];
    row.river = lines[5];
    row.memo = lines[9];
    return parsed(lines[2], row.caseNo) && parsed(lines[4], row.surveyYear) && parsed(lines[6], row.begin) &&
           parsed(lines[7], row.end) && parsed(lines[8], row.kind);
}

} // namespace

std::string PathOf(const std::string& rootDir, std::int16_t caseNo)
{
    return files::resolve(apppaths::GetCaseDir(rootDir, caseNo)) + kSuffix;
}

void Write(const std::string& rootDir, const Entry& entry)
{
    const RegistryRow& row = entry.row;
    const auto result = files::replaceFile(PathOf(rootDir, row.caseNo), [&](std::ostream& out) {
        out << (entry.phase == Entry::Phase::Written ? "written" : "building") << '\n'
            << escaped(entry.asideName) << '\n'
            << row.caseNo << '\n'
            << escaped(row.date) << '\n'
            << row.surveyYear << '\n'
            << escaped(row.river) << '\n'
            << floatText(row.begin) << '\n'
            << floatText(row.end) << '\n'
            << row.kind << '\n'
            << escaped(row.memo) << '\n';
        if (entry.kind == Entry::Kind::Import)
            out << "import\n";
        else if (entry.kind == Entry::Kind::Delete)
            out << "delete\n";
    });
    if (result != files::Replaced::Done)
        throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(PathOf(rootDir, row.caseNo), errno));
}

void Remove(const std::string& rootDir, std::int16_t caseNo)
{
    discard(files::remove(PathOf(rootDir, caseNo)), DiscardReason::FinishedLater);
}

jet::StoredCommit Register(jet::Database& index, const RegistryRow& row, Entry::Kind kind)
{
    jet::Transaction trans(index);
    const bool exists = index.scalar("SELECT COUNT(*) FROM バックアップテーブル WHERE ケース番号 = ?", {row.caseNo}).toLong() > 0;
    const std::vector<jet::Value> values = {row.date, row.surveyYear, row.river, row.begin, row.end, row.kind, row.memo, row.caseNo};
    if (exists)
        index.execute("UPDATE バックアップテーブル SET 作成日付 = ?, 測量年度 = ?, 本流河川名 = ?, 区間始点 = ?, 区間終点 = ?, "
                      "断面種類 = ?, メモ = ? WHERE ケース番号 = ?",
                      values);
    else
        index.execute("INSERT INTO バックアップテーブル (作成日付, 測量年度, 本流河川名, 区間始点, 区間終点, 断面種類, メモ, "
                      "ケース番号) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      values);
    if (kind == Entry::Kind::Save)
        index.execute("UPDATE 計算区間測量年度テーブル SET ケース番号 = ? WHERE 支流河川名 = ?", {row.caseNo, row.river});
    return trans.commit();
}

namespace {

jet::StoredCommit unregister(jet::Database& index, std::int16_t caseNo)
{
    jet::Transaction trans(index);
    index.execute("DELETE FROM バックアップテーブル WHERE ケース番号 = ?", {caseNo});
    return trans.commit();
}

// The steps of a delete after its record, again from the start as often as needed: the
// folder set aside (unless it is already, or there was none), the row deleted, the folder
// removed. False when the folder could not be removed (errno tells why); `stored` is the
// outcome of the row's deletion, which stands either way.
bool finishDelete(jet::Database& index, casefolder::Stage& stage, const std::string& folder, std::int16_t caseNo,
                  jet::StoredCommit& stored)
{
    std::error_code ec;
    if (!stage.AsideName().empty() && fs::exists(fs::symlink_status(folder, ec)))
        stage.SetAside();
    stored = unregister(index, caseNo);
    return stage.DropAside();
}

} // namespace

Deleted Delete(jet::Database& index, const std::string& rootDir, std::int16_t caseNo)
{
    const std::string folder = files::resolve(apppaths::GetCaseDir(rootDir, caseNo));
    std::error_code ec;
    // A folder that is a link goes as a link: the stage sets it aside by name.
    const bool present = fs::exists(fs::symlink_status(folder, ec));
    if (present)
        casefolder::RequireRemovable(folder);
    casefolder::Stage stage(folder, present ? fs::path(folder).filename().string() + ".delete" : std::string());
    Entry entry{Entry::Phase::Written, stage.AsideName(), RegistryRow{}, Entry::Kind::Delete};
    entry.row.caseNo = caseNo;
    try {
        Write(rootDir, entry);
    } catch (const msg::NumberedError& failed) {
        // The record may be in place although its folder's flush failed: one that stayed would
        // delete the case at the next start after a box that says it is kept. Its removal is
        // flushed too, or a power cut could bring it back.
        const std::string record = PathOf(rootDir, caseNo);
        if (!files::exists(record))
            throw;
        Remove(rootDir, caseNo);
        const std::string n = "ケース番号" + std::to_string(caseNo) + "の削除";
        if (files::exists(record))
            throw msg::NumberedError(failed.number(), n + "は次回の起動時に完了します。\r\n" + failed.what());
        if (!files::flushNameOf(record))
            throw msg::NumberedError(failed.number(), n + "を取り消しましたが、その取り消しをディスクに書き込めません。電源が切れると、"
                                                          "次回の起動時に削除が完了することがあります。\r\n" + failed.what());
        throw;
    }
    Deleted deleted;
    try {
        stage.SetAside();
        // The row is gone, made durable or not: the delete goes on.
        deleted.stored = unregister(index, caseNo);
    } catch (...) {
        // Nothing deleted yet: the case stays as it was.
        stage.Rollback();
        Remove(rootDir, caseNo);
        throw;
    }
    const std::string aside = (fs::path(folder).parent_path() / stage.AsideName()).string();
    // The case is deleted: a folder that stays keeps the record, whose next start removes it.
    if (!stage.DropAside())
        deleted.left = {aside, errno};
    else
        Remove(rootDir, caseNo);
    return deleted;
}

namespace {

std::string stepText(const Entry& entry)
{
    const std::string n = "ケース番号" + std::to_string(entry.row.caseNo) + "の";
    if (entry.kind == Entry::Kind::Delete)
        return n + "削除";
    const std::string step = n + (entry.kind == Entry::Kind::Import ? "読み込み" : "保存");
    return entry.phase == Entry::Phase::Written ? step : step + "の取り消し";
}

} // namespace

std::vector<std::string> sweepLeftovers(jet::Database& index, const std::string& rootDir)
{
    std::vector<std::string> told;
    const fs::path folder = fs::path(files::resolve(apppaths::GetCaseDirPrefix(rootDir))).parent_path();
    static const std::regex name(R"(data_\d+\.saving)", std::regex::icase);
    // A record whose writing a kill cut short: the record before it still stands.
    static const std::regex unfinished(R"(data_\d+\.saving\.replacing-\w{6})", std::regex::icase);
    // What an import builds or sets aside beside the case folder, and its archive copy
    // while it is being made.
    static const std::regex importLeftover(R"(data_\d+\.(import\d+(\.lzh(\.replacing-\w{6})?)?|old\d+|delete))", std::regex::icase);
    // A save's previous folder, set aside.
    static const std::regex saveAside(R"(data_\d+\.save\d+)", std::regex::icase);
    std::error_code ec;
    std::vector<fs::path> records;
    std::vector<fs::path> leftovers;
    std::vector<fs::path> asides;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string file = entry.path().filename().string();
        if (std::regex_match(file, importLeftover))
            leftovers.push_back(entry.path());
        if (std::regex_match(file, saveAside))
            asides.push_back(entry.path());
        if (!entry.is_regular_file())
            continue;
        if (std::regex_match(file, name))
            records.push_back(entry.path());
        else if (std::regex_match(file, unfinished))
            discard(files::remove(entry.path().string()), DiscardReason::FinishedLater);
    }
    std::vector<std::string> stillNamed; // set-aside folders of records left for the next start
    for (const fs::path& path : records) {
        Entry entry;
        if (!read(path.string(), entry) || PathOf(rootDir, entry.row.caseNo) != path.string())
            continue;
        // What stays is said, with the file and the cause: a step that a start cannot finish
        // needs someone to act on it.
        const std::string aside = (folder / entry.asideName).string();
        try {
            casefolder::Stage stage(apppaths::GetCaseDir(rootDir, entry.row.caseNo), entry.asideName);
            bool done = true;
            // A registry change the index kept finishes the step whatever the disk said of it;
            // one not made durable is told, as every action tells it.
            jet::StoredCommit stored = jet::StoredCommit::committed();
            if (entry.kind == Entry::Kind::Delete) {
                done = finishDelete(index, stage, apppaths::GetCaseDir(rootDir, entry.row.caseNo), entry.row.caseNo, stored);
            } else if (entry.phase == Entry::Phase::Written) {
                stored = Register(index, entry.row, entry.kind);
                done = entry.kind == Entry::Kind::Save ? bool(stage.Commit()) : stage.DropAside();
            } else {
                errno = 0;
                stage.Rollback();
                // A folder not put back keeps the record that names it.
                std::error_code ec;
                done = entry.asideName.empty() || !fs::exists(fs::symlink_status(aside, ec));
                if (!done && errno == 0)
                    errno = EACCES;
            }
            if (!stored.durable())
                told.push_back(stepText(entry) + "を完了しました。\r\n" + stored.storedText());
            if (done)
                discard(files::remove(path.string()), DiscardReason::FinishedLater);
            else {
                stillNamed.push_back(entry.asideName);
                told.push_back(stepText(entry) + "を完了できません。\r\n" + files::notWrittenText(aside, errno));
            }
        } catch (...) {
            // Left for the next start: nothing of the record has been lost.
            stillNamed.push_back(entry.asideName);
            told.push_back(stepText(entry) + "を完了できません。\r\n" + msg::trappedError().description);
        }
    }
    const auto named = [&](const fs::path& path) {
        return std::find(stillNamed.begin(), stillNamed.end(), path.filename().string()) != stillNamed.end();
    };
    for (const fs::path& path : leftovers)
        if (!named(path))
            discard(files::removeAll(path.string()), DiscardReason::FinishedLater);
    // A previous folder that no record names any more (its save was registered while it
    // could not be cleared) is cleared as that save would have: its condition sets join
    // the case folder, the rest goes; of a case deleted since, nothing is kept. What cannot
    // be moved stays for the next start.
    for (const fs::path& path : asides) {
        const fs::path caseFolder = path.parent_path() / path.stem();
        if (named(path) || !fs::exists(path, ec) || fs::exists(caseFolder.string() + kSuffix, ec))
            continue;
        if (!fs::is_directory(caseFolder, ec))
            discard(files::removeAll(path.string()), DiscardReason::FinishedLater);
        else
            discard(casefolder::Stage(caseFolder.string(), path.filename().string()).Commit(), DiscardReason::FinishedLater);
    }
    // Files replaced as one (a run's result pair) that a kill cut short are whole before any
    // program reads them.
    static const std::regex caseName(R"(data_\d+)", std::regex::icase);
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (std::regex_match(entry.path().filename().string(), caseName) && entry.is_directory())
            files::finishReplacingIn(entry.path().string());
    return told;
}

} // namespace casejournal
