#pragma once
// The two shared boxes the store reports through, until the shell's common helpers are
// linked here: the warning box and the common error box.
#include "trapped.h"

#include <string>

namespace store {

// Title "警告", exclamation icon; a pending error is appended as CR LF "<n> : <description>".
void warningBox(const std::string& text, const msg::TrappedError& err = msg::trappedError());
// "エラー番号 : <n>", CR LF, the description, CR LF, the tag; exclamation icon.
void errorBox(const std::string& tag, const msg::TrappedError& err = msg::trappedError());

// A procedure's error trap: "実行中にエラー (No.<n>) が発生しました。<label>", a line
// break and the description; exclamation icon and the given title.
void runErrorBox(const std::string& label, const std::string& title, const msg::TrappedError& err = msg::trappedError());

} // namespace store
