#pragma once
// What the feature and observation forms share: their boxes' numbers, the record's
// distance search, and one transaction per user action.
#include "shared/common/quantities.h"
#include "platform/jet/jet.h"
#include "valmora/shell/rules/shell.h"
#include "shared/common/storedvalue.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace features {

// The databases the records are in, fetched at each use: a case save or open reopens them.
struct Databases {
    std::function<jet::Workspace&()> ws;
    std::function<jet::Database&()> work, result, index;
};
// The program's databases, as the shell holds them.
Databases ShellDatabases(Shell& shell);

// A box's text as numbers::Convert reads it, an empty box counting as 0; NaN when it is no
// number (CheckBoxes refuses such a box before anything is stored).
double BoxValue(const std::string& text);
// A box whose number a record form stores: the field's name and its quantity. A box edited
// from what it was shown with is checked as the quantity (its range, and what its engine field
// would write as another value or as 0), within `within` where the record's river narrows it;
// one left as shown is any number its column holds, so a stored odd value never blocks a save.
struct StoredBox {
    const std::string* text;
    std::string field;
    const quantities::Quantity* quantity;
    bool edited;
    storedvalue::Range within = storedvalue::Range::Any();
    std::string allowed = {}; // `within` as the refusal of a value outside it names it
};
// The record forms' input check: each box in order must be a number (an empty box counts as
// 0) that its column holds and its quantity allows; the first that is not is named in the check
// box ("<field> 数値チェックエラー", a value outside its range with what is allowed), which
// refuses the box of that name (its form names it so), and false returned.
bool CheckBoxes(std::initializer_list<StoredBox> boxes);
// The distance box of a record of the river, checked as a distance mark on the river's range
// (named in its refusal) once it reads as another number than `shown`, the distance the record
// was shown with; a blank box is left to the form's own "距離標が入力されていません。".
StoredBox DistanceBox(const std::string& text, const std::string& shown, jet::Database& work, const std::string& river);

// A box of the quantity, checked as the quantity once it reads as another number than `shown`;
// any number before.
StoredBox QuantityBox(const std::string& text, const std::string& shown, std::string field,
                      const quantities::Quantity& quantity);

// A blank distance box would move or put the record at 0 km: says so and returns true.
bool RefuseBlankDistance(const std::string& text);
// What a record box shows of a stored single: the shortest text that reads back as the same
// value, so that a box left alone stores what it was opened with.
std::string BoxText(double value);

// The 距離標 of a record's master row (情報管理フラグ `flag`) when its distance box reads as
// another number than it was shown with; nothing otherwise.
void MoveRecord(jet::Database& db, int flag, std::int32_t id, const std::string& distance, const std::string& shown);

// The signed position across the section: negative from the right pile.
float SignedPosition(const std::string& bank, const std::string& metres);

// The marks from km − 1 up to km, both ends within the distance tolerance: where the
// record forms look for the nearest record at or below a place.
struct BelowWindow {
    double low, high;
};
BelowWindow WithinOneKmBelow(double km);

// The master row a new record of `flag` gets: copied from the master row of the record
// shown (shownId), or with none shown (-1) taken from the river's row of 河川情報テーブル
// with 区間距離 and 測量年度 0. Nothing when that source is missing.
std::optional<std::vector<jet::Value>> NewMasterSource(jet::Database& work, const std::string& river,
                                                       std::int32_t shownId, int flag);
// Appends the master row of a new record from its source.
void InsertMasterRow(jet::Database& work, const std::vector<jet::Value>& source, std::int32_t id, float km,
                     int flag);
// The id of a new record: above every id of the work and result databases, whatever its kind.
std::int32_t NextRecordId(const Databases& db);

} // namespace features
