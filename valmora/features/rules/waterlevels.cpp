/*
 * Turns typed dates into one fixed text form, and carries trace and observed water level records
 * between the database and the text boxes of their dialogs. A read fills the boxes and keeps a
 * copy of them as shown. A close checks the boxes, writes what differs from that copy and moves
 * the record's distance in the same action, so a read has to come first. A close that saves, or a
 * delete, clears the dialog's bit in OpenViewFlags.
 */
#include "valmora/features/rules/waterlevels.h"
#include "shared/common/quantities.h"

#include "valmora/features/rules/featurecommon.h"
#include "shared/store/dbaccess.h"
#include "shared/common/messages.h"
#include "platform/files/discard.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"

#include <cctype>
#include <cstdio>
#include <regex>

using features::BoxValue;

namespace {

// Century years are leap only when 400 divides them: 2000 is, 1900 is not.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `yearDigits` is the typed length, not the value: "05" becomes 2005, while "0005" stays 5 and
// fails the range check.
std::optional<std::string> compose(int year, int yearDigits, int month, int day, int hour, int minute)
{
    if (yearDigits <= 2)
        year += year < 30 ? 2000 : 1900;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be known to lie in 1 to 12 before it indexes `days` below. The day's upper
    // limit depends on that table, so only its lower limit is tested here.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59)
        return std::nullopt;
    if (day > days[month - 1] + (month == 2 && leap(year) ? 1 : 0))
        return std::nullopt;
    char out[32];
    // The checks above bound each field, so the result has exactly 16 characters. Fm25_Read cuts
    // stored dates to the same length.
    std::snprintf(out, sizeof out, "%04d/%02d/%02d %02d:%02d", year, month, day, hour, minute);
    return std::string(out);
}

// A refusal of the box `box` names, in the check box of ten blanks.
void refuseBox(const std::string& text, const std::string& box) { msg::refuse(text, box, msg::OkOnly, std::string(10, ' ')); }

} // namespace

// Tries the form with separators first, then a bare run of digits whose length alone decides how
// it is split.
std::optional<std::string> NormalizeDate(const std::string& text)
{
    // Groups 1 to 3 are the date, 4 and 5 the optional time. Seconds may follow but are not used.
    // Blanks around the text are allowed here, not in the digit form. The digit limits keep
    // std::stoi within range.
    static const std::regex written(R"(\s*(\d{1,4})[/-](\d{1,2})[/-](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*)");
    std::smatch m;
    if (std::regex_match(text, m, written))
        return compose(std::stoi(m[1]), int(m[1].length()), std::stoi(m[2]), std::stoi(m[3]),
                       m[4].matched ? std::stoi(m[4]) : 0, m[5].matched ? std::stoi(m[5]) : 0);
    // The cast matters: a byte of Japanese text may be a negative char, which std::isdigit must
    // not be given. An empty text passes this loop and is refused by its length below.
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    const std::size_t n = text.size();
    if (n != 6 && n != 8 && n != 10 && n != 12)
        return std::nullopt;
    // Lengths 8 and 12 have a four-digit year, 6 and 10 a two-digit one, and the other parts sit
    // at offsets from it. In 199807151230 the month starts at 4, the day at 6, the hour at 8 and
    // the minute at 10.
    const int y = (n == 8 || n == 12) ? 4 : 2;
    auto part = [&](std::size_t at, std::size_t len) { return std::stoi(text.substr(at, len)); };
    const bool time = n >= 10;
    return compose(part(0, std::size_t(y)), y, part(std::size_t(y), 2), part(std::size_t(y) + 2, 2),
                   time ? part(std::size_t(y) + 4, 2) : 0, time ? part(std::size_t(y) + 6, 2) : 0);
}

namespace {

// The reason as stored: a Null read shows as one blank, and a box left so stays Null.
jet::Value storedReason(const std::string& box, bool readNull)
{
    // Without a Null read a single blank is a reason like any other and is stored as typed; an
    // emptied box is stored as empty text.
    if (readNull && box == " ")
        return nullptr;
    return box;
}

} // namespace

int DateConv(std::string& box)
{
    const auto date = NormalizeDate(box);
    if (!date)
        return 1;
    box = *date;
    return 0;
}

// Takes the river and distance from the caller and the rest from the record whose number the list
// state holds. Gives 0, or -1 when no row is found.
int fdlgKonsekiSuiiRules::Fm24_Read(const std::string& riverName, double km)
{
    if (!mdlMsgBox::Trapped("Fm24_Read", msg::programTitle(), [&] {
        auto c = work().openCursor("SELECT 左岸痕跡水位, 右岸痕跡水位, 発生理由 FROM [その他/痕跡水位テーブル] WHERE "
                                  "レコード情報 = ?",
                                  {id()});
        // Nothing has been assigned yet, so a missing record leaves the boxes and their shown
        // copies as they were.
        if (!c.next())
            return false;
        river = riverName;
        distance = features::BoxText(km);
        entries[0] = features::BoxText(c.value(0).toDouble());
        entries[1] = features::BoxText(c.value(1).toDouble());
        reasonNull_ = c.isNull(2);
        entries[2] = reasonNull_ ? " " : c.value(2).toString();
        // Copied from the formatted text, not the column values, so that an untouched box compares
        // equal in Close.
        shownDistance_ = distance;
        shownEntries_ = entries;
        return true;
    }))
        return -1;
    changed = false;
    return 0;
}

// Pairs each box with the text it last showed. The reason is free text and is not checked.
bool fdlgKonsekiSuiiRules::ChkKonse() const
{
    using features::QuantityBox;
    return features::CheckBoxes({features::DistanceBox(distance, shownDistance_, work(), river),
                                 QuantityBox(entries[0], shownEntries_[0], "左岸痕跡水位", quantities::Level),
                                 QuantityBox(entries[1], shownEntries_[1], "右岸痕跡水位", quantities::Level)});
}

bool fdlgKonsekiSuiiRules::Close()
{
    if (!changed)
        return true;
    // Both checks come before any column is gathered, so a refusal leaves the record untouched and
    // the dialog open.
    if (!ChkKonse() || features::RefuseBlankDistance(distance))
        return false;
    store::ChangedColumns level;
    level.Box("左岸痕跡水位", entries[0], shownEntries_[0]);
    level.Box("右岸痕跡水位", entries[1], shownEntries_[1]);
    if (entries[2] != shownEntries_[2])
        level.Set("発生理由", storedReason(entries[2], reasonNull_));
    // The two writes form one action: when the distance cannot be moved, the new levels are not
    // kept either.
    const bool saved = mdlDb::RunAction(ws(), "Fm24 Cmd1", [&] {
        level.Update(work(), "その他/痕跡水位テーブル", "レコード情報 = ?", {id()});
        features::MoveRecord(work(), 7, id(), distance, shownDistance_);
    }, {&work()}).stored();
    if (!saved)
        return false;
    state_.OpenViewFlags &= ~0x100;
    return true;
}

// Answering no returns false with nothing deleted and the dialog still marked open.
bool fdlgKonsekiSuiiRules::Delete()
{
    if (!mdlMsgBox::Confirm("削除していいですか。"))
        return false;
    const bool deleted = mdlDb::RunAction(ws(), "Fm24 Cmd2", [&] {
        work().execute("DELETE FROM [その他/痕跡水位テーブル] WHERE レコード情報 = ?", {id()});
        // The same 7 that Close passes to MoveRecord; it limits the delete to the master rows of
        // this record kind.
        work().execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ = 7 AND レコード情報 = ?", {id()});
    }, {&work()}).stored();
    if (!deleted)
        return false;
    state_.OpenViewFlags &= ~0x100;
    return true;
}

int fdlgKansokuSuiiRules::Fm25_Read(const std::string& riverName, double km)
{
    if (!mdlMsgBox::Trapped("Fm25_Read", msg::programTitle(), [&] {
        // The last condition leaves out hydrograph records: their number finds no row and the read
        // gives -1.
        auto c = work().openCursor("SELECT [水位・ハイドロ], 発生日時, ピーク水位, データ数, インターバル, 発生理由 FROM "
                                  "[その他/観測水位・ハイドロテーブル] WHERE レコード情報 = ? AND [水位・ハイドロ] = 1",
                                  {id()});
        if (!c.next())
            return false;
        const long kind = c.value(0).toLong();
        levelOption = kind == 1;
        hydroOption = kind == 2;
        river = riverName;
        distance = features::BoxText(km);
        // Cuts a stored "2004/10/20 21:00:00" to "2004/10/20 21:00", the form DateConv produces,
        // so an unedited date is not taken for a change.
        entries[0] = c.value(1).toString().substr(0, 16);
        entries[1] = features::BoxText(c.value(2).toDouble());
        entries[2] = numbers::Format(c.value(3).toDouble(), "#########0");
        entries[3] = features::BoxText(c.value(4).toDouble());
        reasonNull_ = c.isNull(5);
        entries[4] = reasonNull_ ? " " : c.value(5).toString();
        shownDistance_ = distance;
        shownEntries_ = entries;
        shownLevel_ = levelOption;
        changed = false;

        std::vector<std::string> values;
        // A mirror that could not be filled has shown its box; the grid shows the series read.
        discard(mdlDb::RunAction(ws(), "Fm25_Read", [&] {
            // The scratch table holds one series at a time; without this the rows of the record
            // read before would remain among the new ones.
            index().execute("DELETE FROM 水位編集テーブル");
            auto insert = index().prepare("INSERT INTO 水位編集テーブル (水位) VALUES (?)");
            for (auto s = work().openCursor("SELECT 水位 FROM 水位時系列テーブル WHERE レコード情報 = ? ORDER BY 順序",
                                           {id()});
                 s.next();) {
                // The scratch table gets the value as read, the grid its text.
                insert.execute({s.value(0)});
                values.push_back(features::BoxText(s.value(0).toDouble()));
            }
        }, {&index()}), DiscardReason::AlreadyReported);
        grid = values;
        // Only ever adds rows: 3 values get 7 blank ones, 25 values stay 25.
        grid.resize(std::max<std::size_t>(values.size(), 10));
        return true;
    }))
        return -1;
    return 0;
}

// Runs in three stages, distance, date, then numbers, and stops at the first that fails. It cannot
// be const, because a valid date is rewritten in its box.
bool fdlgKansokuSuiiRules::ChkKanso()
{
    if (!features::CheckBoxes({features::DistanceBox(distance, shownDistance_, work(), river)}))
        return false;
    if (DateConv(entries[0]) != 0) {
        refuseBox("発生日時 日付チェックエラー", "発生日時");
        return false;
    }
    using features::QuantityBox;
    return features::CheckBoxes({QuantityBox(entries[1], shownEntries_[1], "ピーク水位", quantities::ObservedLevel),
                                 QuantityBox(entries[2], shownEntries_[2], "データ数", quantities::Count),
                                 QuantityBox(entries[3], shownEntries_[3], "インターバル", quantities::Interval)});
}

bool fdlgKansokuSuiiRules::Close()
{
    if (!changed)
        return true;
    // The check must precede the comparisons below: it brings the date to the 16-character form
    // that they expect and that ":00" is appended to.
    if (!ChkKanso() || features::RefuseBlankDistance(distance))
        return false;
    store::ChangedColumns level;
    // Stores 1 for level, 2 for hydrograph and 0 for neither. A record saved as 2 is no longer
    // found by Fm25_Read.
    if (levelOption != shownLevel_)
        level.Set("水位・ハイドロ", levelOption ? 1 : hydroOption ? 2 : 0);
    // The column holds text dates, as the reach's import writes them.
    if (entries[0] != shownEntries_[0])
        level.Set("発生日時", entries[0] + ":00");
    level.Box("ピーク水位", entries[1], shownEntries_[1]);
    level.Box("データ数", entries[2], shownEntries_[2]);
    level.Box("インターバル", entries[3], shownEntries_[3]);
    if (entries[4] != shownEntries_[4])
        level.Set("発生理由", storedReason(entries[4], reasonNull_));
    // As in the trace screen, a failed move also undoes the column values written before it.
    const bool saved = mdlDb::RunAction(ws(), "Fm25 Cmd1", [&] {
        level.Update(work(), "その他/観測水位・ハイドロテーブル", "レコード情報 = ?", {id()});
        features::MoveRecord(work(), 8, id(), distance, shownDistance_);
    }, {&work()}).stored();
    if (!saved)
        return false;
    state_.OpenViewFlags &= ~0x200;
    return true;
}

bool fdlgKansokuSuiiRules::Delete()
{
    if (!mdlMsgBox::Confirm("削除していいですか。"))
        return false;
    // The record, its master row and its series go in one action, so a failure does not leave some
    // of them behind.
    const bool deleted = mdlDb::RunAction(ws(), "Fm25 Cmd2", [&] {
        work().execute("DELETE FROM [その他/観測水位・ハイドロテーブル] WHERE レコード情報 = ?", {id()});
        work().execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ = 8 AND レコード情報 = ?", {id()});
        // The series has no owner once its record is gone.
        work().execute("DELETE FROM 水位時系列テーブル WHERE レコード情報 = ?", {id()});
    }, {&work()}).stored();
    if (!deleted)
        return false;
    state_.OpenViewFlags &= ~0x200;
    return true;
}
