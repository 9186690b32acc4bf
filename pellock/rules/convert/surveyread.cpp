/*
 * Reads the survey's comma-separated CP932 files into the work tables: one longitudinal file taken
 * line by line, and a directory of cross-section files each taken as a stream of items. Values are
 * checked on the way in; one that is not a number is reported and stored as 0, so that reading can
 * go on and show further faults in the same run. IDs come from an IdSource for each table. A
 * failure that ends a reading step still commits the rows stored before it, and the step then
 * shows its box.
 */
#include "pellock/rules/convert/surveyread.h"

#include "shared/common/numbers.h"
#include "platform/text/cp932.h"
#include "shared/store/dbaccess.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/riverfile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace pellock::convert {

namespace {

const std::string kNeedNumber = "警告: 数値が必要です。";
const std::string kNeedInteger = "警告: 整数が必要です。";
const std::string kUndefinedField = "警告: 未定義のﾌｨｰﾙﾄﾞが存在します。 '";

// A line whose bytes are no CP932 text would carry '?' into names: the row names the line
// and the byte column where the text fails.
std::string NotText(long lineNo, std::size_t column)
{
    return "警告: 文字として読めないバイトがあります。 Line =" + std::to_string(lineNo) + " Column =" + std::to_string(column);
}

// A cross-section file holding such a line; the file is left out.
struct NotCp932 {
    std::string row;
};

// An identifier could not be had; its box has been shown.
struct IdFailure {};

// The next free ID of a table, searched from the previous one as the old free-identifier
// search did (0 for the first).
class IdSource {
public:
    IdSource(jet::Database& db, const char* table) : db_(db), table_(table) {}
    std::int32_t Next()
    {
        // Stays -1 when the search throws, so an exception and a negative result end in the same
        // box and the same IdFailure.
        std::int32_t id = -1;
        try {
            id = mdlDb::FreeIdBySql(previous_, 0, INT32_MAX, db_, table_, "ID");
        } catch (...) {
        }
        if (id < 0) {
            mdlMsgBox::MsgWarning(std::string("ID発行失敗 ") + table_, 0, msg::TrappedError{});
            throw IdFailure{};
        }
        previous_ = id;
        return id;
    }

private:
    jet::Database& db_;
    // Only the pointer is kept, so the name must outlive this object; the callers pass literals.
    const char* table_;
    std::int32_t previous_ = 0;
};

bool IsNumber(const std::string& text) { return numbers::Convert(text).has_value(); }
// A checked item's value ("0" stands for one that was not numeric).
double Number(const std::string& text) { return numbers::Convert(text).value_or(0); }

std::string Trimmed(const std::string& text)
{
    // Text of blanks and tabs alone gives an empty string. Once one other character is found, the
    // search from the end must succeed too.
    const auto b = text.find_first_not_of(" \t");
    return b == std::string::npos ? "" : text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

// The warning box of a reading step's failure, with the pending error when there is one.
void FailureBox(const char* step, bool idFailure)
{
    // After an IdFailure an empty error is passed, since IdSource has already shown its own box.
    mdlMsgBox::MsgWarning(std::string("ErrorHandler_") + step, 0, idFailure ? msg::TrappedError{} : msg::trappedError());
}

std::vector<std::string> SplitAtCommas(const std::string& line)
{
    // Gives one field more than there are commas, empty ones included: "a,,b" gives three and an
    // empty line gives one. Quotes and blanks are left as they are, unlike in ItemsOf.
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    return fields;
}

// One longitudinal line of 4 or 8 commas, checked and stored.
void StoreLengthLine(jet::Database& work, std::vector<std::string>& fields, long lineNo, const std::string& path,
                     ConvertReport& report, IdSource& lengthIds, IdSource& structureIds)
{
    const std::string place = " Field =";
    // Five fields are a structure line. Otherwise the code below relies on the caller having let
    // through exactly nine.
    if (fields.size() == 5) {
        // Fields 2 and 4 are stored as text and are not checked. Field numbers in the messages
        // count from 0.
        for (int f : {0, 1, 3})
            if (!IsNumber(fields[f])) {
                fields[f] = "0";
                report.Add(path, "縦断 構造物 Line =" + std::to_string(lineNo) + place + std::to_string(f));
            }
        const std::int32_t id = structureIds.Next();
        work.execute("INSERT INTO JLengthConstruction VALUES (?, ?, ?, ?, ?, ?)",
                     {id, Number(fields[0]), Number(fields[1]), fields[2], Number(fields[3]), fields[4]});
        return;
    }
    // The survey date in field 8 is checked as a number too. A bad one becomes "0", which
    // FiscalYear rejects for not having 8 digits, so the section files are not written if that row
    // has a cross-section.
    for (std::size_t f = 0; f < fields.size(); ++f)
        if (!IsNumber(fields[f])) {
            // Reported before the replacement, so that the message quotes the text found in the
            // file.
            report.Add(path, kNeedNumber + " '" + fields[f] + "' Line =" + std::to_string(lineNo) + place + std::to_string(f));
            fields[f] = "0";
        }
    // The INSERT names no columns, so these ten values must keep the table's order: the ID, eight
    // numbers, then the date as text.
    std::vector<jet::Value> values{lengthIds.Next()};
    for (int f = 0; f < 8; ++f)
        values.emplace_back(Number(fields[f]));
    values.emplace_back(Trimmed(fields[8]));
    work.execute("INSERT INTO JLength VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", values);
}

// The items of a cross-section file: separated by commas or line ends, blanks around them
// dropped, enclosing double quotes removed (a quoted item may hold commas). Blank lines
// hold no item.
std::vector<std::string> ItemsOf(const std::string& bytes)
{
    std::vector<std::string> items;
    long lineNo = 0;
    for (const std::string& raw : riverfile::SplitLines(bytes)) {
        ++lineNo;
        // Tested on the raw bytes, since the conversion below would hide the fault. One bad line
        // gives up the whole file, because dropping its items would shift the later ones into
        // wrong places.
        if (const std::vector<std::size_t> columns = cp932::undecodable(raw); !columns.empty())
            throw NotCp932{NotText(lineNo, columns.front())};
        const std::string line = cp932::toUtf8(raw);
        if (Trimmed(line).empty())
            continue;
        std::size_t i = 0;
        // One item per pass. The line "a,b" , 3, with its first item in quotes gives two items,
        // a,b and 3; an empty item between two commas is kept, as it holds a position.
        while (true) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            std::size_t comma;
            if (i < line.size() && line[i] == '"') {
                const std::size_t close = line.find('"', i + 1);
                // Without a closing quote the item runs to the end of the line and is its last.
                // Text between a closing quote and the next comma is dropped.
                items.push_back(line.substr(i + 1, (close == std::string::npos ? line.size() : close) - i - 1));
                comma = close == std::string::npos ? std::string::npos : line.find(',', close);
            } else {
                comma = line.find(',', i);
                items.push_back(Trimmed(line.substr(i, comma == std::string::npos ? std::string::npos : comma - i)));
            }
            // A comma that ends the line opens no further item.
            if (comma == std::string::npos || Trimmed(line.substr(comma + 1)).empty())
                break;
            i = comma + 1;
        }
    }
    return items;
}

// A file that ends before its groups are complete.
struct Truncated {};

class ItemStream {
public:
    explicit ItemStream(std::vector<std::string> items) : items_(std::move(items)) {}
    std::string Take()
    {
        // Running out of items is how a short file is noticed; the exception leaves ReadWidthFile
        // and the file's transaction is not committed.
        if (next_ >= items_.size())
            throw Truncated{};
        return items_[next_++];
    }
    bool AtEnd() const { return next_ >= items_.size(); }

private:
    std::vector<std::string> items_;
    std::size_t next_ = 0;
};

// One pair serves all files of a run, so the search for a free ID carries on from file to file.
struct WidthIds {
    IdSource width;
    IdSource point;
};

// The structure items after the name, by the survey's structure flag: whether each item
// is a count (an integer) and the count's name in its message.
struct StructureItems {
    // The number of items before the count item, which comes last when there is one. Flag 4 has 4
    // + 1 = 5 items, so its count lands in 項目5, where StructureRecord looks for it.
    int numeric;
    const char* countName; // nullptr: no count item
};

std::optional<StructureItems> ItemsOfFlag(double flag)
{
    // Compared exactly, so a flag such as 1.5 is undefined rather than rounded to a known one.
    if (flag == 0)
        return StructureItems{0, nullptr};
    if (flag == 1)
        return StructureItems{1, "橋脚本数"};
    if (flag == 2)
        return StructureItems{5, nullptr};
    if (flag == 3)
        return StructureItems{2, nullptr};
    if (flag == 4)
        return StructureItems{4, "潜水橋橋脚本数"};
    return std::nullopt;
}

// One cross-section file's groups into the work tables.
void ReadWidthFile(jet::Database& work, ItemStream& in, const std::string& location, ConvertReport& report,
                   WidthIds& ids)
{
    // Groups follow each other by item position alone, whatever the line breaks: 13 header items,
    // three for each point, then the structure's name and items. A wrong point count in the header
    // therefore misplaces all that follows.
    std::vector<std::string> header;
    for (int i = 0; i < 13; ++i) {
        std::string item = in.Take();
        if (!IsNumber(item)) {
            report.Add(location, kNeedNumber + " '" + item + "' Line =1 Field =" + std::to_string(i));
            item = "0";
        }
        header.push_back(item);
    }
    const std::int32_t widthId = ids.width.Next();
    std::vector<jet::Value> values{widthId};
    for (int i = 0; i < 12; ++i)
        values.emplace_back(Number(header[i]));
    // The date stays text, apart from the 12 numbers before it.
    values.emplace_back(header[12]);
    work.execute("INSERT INTO JWidth (ID, 距離標, 流心間距離, 左岸距離杭高, 右岸距離杭高, 左岸水際杭高, 右岸水際杭高, 測点数, "
                 "左岸堤防法尻, 左岸堤内地平均, 右岸堤防法尻, 右岸堤内地平均, 河川構造物フラグ, 測量年月日) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 values);

    auto point = work.prepare("INSERT INTO JWidthCoordSection VALUES (?, ?, ?, ?, ?, ?)");
    const double count = Number(header[6]);
    // A count of 0 or less reads no points, and 2.5 reads two. A count larger than the file holds
    // ends in Truncated.
    for (long n = 1; n <= count; ++n) {
        std::vector<jet::Value> cells;
        for (int position = 0; position < 3; ++position) {
            std::string item = in.Take();
            // Numbered from 0 through all points: the third value of the second point is 3 * (2 -
            // 1) + 2 = 5.
            const std::string q = "  Field =" + std::to_string(3 * (n - 1) + position);
            // A first value such as "3.0" is reported but keeps its value; only text that is not a
            // number becomes 0.
            if (position == 0 && IsNumber(item) && item.find('.') != std::string::npos) {
                report.Add(location, kNeedInteger + " '" + item + "'" + q);
            } else if (!IsNumber(item)) {
                report.Add(location, (position == 0 ? kNeedInteger : kNeedNumber) + " '" + item + "'" + q);
                item = "0";
            }
            cells.emplace_back(Number(item));
        }
        // The order number n counts from 1 in file order.
        point.execute({ids.point.Next(), widthId, n, cells[0], cells[1], cells[2]});
    }

    const double flag = Number(header[11]);
    const auto kind = ItemsOfFlag(flag);
    // With an undefined flag the number of structure items is unknown, so none is taken and the
    // loop at the end reports those that are not empty.
    if (!kind) {
        report.Add(location, "警告: 構造物フラグが未定義です。 '" + header[11] + "'");
    } else if (flag != 0) {
        const std::string name = in.Take();
        const int itemCount = kind->numeric + (kind->countName ? 1 : 0);
        std::string sql = "UPDATE JWidth SET 構造物名称 = ?";
        std::vector<jet::Value> items{name};
        // The placeholders are filled in order: the name, the items, then the ID for the WHERE
        // clause. Flag 3 sets 項目1 and 項目2.
        for (int k = 0; k < itemCount; ++k) {
            std::string item = in.Take();
            // The index equals numeric only when there is a count item, so countName is not null
            // where the message uses it.
            if (!IsNumber(item)) {
                report.Add(location, kNeedNumber + " '" + item + "'");
                item = "0";
            } else if (k == kind->numeric && item.find('.') != std::string::npos) {
                report.Add(location, kNeedInteger + " " + kind->countName + " '" + item + "'");
            }
            sql += ", 項目" + std::to_string(k + 1) + " = ?";
            // Passed on as text. The outputs convert the measures later but align the count as it
            // was written, so "2.0" would appear as "2.0".
            items.emplace_back(item);
        }
        items.emplace_back(widthId);
        work.execute(sql + " WHERE ID = ?", items);
    }

    // Whatever the groups did not use is reported item by item, except empty items; the rows
    // already stored for the file stay.
    while (!in.AtEnd()) {
        const std::string item = in.Take();
        if (!item.empty())
            report.Add(location, kUndefinedField + item + "'");
    }
}

} // namespace

void MakeTableJLength(jet::Database& work, const std::string& path, ConvertReport& report)
{
    report.Working(path);
    jet::Transaction trans(work);
    try {
        IdSource lengthIds(work, "JLength"), structureIds(work, "JLengthConstruction");
        long lineNo = 0;
        for (const std::string& raw : riverfile::ReadLines(path)) {
            ++lineNo;
            // Here a line stands alone, so only the unreadable one is skipped, not the file.
            if (const std::vector<std::size_t> columns = cp932::undecodable(raw); !columns.empty()) {
                report.Add(path, NotText(lineNo, columns.front()) + " この行は読み込みません。");
                continue;
            }
            auto fields = SplitAtCommas(cp932::toUtf8(raw));
            // A line without a comma, blank or not, is passed over without a report.
            if (fields.size() == 1)
                continue;
            if (fields.size() == 5 || fields.size() == 9)
                StoreLengthLine(work, fields, lineNo, path, report, lengthIds, structureIds);
            else
                report.Add(path, kUndefinedField + fields[0] + "'");
        }
        mdlMsgBox::NotDurableWarning(trans.commit());
    } catch (const IdFailure&) {
        mdlMsgBox::NotDurableWarning(trans.commit()); // the rows read before the failure stay
        FailureBox("MakeTableJLength", true);
    } catch (...) {
        mdlMsgBox::NotDurableWarning(trans.commit());
        FailureBox("MakeTableJLength", false);
    }
}

void MakeTableJWidth(jet::Database& work, const std::string& directory, ConvertReport& report)
{
    std::vector<std::string> names;
    WidthIds ids{{work, "JWidth"}, {work, "JWidthCoordSection"}};
    jet::Transaction trans(work);
    try {
        // Subdirectories are not entered.
        for (const auto& entry : fs::directory_iterator(files::resolve(directory)))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so sorting makes the order of reading and of the error
        // rows repeatable. It goes by bytes: "10.csv" comes before "2.csv".
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string location = directory + (directory.ends_with('/') ? "" : "/") + name;
            report.Working(location);
            // Each file whole or not at all: a truncated one leaves no header without points.
            try {
                // Nested in the transaction of the whole step, so one file can be undone while
                // those before it stay. An IdFailure is not caught inside the loop: it drops the
                // current file and ends the step.
                jet::Transaction oneFile(work);
                // ItemsOf goes through the whole file before the first insert, so an unreadable
                // line is found before any row is stored.
                ItemStream in(ItemsOf(riverfile::ReadWhole(location)));
                ReadWidthFile(work, in, location, report, ids);
                mdlMsgBox::NotDurableWarning(oneFile.commit());
            } catch (const Truncated&) {
                // Error rows already reported for this file remain in the list, though its table
                // rows are undone.
                report.Add(location, "警告: 必要なﾌｨｰﾙﾄﾞが存在しません。このファイルは読み込まず、次のファイルに進みます。");
            } catch (const NotCp932& e) {
                report.Add(location, e.row + " このファイルは読み込まず、次のファイルに進みます。");
            }
        }
        mdlMsgBox::NotDurableWarning(trans.commit());
    } catch (const IdFailure&) {
        mdlMsgBox::NotDurableWarning(trans.commit());
        FailureBox("MakeTableJWidth", true);
    } catch (...) {
        mdlMsgBox::NotDurableWarning(trans.commit());
        FailureBox("MakeTableJWidth", false);
    }
}

} // namespace pellock::convert
