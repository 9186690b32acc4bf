#pragma once
// Start-up, the shared lookups and the exit of the data program.
#include "platform/msg/msg.h"
#include "pellock/rules/registration/pellockstate.h"

#include <functional>
#include <string>

// The data program's start-up, shared lookups and exit.
namespace ModuleMain {

// ROOT_DIR of [DUZOZ] in davidaz.ini through the shared 255-byte reader; the default
// data root when absent.
std::string ReadIni();
// The three database paths below the root, which is taken as it is.
void SetDbPaths(pellock::PellockState& state);
// Sets the paths of the state's root and opens Result.mdb, Master.mdb and Exchange.mdb in
// that order; throws when one cannot be opened, showing nothing.
void OpenDatabases(pellock::PellockState& state);

enum class Started { Running, Ended };
// Reads the root, checks it and Master.mdb, opens Result.mdb, Master.mdb and Exchange.mdb
// in that order and notes the current folder. Every refusal has shown its box; Ended means
// nothing is left open.
Started Main(pellock::PellockState& state);

// A refusal: the text in a box with the exclamation icon and title "警告". Returns false,
// so that a check can end with `return Refuse(...)`.
bool Refuse(const std::string& text);
// A refusal of the value typed in the box the form names `box` (msg::Box::refused).
bool Refuse(const std::string& text, const std::string& box);
// The text without blanks at either end.
std::string Trimmed(std::string text);

// "実行しますか？" with OK and Cancel, Cancel the default.
msg::Answer ConfirmRun();
// <root>/Bin/ErrMsg.txt, the import log.
std::string ErrMsgPath(const pellock::PellockState& state);

// The kanji name that 漢字河川名テーブル gives the romaji name, or the name unchanged.
std::string KanjiRiverName(jet::Database& exchange, const std::string& romaji);
// The romaji name of the kanji name (under that main river when one is given), or the
// kanji name unchanged.
std::string RomajiRiverName(jet::Database& exchange, const std::string& kanji, const std::string& mainRiver);

// The exit: asks, unloads the windows that hold a database (`unloadWindows`), closes the
// databases, offers compaction. `compacting` is called with true before the compaction and
// false after it (the notice). False when the user declined and everything stays open.
[[nodiscard]] bool Exit(pellock::PellockState& state, const std::function<void()>& unloadWindows,
                        const std::function<void(bool)>& compacting);

} // namespace ModuleMain
