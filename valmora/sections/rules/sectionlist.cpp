/*
 * Builds the list of a saved case's sections and turns it into printed pages or a CSV file. Fill
 * looks up the case's kind in the index, joins the master output table of the case's own database
 * with the matching section output table, and keeps the cells as text in rows, with the case's
 * line in label. Pages and WriteCsv read just that state, so a successful Fill has to come first.
 * Cells are known by position alone: the source arrays, the headings, the CSV header and the page
 * head must keep the same column order.
 */
#include "valmora/sections/rules/sectionlist.h"

#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "shared/common/filewrite.h"
#include "valmora/interp/rules/worktables.h"
#include "valmora/calc/document/zvcommon.h"

#include <filesystem>
#include <ostream>

namespace sections {

namespace {

const char* const CrLf = "\r\n";
const std::string B(10, ' ');
// Counted in CP932 bytes, so a double-byte character takes two of the six.
constexpr std::size_t kField = 6;
constexpr std::size_t kFirstPageRows = 34, kPageRows = 35;

// Every source column of the list, of the present and the planned output tables.
constexpr std::array<const char*, SectionList::kColumns> kPresentSource = {
    "支流名",         "距離標",         "左岸杭座標(X)", "左岸杭座標(Y)", "右岸杭座標(X)", "右岸杭座標(Y)", "計画高水位", "余裕高",
    "左岸堤防天端高", "右岸堤防天端高", "現況川幅",      "現況低水路幅",  "現況河床高",    "現況河積",      "現況河床勾配"};
// The planned table has one crown height for both banks, so its column is named twice and cells 8
// and 9 come out equal.
constexpr std::array<const char*, SectionList::kColumns> kPlannedSource = {
    "支流名",         "距離標",         "左岸杭座標(X)", "左岸杭座標(Y)", "右岸杭座標(X)", "右岸杭座標(Y)", "計画高水位", "余裕高",
    "計画堤防天端高", "計画堤防天端高", "計画幅",        "計画低水路幅",  "計画河床高",    "計画川積",      "計画河床勾配"};

} // namespace

const std::array<SectionList::Column, SectionList::kColumns>& SectionList::Columns()
{
    static const std::array<Column, kColumns> columns = {{{"支流名", 1000},
                                                          {"距離標", 1000},
                                                          {"左岸杭座標Ｘ", 1200},
                                                          {"左岸杭座標Ｙ", 1200},
                                                          {"右岸杭座標Ｘ", 1200},
                                                          {"右岸杭座標Ｙ", 1200},
                                                          {"計画高水位", 1000},
                                                          {"余裕高", 1000},
                                                          {"左岸堤防天端高", 1200},
                                                          {"右岸堤防天端高", 1200},
                                                          {"川幅", 1000},
                                                          {"低水路幅", 1000},
                                                          {"河床高", 1000},
                                                          {"河積", 1000},
                                                          {"河床勾配", 1000}}};
    return columns;
}

const char* SectionList::CsvHeader()
{
    return "河川名,距離標,左岸杭座標(X),左岸杭座標(Y),右岸杭座標(X),右岸杭座標(Y),計画高水位,余裕高,左岸堤防天端高,"
           "右岸堤防天端高,川幅,低水路幅,河床高,河積,河床勾配";
}

// Works on local copies and assigns label and rows at the very end, so each return of false leaves
// the earlier list untouched.
bool SectionList::Fill(jet::Database& index, const std::string& caseDatabase, std::int16_t caseNo)
{
    if (!files::exists(caseDatabase))
        return false;
    auto backup = index.openRecordset("SELECT 断面種類 FROM バックアップテーブル WHERE ケース番号 = ?",
                                      jet::RecordsetType::Snapshot, {int(caseNo)});
    if (backup.isEOF())
        return false;
    // Only the present code lists the present tables.
    const SectionKind kind = backup.field(0).toLong() == sectionkind::ToCaseCode(SectionKind::Present) ? SectionKind::Present
                                                                                                       : SectionKind::Planned;
    auto db = jet::Database::open(files::resolve(caseDatabase), jet::Database::Mode::ReadOnly);
    const auto& source = kind == SectionKind::Present ? kPresentSource : kPlannedSource;
    const std::string S = AutoDanmen::tables::sectionOut(kind);
    std::string select;
    // The river name and the distance mark come from the master table, the other cells from the
    // section table. The names need quoting because some contain parentheses.
    for (const char* column : source)
        select += std::string(select.empty() ? "" : ", ") +
                  (std::string(column) == "支流名" || std::string(column) == "距離標" ? "M." : "S.") + jet::quoteName(column);
    std::vector<Row> read;
    // Pages starts a new page wherever the river changes from one row to the next, so it relies on
    // this ordering by river first.
    for (auto c = db->openCursor("SELECT " + select + " FROM 河川マスター出力テーブル AS M INNER JOIN " + jet::quoteName(S) +
                                     " AS S ON M.レコード情報 = S.レコード情報 WHERE M.情報管理フラグ = ? ORDER BY M.支流名, M.距離標",
                                 {sectionkind::ToFlag(kind)});
         c.next();) {
        // An empty value leaves its cell empty: one gap does not hide the list.
        Row row;
        for (int i = 0; i < kColumns; ++i)
            row[std::size_t(i)] = c.value(i).toString();
        read.push_back(std::move(row));
    }
    db->close();
    if (read.empty()) {
        msg::box("河道断面データが存在しません。", msg::Exclamation, std::string("警告"));
        return false;
    }
    // A case line that cannot be read has shown its box: no list under a made-up heading.
    std::optional<std::string> caseLine = mdlZvCommon::BackupDbListStr2(index, caseNo);
    if (!caseLine)
        return false;
    label = std::move(*caseLine);
    rows = std::move(read);
    return true;
}

std::string SectionList::PrintField(const std::string& text)
{
    if (cp932::byteWidth(text) <= kField)
        return cp932::padLeft(text, kField);
    // Long text that is no number is cut to the field width instead of being rounded.
    const auto typed = numbers::Convert(text);
    if (!typed)
        return cp932::padLeft(cp932::leftBytes(text, kField), kField);
    const double v = *typed;
    const auto point = text.find('.');
    // With an exponent, the characters after the point are not a count of decimals, so the search
    // starts at five, as it does for a number without a point. "1.5e-05" ends as 0.0000.
    const bool plain = text.find_first_of("eE") == std::string::npos;
    int decimals = plain && point != std::string::npos ? int(text.size() - point - 1) : 5;
    for (int d = decimals; d >= 0; --d) {
        const std::string narrowed = numbers::Format(v, d == 0 ? "0" : "0." + std::string(std::size_t(d), '0'));
        if (narrowed.size() <= kField)
            return cp932::padLeft(narrowed, kField);
    }
    return std::string(kField, '*');
}

// Rows are gathered in one open page, which is stored when the river changes or the page is full.
// A list without rows gives no pages.
std::vector<std::string> SectionList::Pages() const
{
    std::vector<std::string> pages;
    std::string page, river;
    std::size_t onPage = 0;
    // The head is ten lines long, counting the blank ones; the row limits come on top of that.
    const auto start = [&](const std::string& pageRiver) {
        river = pageRiver;
        onPage = 0;
        page = std::string(CrLf) + CrLf + CrLf + CrLf;
        page += B + label + "  " + CrLf + CrLf;
        page += B + "  " + river + CrLf;
        page += B + "   距離標   左岸杭   左岸杭   右岸杭   右岸杭" + "   計画     余裕高 左岸堤防 右岸堤防     川幅" +
                "   低水路   河床高     河積     河床" + CrLf;
        page += B + "            座標(X)  座標(Y)  座標(X)  座標(Y)" + "  高水位            天端高   天端高          " +
                "      幅                       勾配" + CrLf;
        // The list of finished pages is empty just while the first page is being built, so its
        // head ends in a bare line break and later heads in the margin's blanks.
        page += (pages.empty() ? std::string() : B) + CrLf;
    };
    for (const Row& row : rows) {
        const std::size_t most = pages.empty() ? kFirstPageRows : kPageRows;
        if (page.empty())
            start(row[0]);
        else if (row[0] != river || onPage == most) {
            // The finished page must be stored before the next is started: start overwrites it and
            // looks at the number of stored pages.
            pages.push_back(page);
            start(row[0]);
        }
        // Cell 0 is left out because the page head already names the river.
        std::string line = B;
        for (std::size_t c = 1; c < kColumns; ++c)
            line += "   " + PrintField(row[c]);
        page += line + CrLf;
        ++onPage;
    }
    if (!page.empty())
        pages.push_back(page);
    return pages;
}

void SectionList::WriteCsv(const std::string& path) const
{
    // Unlike the printed pages, the file gets the cells unrounded and at full length. Each line is
    // put together in UTF-8 and converted as a whole.
    filewrite::replace(path, [this](std::ostream& out) {
        out << cp932::fromUtf8(CsvHeader()) << CrLf;
        for (const Row& row : rows) {
            std::string line;
            for (std::size_t c = 0; c < kColumns; ++c)
                line += (c ? "," : "") + row[c];
            out << cp932::fromUtf8(line) << CrLf;
        }
    });
}

} // namespace sections
