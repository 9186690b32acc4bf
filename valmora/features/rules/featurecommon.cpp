/*
 * Carries the steps the record forms share between a box's text and the stored row. A form
 * describes its boxes with DistanceBox and QuantityBox, has CheckBoxes refuse the first bad one,
 * and then writes: MoveRecord changes the distance of an existing master row, while a new record
 * takes an id from NextRecordId and a source row from NewMasterSource and hands both to
 * InsertMasterRow. The check has to come before the write, as BoxValue gives NaN for text that is
 * no number.
 */
#include "valmora/features/rules/featurecommon.h"

#include "shared/store/dbaccess.h"
#include "shared/store/distance.h"
#include "shared/common/messages.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "shared/store/recordids.h"

#include <cmath>

namespace features {

Databases ShellDatabases(Shell& shell)
{
    // The functions keep the shell's address and follow its pointers at each call, so the Shell
    // must outlive every copy of the returned Databases.
    Shell* sh = &shell;
    return {[sh]() -> jet::Workspace& { return sh->gwsMain; }, [sh]() -> jet::Database& { return *sh->gdbWork; },
            [sh]() -> jet::Database& { return *sh->dbResult; }, [sh]() -> jet::Database& { return *sh->dbIndex; }};
}

double BoxValue(const std::string& text) { return storedvalue::Typed(numbers::EmptyToZero(text)); }

bool CheckBoxes(std::initializer_list<StoredBox> boxes)
{
    for (const StoredBox& box : boxes) {
        const double value = BoxValue(*box.text);
        const storedvalue::Column column = box.quantity->column;
        const storedvalue::Fault fault = box.edited ? quantities::Check(*box.quantity, value, column, box.within)
                                                    : storedvalue::Check(value, column);
        if (fault == storedvalue::Fault::None)
            continue;
        std::string message = quantities::Message(storedvalue::Style::Valmora, box.field, fault, *box.quantity, value);
        // Only these faults concern the allowed span, so the text naming it is added to them alone
        // and not to a digit or number fault.
        if (fault == storedvalue::Fault::Negative || fault == storedvalue::Fault::NotAboveZero ||
            fault == storedvalue::Fault::OutOfRange)
            message += box.allowed;
        msg::refuse(message, box.field, msg::OkOnly, std::string(10, ' '));
        return false;
    }
    return true;
}

// The result points at `text` instead of copying it, so the string must still exist when
// CheckBoxes runs; `shown` is needed only here.
StoredBox QuantityBox(const std::string& text, const std::string& shown, std::string field,
                      const quantities::Quantity& quantity)
{
    return {&text, std::move(field), &quantity, numbers::BoxEdited(text, shown)};
}

StoredBox DistanceBox(const std::string& text, const std::string& shown, jet::Database& work, const std::string& river)
{
    // A record left where it is stays, wherever an import put it.
    const bool edited = text.find_first_not_of(' ') != std::string::npos && numbers::BoxEdited(text, shown);
    storedvalue::Range range = storedvalue::Range::Any();
    try {
        if (edited)
            range = store::RiverDistanceRange(work, river);
    } catch (...) {
        // A range that cannot be read leaves the distance to the write, whose failure is reported.
    }
    // The river's first and last sections, as their marks read (the range is widened by the tolerance).
    const auto mark = [](double km) { return numbers::SingleText(float(km)); };
    // The tolerance is taken off again at both ends, so a river from 0 to 10.5 km is named as "0 ～
    // 10.5" and not by its widened limits.
    const std::string allowed = std::isfinite(range.low) && std::isfinite(range.high)
                                    ? "\r\n\r\n入力できる範囲：" + mark(range.low + store::kDistanceTolerance) + " ～ " +
                                          mark(range.high - store::kDistanceTolerance) + " (km)"
                                    : std::string();
    return {&text, "距離", &quantities::Distance, edited, range, allowed};
}

bool RefuseBlankDistance(const std::string& text)
{
    // A box of ordinary spaces counts as blank, just like an empty one.
    if (text.find_first_not_of(' ') != std::string::npos)
        return false;
    msg::box("距離標が入力されていません。", msg::Exclamation, std::string("エラー"));
    return true;
}

// Narrowing to float first gives the digits of the stored single: 0.1f held in a double prints as
// 0.1, not 0.10000000149.
std::string BoxText(double value) { return numbers::ShortestText(float(value)); }

// The row must match both the kind and the id, so a row of another kind that carries the same id
// is not moved.
void MoveRecord(jet::Database& db, int flag, std::int32_t id, const std::string& distance, const std::string& shown)
{
    store::ChangedColumns place;
    place.Box("距離標", distance, shown);
    place.Update(db, "河川マスターテーブル", "情報管理フラグ = ? AND レコード情報 = ?", {flag, id});
}

float SignedPosition(const std::string& bank, const std::string& metres)
{
    // "右岸" with "25" gives -25; with another bank text the metres keep their sign.
    const float p = float(BoxValue(metres));
    // 0 - 0 is +0: a patch at the pile is stored as 0, on the left bank.
    return bank == "右岸" ? 0.0f - p : p;
}

BelowWindow WithinOneKmBelow(double km) { return {store::WindowAt(km - 1.0).low, store::WindowAt(km).high}; }

namespace {
// Ten columns, used by the SELECT from the master table and by the INSERT. The river query and the
// loop in NewMasterSource must follow the same order and count.
const char* const kSourceColumns = "本流名, 支流名, 区間距離, 測量年度, 基本水準面コード, 河口フラグ, 下流端接続河川名, "
                                   "下流側接続地点, 上流端接続河川名, 上流側接続地点";
}

std::optional<std::vector<jet::Value>> NewMasterSource(jet::Database& work, const std::string& river,
                                                       std::int32_t shownId, int flag)
{
    // The two literal zeros stand in the places of 区間距離 and 測量年度, which keeps both branches in the
    // order of kSourceColumns.
    auto c = shownId == -1
                 ? work.openCursor("SELECT 本流名, 支流名, 0, 0, 基本水準面コード, 河口フラグ, 下流端接続河川名, "
                                   "下流側接続地点, 上流端接続河川名, 上流側接続地点 FROM 河川情報テーブル WHERE 支流名 = ?",
                                   {river})
                 : work.openCursor(std::string("SELECT ") + kSourceColumns +
                                       " FROM 河川マスターテーブル WHERE レコード情報 = ? AND 情報管理フラグ = ?",
                                   {shownId, flag});
    if (!c.next())
        return std::nullopt;
    std::vector<jet::Value> row;
    for (int i = 0; i < 10; ++i)
        row.push_back(c.value(i));
    return row;
}

void InsertMasterRow(jet::Database& work, const std::vector<jet::Value>& source, std::int32_t id, float km, int flag)
{
    // Three values of the new record and the ten of the source fill the thirteen placeholders, so
    // a source of another length would not fit the statement.
    std::vector<jet::Value> values{id, km, flag};
    values.insert(values.end(), source.begin(), source.end());
    work.execute(std::string("INSERT INTO 河川マスターテーブル (レコード情報, 距離標, 情報管理フラグ, ") + kSourceColumns +
                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 values);
}

std::int32_t NextRecordId(const Databases& db)
{
    return store::NextRecordId({{db.work(), store::DbKind::Work}, {db.result(), store::DbKind::Result}});
}

} // namespace features
