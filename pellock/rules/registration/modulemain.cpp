/*
 * Starts and ends the program around its three databases: master, result and exchange. `Main`
 * finds the root directory, derives the database paths from it, checks that the files are there
 * and opens them, ending with a warning box at the first step that fails. `Exit` confirms, unloads
 * the windows, closes the databases and offers to compact them. Both work on the shared
 * `PellockState`, whose root directory must be set before any path is built. The rest are small
 * helpers for message boxes, text and river names.
 */
#include "pellock/rules/registration/modulemain.h"

#include "shared/common/apppaths.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "shared/common/profile.h"
#include "shared/common/rootcheck.h"
#include "platform/settings/settings.h"
#include "shared/store/recordids.h"

#include <filesystem>

namespace ModuleMain {

using pellock::kProgramTitle;
using pellock::PellockState;

namespace {

const char* const CrLf = "\r\n";

// `hint`, when given, follows on a line of its own: what the user can do about it.
void endingBox(const std::string& first, const std::string& hint = {})
{
    msg::box(first + CrLf + CrLf + kProgramTitle + "を終了します" + (hint.empty() ? "" : CrLf + hint),
             msg::Exclamation | msg::OkOnly, std::string("警告"));
}

// Skips a database that is not open and leaves each pointer empty, so it also serves after an
// opening that failed halfway.
void closeAll(PellockState& state)
{
    for (auto* db : {&state.gdbMaster, &state.gdbResult, &state.gdbExchange})
        if (*db) {
            (*db)->close();
            db->reset();
        }
}

} // namespace

std::string ReadIni()
{
    return basPrivateProfile::ReadProfile("DUZOZ", "ROOT_DIR", apppaths::DefaultRootDir(), "davidaz.ini");
}

void SetDbPaths(PellockState& state)
{
    state.gstrMasterDb = state.gstrRootDir + "/Master/Master.mdb";
    state.gstrResultDb = state.gstrRootDir + "/河道データ/Workdata/Result.mdb";
    state.gstrExchangeDb = state.gstrRootDir + "/Master/Exchange.mdb";
}

// Sets the paths again from the root, so the caller need only have set `gstrRootDir`. If one
// opening throws, those opened before it stay open and are the caller's to close.
void OpenDatabases(PellockState& state)
{
    SetDbPaths(state);
    state.gdbResult = state.gwsMain.openDatabase(files::resolve(state.gstrResultDb));
    state.gdbMaster = state.gwsMain.openDatabase(files::resolve(state.gstrMasterDb));
    state.gdbExchange = state.gwsMain.openDatabase(files::resolve(state.gstrExchangeDb));
}

Started Main(PellockState& state)
{
    try {
        state.gstrRootDir = ReadIni();
    } catch (const settings::BadText& e) {
        endingBox(e.what()); // names the file and the line
        return Started::Ended;
    }
    SetDbPaths(state);
    if (const auto refusal = rootcheck::Check(state.gstrRootDir)) {
        endingBox(refusal->reason, refusal->hint);
        return Started::Ended;
    }
    // The check above covers the root and Master.mdb; the other two are needed as much.
    for (const std::string* path : {&state.gstrResultDb, &state.gstrExchangeDb})
        if (!files::exists(*path)) {
            endingBox("ファイル：" + *path + " が存在しません");
            return Started::Ended;
        }
    // A failure in here can leave some databases open, hence the `closeAll` before ending.
    if (!mdlMsgBox::Trapped("Main", "警告", [&] {
        OpenDatabases(state);
        store::WarnOfDuplicateRecordIds({state.gdbMaster.get()});
    })) {
        closeAll(state);
        return Started::Ended;
    }
    // With the error code, a current directory that cannot be read gives an empty path instead of
    // an exception, and the start goes on.
    std::error_code ec;
    state.gstrLastDir = std::filesystem::current_path(ec).string();
    return Started::Running;
}

// The result is false every time, so a check can show its message and fail in one `return
// Refuse(...)`.
bool Refuse(const std::string& text)
{
    msg::box(text, msg::Exclamation, std::string("警告"));
    return false;
}

bool Refuse(const std::string& text, const std::string& box)
{
    msg::refuse(text, box, msg::Exclamation, std::string("警告"));
    return false;
}

std::string Trimmed(std::string text)
{
    // For a text of blanks alone the search gives npos, and npos + 1 is 0, so the whole text is
    // erased. Only the ASCII space is trimmed, not tabs or full-width spaces.
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

msg::Answer ConfirmRun()
{
    // The second button, Cancel, is the default, so a stray Enter does not start the run.
    return msg::box("実行しますか？", msg::OkCancel | msg::Question | msg::DefaultButton2, std::string("選択"));
}

std::string ErrMsgPath(const PellockState& state) { return state.gstrRootDir + "/Bin/ErrMsg.txt"; }

// The earliest row wins where a romaji name is listed twice; a name without a kanji form comes
// back as it was given.
std::string KanjiRiverName(jet::Database& exchange, const std::string& romaji)
{
    jet::Value kanji = exchange.scalar("SELECT 漢字 FROM 漢字河川名テーブル WHERE ローマ字 = ? ORDER BY rowid", {romaji});
    return kanji.isNull() ? romaji : kanji.toString();
}

// The main river tells apart rivers that share a kanji name. Without it the earliest row is taken,
// and a name not found comes back unchanged.
std::string RomajiRiverName(jet::Database& exchange, const std::string& kanji, const std::string& mainRiver)
{
    jet::Value romaji =
        mainRiver.empty()
            ? exchange.scalar("SELECT ローマ字 FROM 漢字河川名テーブル WHERE 漢字 = ? ORDER BY rowid", {kanji})
            : exchange.scalar("SELECT ローマ字 FROM 漢字河川名テーブル WHERE 漢字 = ? AND 本流名 = ? ORDER BY rowid",
                              {kanji, mainRiver});
    return romaji.isNull() ? kanji : romaji.toString();
}

// False only when the user declines to quit. Declining the compaction, or a compaction that fails,
// still gives true.
bool Exit(PellockState& state, const std::function<void()>& unloadWindows, const std::function<void(bool)>& compacting)
{
    if (msg::box(kProgramTitle + "を終了してもよろしいですか？", msg::YesNo | msg::Question, std::string("確認")) != msg::Yes)
        return false;
    // The compaction's notice turns the event loop: nothing may reach a closed database then.
    unloadWindows();
    // Closed before the question is asked, so the databases are shut whatever the answer, and
    // compaction works on files this program no longer holds open.
    closeAll(state);
    if (mdlMsgBox::MsgQuestion(std::string("河道データベースを最適化しますか ?") + CrLf + CrLf +
                                   "最適化を実行すると、河道データベースのサイズは小さくなり、検索速度も向上します。",
                               msg::YesNo) != msg::Yes)
        return true;
    compacting(true);
    for (const std::string* path : {&state.gstrMasterDb, &state.gstrResultDb, &state.gstrExchangeDb}) {
        // Caught file by file, so one that fails does not keep the others from being compacted,
        // and `compacting(false)` is still reached.
        try {
            jet::compact(files::resolve(*path));
        } catch (...) {
            mdlMsgBox::MsgWarning("mdlDb.DB_Compact");
        }
    }
    compacting(false);
    return true;
}

} // namespace ModuleMain
