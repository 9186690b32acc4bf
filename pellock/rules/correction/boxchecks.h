#pragma once
// What the levee, bed material, structure and vegetation editors share when they test
// their boxes and ask before deleting.
#include <initializer_list>
#include <optional>
#include <string>

namespace pellock {

// Boxes left empty read "0".
void ZeroIfEmpty(std::initializer_list<std::string*> boxes);
// The box's value, or nothing after the refusal box with the message.
std::optional<double> NumberOrRefuse(const std::string& text, const std::string& message);
// "このデータを削除しますか？"; true for Yes.
bool ConfirmDelete();
// "<river>のデータを一括削除しますか？"; true for Yes.
bool ConfirmDeleteAll(const std::string& river);

} // namespace pellock
