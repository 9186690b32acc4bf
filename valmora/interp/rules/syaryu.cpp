/*
 * Lists the river sections whose Froude number equals 0.95, puts four interpolated sections
 * between such a section and its upstream neighbour, and takes them out again on request.
 * ShowModal clears an old Froude table and SyaryuListDisp joins the flow run's file with the
 * document's sections into rows. The click handlers turn a grid selection into a row range, which
 * NaisoExec or NaisoKaijo works through in one transaction before refilling the rows. Both scratch
 * tables live in the result database; the document is changed only by insertion and removal.
 */
#include "valmora/interp/rules/syaryu.h"

#include "shared/common/basString2.h"
#include "platform/files/discard.h"
#include "platform/text/cp932.h"
#include "shared/store/dbaccess.h"
#include "shared/store/distance.h"
#include "platform/files/files.h"
#include "platform/files/lines.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/store/recordids.h"
#include "platform/text/trim.h"
#include "shared/store/workmdb.h"

#include <cmath>
#include <fstream>

namespace {

const char* const kData7312 = "Data7312テーブル";
const char* const kKadoDanmen = "河道断面テーブル";

// The distance in a message: a plain number after a blank for its sign.
std::string kmText(float km)
{
    const std::string text = numbers::SingleText(km);
    return km < 0 ? text : " " + text;
}

std::string where(const std::string& river, float km) { return "「" + river + "」の距離標" + kmText(km) + " (km)"; }

// A field cut from a line by CP932 byte columns (1-based, inclusive).
std::string field(const std::string& line, std::size_t first, std::size_t last)
{
    // The cut comes before the decoding because the columns count bytes, and a kanji takes two of
    // them in CP932. A line that ends inside the field yields what is there.
    if (line.size() < first)
        return {};
    return cp932::toUtf8(line.substr(first - 1, last - first + 1));
}

} // namespace

// A master row reduced to what the interpolation needs: `span` is 区間距離 and `done` is 射流内挿済みフラグ.
// upstreamOf does not read that flag and leaves `done` at 0, so it tells something only after
// findSection.
struct fdlgSyaryuRules::Section {
    std::int32_t id = -1;
    std::string river;
    float km = 0;
    float span = 0;
    int done = 0;
};

fdlgSyaryuRules::fdlgSyaryuRules(jet::Database& doc, jet::Database& result, SectionKind kind, std::string data7312Path)
    : doc_(doc), result_(result), kind_(kind), flag_(sectionkind::ToFlag(kind)), data7312_(std::move(data7312Path))
{
}

// Linear mix in which c is the share of b: 0 gives a, 1 gives b, and 2 and 4 with c = 0.2 give
// 2.4. The callers pass the downstream value as a and the upstream one as b.
float fdlgSyaryuRules::NaisoValue(float a, float b, float c)
{
    return a * (1.0f - c) + b * c;
}

bool fdlgSyaryuRules::ShowModal()
{
    // A table left by an earlier opening may come from another case: always reload.
    const std::optional<bool> left = resultHas(kData7312);
    // An unset result means the check itself failed and has been reported, so the window does not
    // open on it.
    if (!left || (*left && !WKDropTable7312Tbl(result_)))
        return false;
    return SyaryuListDisp();
}

// Three answers: the table is there, it is not, or nothing when the lookup failed. Callers must
// test for the last before they use the value.
std::optional<bool> fdlgSyaryuRules::resultHas(const char* table)
{
    // A refused read names the file and its holder; it says nothing of the flow run.
    try {
        return result_.tableExists(table);
    } catch (...) {
        clsDebug::Shared().MsgBox_ErrMsg("ErrorHandler_SyaryuListDisp");
        return std::nullopt;
    }
}

void fdlgSyaryuRules::Closed()
{
    // Best-effort cleanup: each drop shows its own box, and the next opening reloads anyway.
    discard(WKDropTableKadoDanmenTbl(), DiscardReason::AlreadyReported);
    discard(WKDropTable7312Tbl(result_), DiscardReason::AlreadyReported);
}

bool fdlgSyaryuRules::SyaryuListDisp()
{
    // Emptied first, so that a failure further down leaves no rows of an earlier state behind.
    rows.clear();
    if (!std::ifstream(files::resolve(data7312_)).good()) {
        mdlMsgBox::MsgWarning("不等流計算が実行されていません。\r\n不等流計算を実行してください。", 0, {});
        return false;
    }
    const std::optional<bool> loaded = resultHas(kData7312);
    if (!loaded)
        return false;
    // The file is loaded once per opening. ShowModal has dropped the table, so it is missing on
    // the first call, while the refills after an insertion or removal find it and reuse it.
    if (!*loaded) {
        if (!WKCreateTable7312Tbl(result_))
            return false;
        // A failed load does not stop the list: it is built from the lines stored before the
        // failure.
        discard(Data7312Dat_Seek2(), DiscardReason::AlreadyReported);
    }
    // Unlike the Froude table, this one is rebuilt on every call, because insertion and removal
    // change the sections and flags it copies.
    const std::optional<bool> sections = resultHas(kKadoDanmen);
    if (!sections || (*sections && !WKDropTableKadoDanmenTbl()))
        return false;
    if (!WKCreateTableKadoDanmenTbl())
        return false;
    // Froude numbers are singles: 0.95 is compared as a single too.
    auto rs = result_.openRecordset(
        std::string("SELECT k.レコード情報, k.支流名, k.距離標, d.フルード数, k.射流内挿済みフラグ FROM ") + kKadoDanmen +
            " AS k INNER JOIN " + kData7312 + " AS d ON k.支流名 = d.河川名 AND " + store::SameDistanceSql("k.距離標", "d.距離標") +
            " WHERE (d.フルード数 = ? AND k.射流内挿断面フラグ = 0) OR k.射流内挿済みフラグ = 1 ORDER BY k.rowid",
        jet::RecordsetType::Snapshot, {0.95f});
    for (; !rs.isEOF(); rs.MoveNext()) {
        Row row;
        row.recordId = std::int32_t(rs.field(0).toLong());
        row.river = rs.field(1).toString();
        row.km = rs.field(2).toSingle();
        // The fourth cell is more than display: NaisoExec takes only rows marked × and NaisoKaijo
        // only those marked ○.
        row.cells = {row.river, basString2::Format10Col3(row.km), basString2::Format10Col3(rs.field(3).toSingle()),
                     rs.field(4).toLong() == 1 ? "○" : "×"};
        rows.push_back(row);
    }
    return true;
}

bool fdlgSyaryuRules::WKCreateTable7312Tbl(jet::Database& db)
{
    try {
        jet::createTable(db, kData7312,
                         {{"河川名", "TEXT(19)"}, {"距離標", "SINGLE"}, {"堤間幅", "SINGLE"}, {"曲率半径", "SINGLE"}, {"フルード数", "SINGLE"}},
                         {"河川名", "距離標"}, "MyTableConstraint");
        return true;
    } catch (...) {
        clsDebug::Shared().MsgBox_ErrMsg("ErrorHandler_WKCreateTable7312Tbl");
        return false;
    }
}

bool fdlgSyaryuRules::WKDropTable7312Tbl(jet::Database& db)
{
    try {
        db.execute(std::string("DROP TABLE ") + kData7312);
        return true;
    } catch (...) {
        clsDebug::Shared().MsgBox_ErrMsg("ErrorHandler_WKDropTable7312Tbl");
        return false;
    }
}

// Loads the flow run's fixed-column file. The first line is the title; each later one holds the
// river in byte columns 1 to 19 and four numbers of ten columns each up to column 59. The first
// field that is not a number ends the load with -1, and lines stored before it stay in the table.
int fdlgSyaryuRules::Data7312Dat_Seek2()
{
    std::ifstream in(files::resolve(data7312_), std::ios::binary);
    std::string line;
    int lineNo = 0;
    try {
        while (files::ReadLine(in, line)) {
            // The title line is counted too, so the number in an error message is the line's real
            // position in the file.
            if (++lineNo == 1) {
                title = cp932::toUtf8(line);
                continue;
            }
            std::vector<jet::Value> values = {text::Trim(field(line, 1, 19), text::Whitespace)};
            for (auto [first, last] : {std::pair{20, 29}, {30, 39}, {40, 49}, {50, 59}}) {
                const std::string text = text::Trim(field(line, first, last), text::Whitespace);
                const auto value = numbers::Convert(text);
                // Thrown only to reach the handler below, which shows the box and ends the load.
                if (!value)
                    throw jet::Error(13, std::to_string(lineNo) + " 行目 " + std::to_string(first) + "-" + std::to_string(last) +
                                             " 桁が数値ではありません。");
                values.push_back(*value);
            }
            result_.execute(std::string("INSERT INTO ") + kData7312 + " (河川名, 距離標, 堤間幅, 曲率半径, フルード数) VALUES (?, ?, ?, ?, ?)",
                            values);
        }
        return 0;
    } catch (...) {
        clsDebug::Shared().MsgBox_ErrMsg("ErrorHandler_Data7312Dat_Seek2");
        return -1;
    }
}

bool fdlgSyaryuRules::WKCreateTableKadoDanmenTbl()
{
    try {
        const std::string sections = mdlWorkMdb::DanmenTableName(kind_);
        std::vector<jet::ColumnDef> defs;
        std::string select;
        // Collects the columns of the three tables at run time. Definitions and select list grow
        // together, so column n of the new table always receives column n of the query. The record
        // id is taken from the master table alone, as a second column of that name could not be
        // created.
        auto add = [&](const std::string& table, const std::string& alias, bool withId) {
            for (const auto& f : doc_.fields(table)) {
                if (!withId && f.name == "レコード情報")
                    continue;
                defs.push_back({f.name, f.type});
                select += (select.empty() ? "" : ", ") + alias + "." + jet::quoteName(f.name);
            }
        };
        add("河川マスターテーブル", "m", true);
        add(sections, "s", false);
        add("射流内挿テーブル", "f", false);
        jet::createTable(result_, kKadoDanmen, defs);
        std::string names;
        for (const auto& d : defs)
            names += (names.empty() ? "" : ", ") + jet::quoteName(d.name);
        // Runs on the document's connection and writes into the result database's file through the
        // IN clause. The inner joins drop a section that lacks a row in any of the three tables,
        // and the ORDER BY sets the row order the list later shows.
        doc_.execute(std::string("INSERT INTO ") + kKadoDanmen + " IN " + jet::quoteFile(result_.path()) + " (" + names + ") SELECT " +
                         select + " FROM (河川マスターテーブル AS m INNER JOIN " + sections +
                         " AS s ON m.レコード情報 = s.レコード情報) INNER JOIN 射流内挿テーブル AS f ON s.レコード情報 = f.レコード情報 "
                         "WHERE m.情報管理フラグ = ? ORDER BY s.本支流区分, m.支流名, m.距離標",
                     {flag_});
        return true;
    } catch (...) {
        clsDebug::Shared().MsgBox_ErrMsg("ErrorHandler_WKCreateTableKadoDanmenTbl");
        return false;
    }
}

bool fdlgSyaryuRules::WKDropTableKadoDanmenTbl()
{
    try {
        // Closed calls this whether or not the table was ever built, so a missing table counts as
        // success.
        if (mdlDb::TableExists(result_, kKadoDanmen))
            result_.execute(std::string("DROP TABLE ") + kKadoDanmen);
        return true;
    } catch (...) {
        clsDebug::Shared().MsgBox_ErrMsg("ErrorHandler_WKDropTableKadoDanmenTbl");
        return false;
    }
}

// A selection dragged upwards has its end above its start, hence the smaller row as first and the
// larger as last.
void fdlgSyaryuRules::cmdInsert_Click(int row, int rowSel) { NaisoExec(std::min(row, rowSel), std::max(row, rowSel)); }

void fdlgSyaryuRules::cmdInsertAll_Click() { NaisoExec(1, int(rows.size())); }

void fdlgSyaryuRules::cmdInsertRemove_Click(int row, int rowSel) { NaisoKaijo(std::min(row, rowSel), std::max(row, rowSel)); }

// Interpolates the × rows of a range, counted from 1, as one unit. A row that returns -1 ends the
// loop and undoes the whole range. A -2, for no section upstream, only skips that row: results 0,
// -2, 0 still commit the first and third.
void fdlgSyaryuRules::NaisoExec(int first, int last)
{
    jet::Transaction trans(doc_);
    int result = 0;
    for (int r = std::max(first, 1); r <= last && r <= int(rows.size()); ++r) {
        // Rows already done must be passed over here, because NaisoDanmen answers them with -1 and
        // that would roll back the others.
        if (rows[r - 1].cells[3] != "×")
            continue;
        result = NaisoDanmen(rows[r - 1]);
        if (result == -1)
            break;
    }
    if (result == -1) {
        trans.rollback();
        mdlMsgBox::MsgWarning("内挿実行は取り消されました。", 0, {});
        return;
    }
    mdlMsgBox::NotDurableWarning(trans.commit());
    discard(SyaryuListDisp(), DiscardReason::AlreadyReported);
}

// The counterpart of NaisoExec for rows marked ○. Here a missing upstream section also returns -1,
// so any row that fails undoes the removal of the whole range.
void fdlgSyaryuRules::NaisoKaijo(int first, int last)
{
    jet::Transaction trans(doc_);
    int result = 0;
    for (int r = std::max(first, 1); r <= last && r <= int(rows.size()); ++r) {
        if (rows[r - 1].cells[3] != "○")
            continue;
        result = NaisoDanmenKaijo(rows[r - 1]);
        if (result == -1)
            break;
    }
    if (result == -1) {
        trans.rollback();
        mdlMsgBox::MsgWarning("内挿解除は取り消されました。", 0, {});
        return;
    }
    mdlMsgBox::NotDurableWarning(trans.commit());
    discard(SyaryuListDisp(), DiscardReason::AlreadyReported);
}

// Reads the section afresh by its id instead of trusting the listed row, which may be older than
// the document. False also when the section has no row in 射流内挿テーブル.
bool fdlgSyaryuRules::findSection(const Row& row, Section& s)
{
    auto rs = doc_.openRecordset("SELECT m.レコード情報, m.支流名, m.距離標, m.区間距離, f.射流内挿済みフラグ FROM 河川マスターテーブル AS m "
                                 "INNER JOIN 射流内挿テーブル AS f ON m.レコード情報 = f.レコード情報 "
                                 "WHERE m.レコード情報 = ? AND m.情報管理フラグ = ?",
                                 jet::RecordsetType::Snapshot, {row.recordId, flag_});
    if (rs.isEOF())
        return false;
    s = {std::int32_t(rs.field(0).toLong()), rs.field(1).toString(), rs.field(2).toSingle(), rs.field(3).toSingle(),
         int(rs.field(4).toLong())};
    return true;
}

// Finds the nearest section above s on the same river. The search starts at the upper end of the
// tolerance window around s.km, so that rounding in the stored single cannot return s itself.
bool fdlgSyaryuRules::upstreamOf(const Section& s, Section& u)
{
    auto rs = doc_.openRecordset("SELECT TOP 1 レコード情報, 支流名, 距離標, 区間距離 FROM 河川マスターテーブル "
                                 "WHERE 支流名 = ? AND 情報管理フラグ = ? AND 距離標 > ? ORDER BY 距離標",
                                 jet::RecordsetType::Snapshot, {s.river, flag_, store::WindowAt(s.km).high});
    if (rs.isEOF())
        return false;
    u = {std::int32_t(rs.field(0).toLong()), rs.field(1).toString(), rs.field(2).toSingle(), rs.field(3).toSingle(), 0};
    return true;
}

// Inserts four sections between the row's section and its upstream neighbour. Every check comes
// before the first write. Returns 0 when done, -1 when the caller must roll back and -2 when
// nothing lies upstream and nothing was changed.
int fdlgSyaryuRules::NaisoDanmen(const Row& row)
{
    try {
        Section d, u;
        if (!findSection(row, d)) {
            mdlMsgBox::MsgWarning(where(row.river, row.km) + " に断面が存在しません。", 0, {});
            return -1;
        }
        if (d.done == 1) {
            mdlMsgBox::MsgWarning(where(row.river, row.km) + " にすでに射流内挿されています。", 0, {});
            return -1;
        }
        if (!upstreamOf(d, u)) {
            mdlMsgBox::MsgWarning(where(row.river, row.km) + " より上流に断面が存在しません。", 0, {});
            return -2;
        }
        // Four new sections make five steps, so the 50 m limit keeps neighbouring sections at
        // least about 10 m apart.
        if (u.km - d.km < 0.05f) {
            mdlMsgBox::MsgWarning(where(row.river, row.km) + "\r\n隣接する上流断面との間隔が 50(m) 未満です。", 0, {});
            return -1;
        }
        // The upstream points are copied into all four new sections, so a fault in their codes
        // would be copied with them.
        if (!mdlWorkMdb::ZahyoCodeRanges(doc_, mdlWorkMdb::ZahyoTableName(kind_), u.id).message.empty()) {
            mdlMsgBox::MsgWarning(where(row.river, row.km) + "\r\n隣接する上流断面の座標コードが不正です。", 0, {});
            return -1;
        }
        // The upstream section's 区間距離 covers the stretch being divided, and each of the five steps
        // gets a fifth of it: 100 becomes 20. Between 1.0 and 1.1 km the new sections stand at
        // 1.02, 1.04, 1.06 and 1.08.
        const float span = u.span * 0.2f;
        for (int i = 1; i <= 4; ++i) {
            const std::int32_t id = MakeNaisoDanmen(d, u, float(i) / 5.0f);
            // Replaces the 区間距離 that MakeNaisoDanmen wrote into the new master row.
            doc_.execute("UPDATE 河川マスターテーブル SET 区間距離 = ? WHERE レコード情報 = ? AND 情報管理フラグ = ?", {span, id, flag_});
            // The first flag keeps the inserted section from being offered for interpolation
            // itself. The last column names the section it was made for, and NaisoDanmenKaijo
            // finds it by that link.
            doc_.execute("INSERT INTO 射流内挿テーブル (レコード情報, 射流内挿断面フラグ, 射流内挿済みフラグ, 射流断面元レコード情報) "
                         "VALUES (?, 1, 0, ?)",
                         {id, d.id});
        }
        doc_.execute("UPDATE 河川マスターテーブル SET 区間距離 = ? WHERE レコード情報 = ? AND 情報管理フラグ = ?", {span, u.id, flag_});
        doc_.execute("UPDATE 射流内挿テーブル SET 射流内挿済みフラグ = 1 WHERE レコード情報 = ?", {d.id});
        return 0;
    } catch (...) {
        mdlMsgBox::MsgWarning("ErrorHandler_Trans");
        return -1;
    }
}

// Writes one new section at share c of the way from d up to u: a master row, a section row and the
// points. It runs inside the caller's transaction and reports failure by throwing, which
// NaisoDanmen turns into -1. Returns the new record id.
std::int32_t fdlgSyaryuRules::MakeNaisoDanmen(const Section& d, const Section& u, float c)
{
    const std::int32_t id = store::NextRecordId({{doc_, store::DbKind::Work}, {result_, store::DbKind::Result}});
    auto interp = [c](const jet::Value& a, const jet::Value& b) -> jet::Value {
        // A value missing on either side stays missing; one side alone is not taken as the result.
        if (a.isNull() || b.isNull())
            return {};
        return NaisoValue(a.toSingle(), b.toSingle(), c);
    };

    // The master row: the upstream section's, at the interpolated distance.
    std::vector<std::string> masterNames;
    std::vector<jet::Value> masterValues;
    {
        auto rs = doc_.openRecordset("SELECT * FROM 河川マスターテーブル WHERE レコード情報 = ? AND 情報管理フラグ = ?",
                                     jet::RecordsetType::Snapshot, {u.id, flag_});
        // Columns are copied by name, so those not listed here pass unchanged from the upstream
        // row.
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const std::string name = rs.fieldName(i);
            masterNames.push_back(name);
            if (name == "距離標")
                masterValues.push_back(NaisoValue(d.km, u.km, c));
            else if (name == "区間距離")
                masterValues.push_back((1.0f - c) * u.span);
            else if (name == "レコード情報")
                masterValues.push_back(id);
            else
                masterValues.push_back(rs.field(i));
        }
    }
    auto insert = [&](const std::string& table, const std::vector<std::string>& names, const std::vector<jet::Value>& values) {
        std::string list, marks;
        for (const auto& n : names) {
            list += (list.empty() ? "" : ", ") + jet::quoteName(n);
            marks += marks.empty() ? "?" : ", ?";
        }
        doc_.execute("INSERT INTO " + jet::quoteName(table) + " (" + list + ") VALUES (" + marks + ")", values);
    };
    insert("河川マスターテーブル", masterNames, masterValues);

    // The section row: piles, levels and widths interpolated; codes and classes kept.
    const std::string table = mdlWorkMdb::DanmenTableName(kind_);
    auto ds = doc_.openRecordset("SELECT * FROM " + table + " WHERE レコード情報 = ?", jet::RecordsetType::Snapshot, {d.id});
    auto us = doc_.openRecordset("SELECT * FROM " + table + " WHERE レコード情報 = ?", jet::RecordsetType::Snapshot, {u.id});
    if (ds.isEOF() || us.isEOF())
        throw jet::noCurrentRecord(table);
    std::vector<std::string> names;
    std::vector<jet::Value> values;
    const bool planned = kind_ == SectionKind::Planned;
    for (int i = 0; i < us.fieldCount(); ++i) {
        const std::string name = us.fieldName(i);
        const jet::Value a = ds.field(name), b = us.field(name);
        jet::Value v;
        // Columns not named in this chain fall through to the interpolation at its end, which
        // reads them as singles. A new text, code or flag column in the table therefore needs a
        // branch of its own. 座標数 comes from upstream because the points are copied from there too.
        if (name == "レコード情報")
            v = id;
        else if (name == "本支流区分" || name == "座標数" || name == "左岸死水域設定" || name == "右岸死水域設定" ||
                 (planned && name == "流量配分"))
            v = b;
        else if (!planned && (name == "流量配分" || name == "平均流速"))
            v = jet::Value();
        else if (name == "計画セグメント分類" || name == "現況セグメント分類" || name == "現況左岸構造区分" || name == "現況右岸構造区分")
            v = a;
        else if (name == "計画河床勾配" || name == "現況河床勾配") {
            // Reciprocal slopes are interpolated; a flat or reversed side takes the
            // upstream slope, whose reciprocal cannot be interpolated through zero.
            const float sd = a.toSingle(), su = b.toSingle();
            // For example, 1000 and 500 with c = 0.2 are mixed as 0.001 and 0.002 to 0.0012, which
            // gives about 833 where a direct mix would give 900.
            if (a.isNull() || b.isNull() || sd == 0 || su == 0 || (sd < 0) != (su < 0))
                v = b;
            else
                v = 1.0f / NaisoValue(1.0f / sd, 1.0f / su, c);
        } else
            v = interp(a, b);
        names.push_back(name);
        values.push_back(v);
    }
    insert(table, names, values);

    // The points: the upstream shape moved to the interpolated mean low-water bed.
    const std::string points = mdlWorkMdb::ZahyoTableName(kind_);
    // Mean height of the points between the two low-water codes. The returned level counts only
    // when `found` is true; it is false for invalid codes, for a missing low-water start or end,
    // and when there are no heights to average.
    auto meanBed = [&](std::int32_t section, bool& found) {
        const auto r = mdlWorkMdb::ZahyoCodeRanges(doc_, points, section);
        found = r.message.empty() && r.lowStart >= 0 && r.lowEnd >= 0;
        if (!found)
            return 0.0;
        const jet::Value mean = doc_.scalar("SELECT AVG(高さ) FROM " + points + " WHERE レコード情報 = ? AND 順序 BETWEEN ? AND ?",
                                            {section, r.lowStart, r.lowEnd});
        found = !mean.isNull();
        return mean.toDouble();
    };
    bool foundU = false, foundD = false;
    const float zU = float(meanBed(u.id, foundU));
    float zD = float(meanBed(d.id, foundD));
    // Without a usable low-water channel below, the shape is not moved.
    if (!foundD)
        zD = zU;
    // With beds at 10 downstream and 12 upstream and c = 0.2, the new bed lies at 10.4, so the
    // upstream shape is lowered by 1.6.
    const float shift = NaisoValue(zD, zU, c) - zU;
    // Only the heights change; distances, roughness, codes and order stay those of the upstream
    // section.
    doc_.execute("INSERT INTO " + points + " (レコード情報, 座標コード, 距離, 高さ, 粗度係数, 順序) SELECT ?, 座標コード, 距離, 高さ + ?, "
                 "粗度係数, 順序 FROM " + points + " WHERE レコード情報 = ? ORDER BY 順序",
                 {id, double(shift), u.id});
    return id;
}

// Deletes the sections inserted for this row and gives the upstream neighbour its full 区間距離 back.
// Returns 0, or -1 when the caller must roll back.
int fdlgSyaryuRules::NaisoDanmenKaijo(const Row& row)
{
    try {
        Section d, u;
        if (!findSection(row, d)) {
            mdlMsgBox::MsgWarning(where(row.river, row.km) + " に断面が存在しません。", 0, {});
            return -1;
        }
        const std::string table = mdlWorkMdb::DanmenTableName(kind_);
        const std::string points = mdlWorkMdb::ZahyoTableName(kind_);
        // The ids are gathered first, because the link rows that lead to the inserted sections are
        // deleted further down.
        std::vector<std::int32_t> made;
        for (auto rs = doc_.openRecordset("SELECT レコード情報 FROM 射流内挿テーブル WHERE 射流断面元レコード情報 = ?",
                                          jet::RecordsetType::Snapshot, {d.id});
             !rs.isEOF(); rs.MoveNext())
            made.push_back(std::int32_t(rs.field(0).toLong()));
        for (std::int32_t id : made) {
            doc_.execute("DELETE FROM 河川マスターテーブル WHERE レコード情報 = ? AND 情報管理フラグ = ?", {id, flag_});
            doc_.execute("DELETE FROM " + table + " WHERE レコード情報 = ?", {id});
            doc_.execute("DELETE FROM " + points + " WHERE レコード情報 = ?", {id});
        }
        doc_.execute("DELETE FROM 射流内挿テーブル WHERE 射流断面元レコード情報 = ?", {d.id});
        // Looked up only after the deletion. Before it, the nearest section above 1.0 km would be
        // the inserted one at 1.02, not the real neighbour at 1.1.
        if (!upstreamOf(d, u)) {
            mdlMsgBox::MsgWarning(where(row.river, row.km) + " より上流に断面が存在しません。", 0, {});
            return -1;
        }
        // Reverses the division by five made at insertion: 20 becomes 100 again.
        doc_.execute("UPDATE 河川マスターテーブル SET 区間距離 = ? WHERE レコード情報 = ? AND 情報管理フラグ = ?", {u.span * 5.0f, u.id, flag_});
        // With the flag cleared, the section is listed as × again if its Froude number is at the
        // limit, and otherwise leaves the list.
        doc_.execute("UPDATE 射流内挿テーブル SET 射流内挿済みフラグ = 0 WHERE レコード情報 = ?", {d.id});
        return 0;
    } catch (...) {
        mdlMsgBox::MsgWarning("ErrorHandler_Trans");
        return -1;
    }
}
