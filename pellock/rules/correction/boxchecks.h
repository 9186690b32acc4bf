#pragma once
// What the levee, bed material, structure and vegetation editors share when they test
// their boxes and ask before deleting.
#include "pellock/rules/correction/editormodel.h"
#include "pellock/rules/registration/pellockstate.h"
#include "platform/jet/jet.h"
#include "shared/common/quantities.h"

#include <initializer_list>
#include <optional>
#include <string>

namespace pellock {

// The name of the box whose refusal reads `notNumber` ("<field>が数値ではありません"): the
// field, as each form names the box so that a refusal gives it the keys.
std::string RefusedBox(const std::string& notNumber);
// Boxes left empty read "0".
void ZeroIfEmpty(std::initializer_list<std::string*> boxes);
// The box's value when its text is a number (else the refusal box with `notNumber`) that its
// quantity takes, in the quantity's column; else the refusal names the field, in the words of
// `notNumber` before "が数値ではありません" ("<field>が負の値です", "<field>が０以下です",
// "<field>が有効範囲外です", "<field>が整数ではありません", "<field>が小さすぎて 0 と書かれます").
// A box left reading as the value it showed (`edited` false) is any number the column holds,
// so a stored odd value never blocks a change of another box.
// Its refusals name the box the field `notNumber` names (RefusedBox).
std::optional<double> NumberOrRefuse(const std::string& text, const std::string& notNumber,
                                     const quantities::Quantity& quantity, bool edited = true);
// A number box of a column that may hold Null: an empty value when a 修正 leaves the box
// empty over a Null (the column stays Null); the stored value, unchecked, when a 修正 leaves
// the box reading as it (a value no box would take does not block a change of another);
// else NumberOrRefuse's number, an empty box 0; nothing after the refusal.
std::optional<std::optional<double>> NumberOrKeptNull(const EditorModel& model, bool modify, const char* column,
                                                      std::string& box, const std::string& notNumber,
                                                      const quantities::Quantity& quantity);
// "" when the quantity takes the value; else the refusal of a box checked beyond its number:
// a value its field writes as 0, or a fraction of a whole number, named so; any other
// "<field>が有効範囲外です".
std::string OutsideRefusal(const std::string& field, const quantities::Quantity& quantity, double value);
// The river's 本支流区分 as the root knows it: from the main river of its settings
// (河川情報テーブル), else from its stored records of any kind, else from its main river in
// the kanji name table; when nothing says, nothing after the refusal naming the river.
std::optional<int> RiverCode(const PellockState& state, const std::string& river);
// "このデータを削除しますか？"; true for Yes.
bool ConfirmDelete();
// "<river>のデータを一括削除しますか？"; true for Yes.
bool ConfirmDeleteAll(const std::string& river);

} // namespace pellock
