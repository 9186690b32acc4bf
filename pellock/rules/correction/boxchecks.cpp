/*
 * Turns box text into numbers a column can hold, finds a river's main or tributary code, and asks
 * before deleting. The text is read by storedvalue::Typed, a check names its fault, and a fault
 * becomes a refusal box and an empty optional, so a caller only has to stop. The field a refusal
 * names is cut from the caller's own "not a number" message. The database queries here only read.
 */
#include "pellock/rules/correction/boxchecks.h"

#include "shared/common/messages.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"

#include <functional>

namespace pellock {

std::string RefusedBox(const std::string& notNumber)
{
    // The length is cut in bytes, which suits a suffix matched whole: "法勾配の値が数値ではありません" leaves
    // "法勾配の値". A text without this ending comes back unchanged.
    const std::string suffix = "が数値ではありません";
    return notNumber.ends_with(suffix) ? notNumber.substr(0, notNumber.size() - suffix.size()) : notNumber;
}

void ZeroIfEmpty(std::initializer_list<std::string*> boxes)
{
    // The caller's own strings are rewritten through the pointers, so later code sees "0" too.
    for (std::string* box : boxes)
        if (box->empty())
            box->assign(1, '0');
}

namespace {

// The value when its fault is none; else the refusal naming the field.
std::optional<double> ValueOrRefuse(double value, storedvalue::Fault fault, const std::string& notNumber,
                                    const quantities::Quantity& quantity)
{
    // Typed reports no failure of its own; text that is no number arrives here as Fault::NotNumber
    // from the check.
    if (fault == storedvalue::Fault::None)
        return value;
    const std::string field = RefusedBox(notNumber);
    ModuleMain::Refuse(fault == storedvalue::Fault::NotNumber
                           ? notNumber
                           : quantities::Message(storedvalue::Style::Pellock, field, fault, quantity, value),
                       field);
    return std::nullopt;
}

// What a 修正 keeps unchecked: Null for an empty box over a Null, the stored value for a box
// still reading as it. Any other box (0 when empty) goes through `check`.
std::optional<std::optional<double>> KeptOrChecked(const EditorModel& model, bool modify, const char* column,
                                                   std::string& box, storedvalue::Column stored,
                                                   const std::function<std::optional<double>(const std::string&)>& check)
{
    // This test has to precede ZeroIfEmpty, which would turn the empty box into "0" and store a 0
    // over the Null. The outer optional says whether to go on, the inner one whether there is a
    // value.
    if (KeepsNull(model, modify, column, box))
        return std::optional<double>();
    if (modify && model.HasCurrent()) {
        const jet::Value kept = model.Current()[column];
        // The comparison uses the column's own width: a Single 0.1 widened to double is about
        // 0.100000001490116, whose text would never match the "0.1" in the box.
        const bool single = stored == storedvalue::Column::Single;
        if (!kept.isNull() &&
            !numbers::BoxEdited(box, single ? SingleText(kept) : numbers::ShortestText(kept.toDouble())))
            return std::optional<double>(single ? double(kept.toSingle()) : kept.toDouble());
    }
    // A record's Null gets here only when something was typed over it; on an addition every box
    // does.
    ZeroIfEmpty({&box});
    const auto value = check(box);
    if (!value)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> NumberOrRefuse(const std::string& text, const std::string& notNumber,
                                     const quantities::Quantity& quantity, bool edited)
{
    const double value = storedvalue::Typed(text);
    return ValueOrRefuse(value,
                         edited ? quantities::Check(quantity, value, quantity.column)
                                : storedvalue::Check(value, quantity.column),
                         notNumber, quantity);
}

std::optional<std::optional<double>> NumberOrKeptNull(const EditorModel& model, bool modify, const char* column,
                                                      std::string& box, const std::string& notNumber,
                                                      const quantities::Quantity& quantity)
{
    // `edited` keeps its default of true, because KeptOrChecked has already returned for a box
    // that still reads as stored.
    return KeptOrChecked(model, modify, column, box, quantity.column,
                         [&](const std::string& text) { return NumberOrRefuse(text, notNumber, quantity); });
}

std::string OutsideRefusal(const std::string& field, const quantities::Quantity& quantity, double value)
{
    // The text is returned rather than shown, so the caller does the refusing.
    const storedvalue::Fault fault = quantities::Check(quantity, value);
    if (fault == storedvalue::Fault::None)
        return {};
    if (fault == storedvalue::Fault::WrittenAsZero || fault == storedvalue::Fault::NotWhole ||
        fault == storedvalue::Fault::NotAsTyped)
        return quantities::Message(storedvalue::Style::Pellock, field, fault, quantity, value);
    return field + "が有効範囲外です";
}

std::optional<int> RiverCode(const PellockState& state, const std::string& river)
{
    // Null and an empty name both count as no answer, and the search goes on to the next source.
    auto named = [](const jet::Value& v) { return !v.isNull() && !v.toString().empty(); };
    jet::Database& master = *state.gdbMaster;
    // A river that is its own main river gives 0 and one with another main river gives 1; among
    // several rows the lowest rowid decides.
    const jet::Value settings = master.scalar("SELECT 本流名 FROM 河川情報テーブル WHERE 支流名 = ? ORDER BY rowid", {river});
    if (named(settings))
        return settings.toString() == river ? 0 : 1;
    // The river's records, whichever kind: the import stores the code its file gives.
    for (const char* table : {"流量配分テーブル", "計画河道断面テーブル", "現況河道断面テーブル", "河床材料テーブル", "植生テーブル",
                              "河川構造物テーブル", "その他/痕跡水位テーブル", "その他/観測水位・ハイドロテーブル"}) {
        // A table name cannot be a bound parameter, so it is joined into the text, and names
        // holding "/" or "・" need the quoting.
        const std::string t = jet::quoteName(table);
        // The IN (0, 1) passes over Null and other codes, so such a row does not end the search.
        // The first table with a hit wins, and in it the lowest レコード情報.
        const jet::Value code = master.scalar("SELECT " + t + ".本支流区分 FROM 河川マスターテーブル, " + t +
                                                  " WHERE 河川マスターテーブル.レコード情報 = " + t +
                                                  ".レコード情報 AND 河川マスターテーブル.支流名 = ? AND " + t +
                                                  ".本支流区分 IN (0, 1) ORDER BY 河川マスターテーブル.レコード情報",
                                              {river});
        if (!code.isNull())
            return int(code.toLong());
    }
    // This table is read from the exchange database, not the master; rows without a main river are
    // skipped in the query so that a later row can still answer.
    const jet::Value main =
        state.gdbExchange->scalar("SELECT 本流名 FROM 漢字河川名テーブル WHERE 漢字 = ? AND 本流名 <> '' ORDER BY rowid", {river});
    if (named(main))
        return main.toString() == river ? 0 : 1;
    ModuleMain::Refuse(river + "が本川か支川か分かりません。河川設定で本流名を設定してください。");
    return std::nullopt;
}

bool ConfirmDelete()
{
    return msg::box("このデータを削除しますか？", msg::YesNo | msg::Question, std::string("確認")) == msg::Yes;
}

bool ConfirmDeleteAll(const std::string& river)
{
    return msg::box(river + "のデータを一括削除しますか？", msg::YesNo | msg::Question, std::string("確認")) == msg::Yes;
}

} // namespace pellock
