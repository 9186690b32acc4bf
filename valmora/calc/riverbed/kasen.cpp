/*
 * Keeps a case's river database: hydrographs, their distance sections and flow series, and the
 * exchange layer thickness and porosity ranges. The class works on a single working file, which
 * DBLoad fills from a saved case or, through DBNew, from the template and the work database, and
 * which DBSave copies back to the case. The free functions each run a statement or two on a
 * database passed in and report 0 or -1 instead of throwing. DBLoad and DBNew close the handle
 * before they return, so the lookups that go through kept need a DBOpen first.
 */
#include "valmora/calc/riverbed/kasen.h"

#include "valmora/calc/riverbed/calcstatus.h"

#include "shared/store/dbaccess.h"
#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "valmora/calc/document/filecopy.h"
#include "valmora/calc/document/zvcommon.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"

#include <cmath>
#include <cstdio>
#include <regex>

namespace {

// Largest signed 32-bit value, the upper bound for the id searches.
constexpr std::int32_t kHighest = 2147483647;

using calc::trapped;

// As trapped, with the warning `tag` when the body throws.
template <class Body>
std::int16_t warned(const char* tag, Body body)
{
    const std::int16_t result = trapped(body);
    // The box appears after the body has been unwound, and the caller still gets the -1 to act on.
    if (result != 0)
        mdlMsgBox::MsgWarning(tag);
    return result;
}

void errorBox(const std::string& tag)
{
    clszvErr().MsgBox_ErrMsg(tag);
}

// The row `sql` selects, read into `into` by `fromRecord`; no row leaves it as it was.
template <class Record>
std::int16_t loadRow(const std::string& sql, const std::vector<jet::Value>& keys, Record& into,
                     std::int16_t (*fromRecord)(Record&, const jet::Recordset&), jet::Database& db)
{
    return trapped([&] {
        auto rs = db.openRecordset(sql, jet::RecordsetType::Snapshot, keys);
        // The reader's status is turned back into an exception so that trapped yields -1. A
        // missing row yields 0 as well, so the result alone does not tell a caller that anything
        // was found.
        if (!rs.isEOF() && fromRecord(into, rs) != 0)
            throw std::runtime_error(sql);
    });
}

} // namespace

// Writes to out only after every check has passed, so a false return leaves the caller's value as
// it was.
bool ParseDateTime(const std::string& text, DateTime& out)
{
    // Static, so the expression is compiled once. The time is optional, but an hour needs its
    // minutes; the seconds may be left off. Either separator is accepted at each place.
    static const std::regex pattern(R"(^\s*(\d{1,4})[/-](\d{1,2})[/-](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)");
    std::smatch m;
    if (!std::regex_match(text, m, pattern))
        return false;
    DateTime d;
    d.year = std::stoi(m[1]);
    // One- and two-digit years pivot at 30: 29 becomes 2029 and 30 becomes 1930. A three-digit
    // year is kept as written.
    if (m[1].length() <= 2)
        d.year += d.year < 30 ? 2000 : 1900;
    d.month = std::stoi(m[2]);
    d.day = std::stoi(m[3]);
    if (m[4].matched) {
        d.hour = std::stoi(m[4]);
        d.minute = std::stoi(m[5]);
        d.second = m[6].matched ? std::stoi(m[6]) : 0;
    }
    // February holds 29 here, and the leap test below refuses that day in other years: 2000
    // passes, 1900 does not.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    // The month is checked before it indexes the table, and the short circuit keeps the index
    // within 0 to 11. The pattern admits no sign, so the time parts need only upper limits.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > days[d.month - 1] || (d.month == 2 && d.day == 29 && !leap) ||
        d.hour > 23 || d.minute > 59 || d.second > 59)
        return false;
    out = d;
    return true;
}

// Goes through seven significant digits, because widening a float directly would expose its binary
// tail: 0.1f would become 0.10000000149 rather than 0.1.
std::string SingleText(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", double(value));
    return numbers::Text(std::strtod(buffer, nullptr));
}

// Gives twelve digits without the seconds: "2026/2/3 4:05" becomes "202602030405". An empty Happen
// gives an empty text, while one that cannot be parsed throws, so callers need to be ready for
// that.
std::string clsHydro::HappenFormated() const
{
    if (Happen.empty())
        return {};
    DateTime d;
    if (!ParseDateTime(Happen, d))
        throw msg::error(msg::ErrTypeMismatch, " " + Happen);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d", d.year, d.month, d.day, d.hour, d.minute);
    return buffer;
}

namespace mdlHydro {

std::int16_t HydroLoad(clsHydro& hydro, jet::Database& db)
{
    return loadRow("SELECT * FROM ハイドロ WHERE ID = ?", {hydro.ID}, hydro, HydroFromRecord, db);
}

// Leaves hydro.ID and DataNum alone; the ID is the caller's search key. The fields are assigned
// one by one, so a conversion that throws leaves the earlier ones already overwritten.
std::int16_t HydroFromRecord(clsHydro& hydro, const jet::Recordset& rs)
{
    return trapped([&] {
        hydro.Comment = rs["コメント"].toString();
        hydro.Happen = rs["発生日時"].toString();
        hydro.Interval = std::int32_t(rs["インターバル"].toLong());
        hydro.KasenID = std::int32_t(rs["河川ID"].toLong());
    });
}

// The flow rows carry only a section id, so the join through the sections is what limits the
// maximum to one hydrograph. A failed query gives -1.
std::int32_t HydroMaxOrder(std::int32_t hydroId, jet::Database& db)
{
    try {
        return std::int32_t(db.scalar("SELECT MAX(ハイドロ流量.Order1) FROM ハイドロ流量 INNER JOIN ハイドロ区間 ON "
                                      "ハイドロ流量.ハイドロ区間ID = ハイドロ区間.ID WHERE ハイドロ区間.ハイドロID = ?",
                                      {hydroId})
                                .toLong());
    } catch (...) {
        return -1;
    }
}

std::int16_t HydroInsert(const clsHydro& hydro, jet::Database& db)
{
    return trapped([&] {
        db.execute("INSERT INTO ハイドロ (ID, 河川ID, コメント, 発生日時, インターバル) VALUES (?, ?, ?, ?, ?)",
                   {hydro.ID, hydro.KasenID, hydro.Comment, hydro.Happen, hydro.Interval});
    });
}

// The row is found by old.ID and receives now.ID, so the call can renumber a hydrograph. Passing
// the same object twice, as HydroInport does, updates it in place.
std::int16_t HydroUpdate(const clsHydro& old, const clsHydro& now, jet::Database& db)
{
    return trapped([&] {
        db.execute("UPDATE ハイドロ SET コメント = ?, 発生日時 = ?, インターバル = ?, ID = ?, 河川ID = ? WHERE ID = ?",
                   {now.Comment, now.Happen, now.Interval, now.ID, now.KasenID, old.ID});
    });
}

} // namespace mdlHydro

namespace mdlHydroKukan {

std::int32_t HydroKukanFreeID(std::int32_t start, std::int32_t lowest, std::int32_t highest, jet::Database& db)
{
    return mdlDb::FreeIdBySeek(start, lowest, highest, db, "ハイドロ区間");
}

// Chooses the id itself and leaves it in kukan.ID, where HydroInport picks it up for the flow
// rows. On failure the former id is put back, so the object does not claim a row that was not
// stored.
std::int16_t HydroKukanInsert(clsHydroKukan& kukan, jet::Database& db)
{
    const std::int32_t previous = kukan.ID;
    const std::int32_t id = HydroKukanFreeID(1, 1, kHighest, db);
    std::int16_t result = -1;
    // An id of 0 means there is none to use; the insert is skipped and the result stays -1.
    if (id != 0) {
        kukan.ID = id;
        result = trapped([&] {
            db.execute("INSERT INTO ハイドロ区間 (ID, ハイドロID, [From(km)], [To(km)]) VALUES (?, ?, ?, ?)",
                       {kukan.ID, kukan.HydroID, kukan.From, kukan.To1});
        });
    }
    if (result != 0)
        kukan.ID = previous;
    return result;
}

// Changes the two ends only; the section stays with its hydrograph whatever kukan.HydroID holds.
std::int16_t HydroKukanUpdate(const clsHydroKukan& kukan, jet::Database& db)
{
    return trapped([&] {
        db.execute("UPDATE ハイドロ区間 SET [From(km)] = ?, [To(km)] = ? WHERE ID = ?", {kukan.From, kukan.To1, kukan.ID});
    });
}

std::int16_t HydroKukanDelete(const clsHydroKukan& kukan, jet::Database& db)
{
    return trapped([&] { db.execute("DELETE FROM ハイドロ区間 WHERE ID = ?", {kukan.ID}); });
}

} // namespace mdlHydroKukan

namespace mdlHydroRyuryo {

std::int16_t RyuryoInsert(const clsHydroRyuryo& r, jet::Database& db)
{
    return warned("ErrorHandler_RyuryoInsert", [&] {
        db.execute("INSERT INTO ハイドロ流量 (ハイドロ区間ID, Order1, 流量) VALUES (?, ?, ?)", {r.HydroKukanID, r.Order1, r.Ryuryo});
    });
}

// A flow row is addressed by section and order together, so both old values are needed to find it
// when either one changes.
std::int16_t RyuryoUpdate(const clsHydroRyuryo& old, const clsHydroRyuryo& now, jet::Database& db)
{
    return warned("ErrorHandler_RyuryoUpdate", [&] {
        db.execute("UPDATE ハイドロ流量 SET ハイドロ区間ID = ?, Order1 = ?, 流量 = ? WHERE ハイドロ区間ID = ? AND Order1 = ?",
                   {now.HydroKukanID, now.Order1, now.Ryuryo, old.HydroKukanID, old.Order1});
    });
}

std::int16_t RyuryoDelete(const clsHydroRyuryo& r, jet::Database& db)
{
    return trapped(
        [&] { db.execute("DELETE FROM ハイドロ流量 WHERE ハイドロ区間ID = ? AND Order1 = ?", {r.HydroKukanID, r.Order1}); });
}

// Only HydroKukanID is used; the whole series of the section goes, whatever r.Order1 says.
std::int16_t RyuryoDeleteKukan(const clsHydroRyuryo& r, jet::Database& db)
{
    return trapped([&] { db.execute("DELETE FROM ハイドロ流量 WHERE ハイドロ区間ID = ?", {r.HydroKukanID}); });
}

std::int16_t RyuryoLoad(clsHydroRyuryo& r, jet::Database& db)
{
    return loadRow("SELECT * FROM ハイドロ流量 WHERE ハイドロ区間ID = ? AND Order1 = ?", {r.HydroKukanID, r.Order1}, r,
                   RyuryoFromRecord, db);
}

std::int16_t RyuryoFromRecord(clsHydroRyuryo& r, const jet::Recordset& rs)
{
    return trapped([&] {
        r.HydroKukanID = std::int32_t(rs["ハイドロ区間ID"].toLong());
        r.Order1 = std::int32_t(rs["Order1"].toLong());
        r.Ryuryo = rs["流量"].toSingle();
    });
}

// Puts the section's largest flow into r.Ryuryo but leaves r.Order1 as it was, so r afterwards
// does not identify the row that holds the peak.
std::int16_t RyuryoPeek(clsHydroRyuryo& r, jet::Database& db)
{
    return trapped([&] {
        jet::Value peak = db.scalar("SELECT MAX(流量) FROM ハイドロ流量 WHERE ハイドロ区間ID = ?", {r.HydroKukanID});
        // MAX over no rows is null. Throwing here makes an empty section a -1 with r unchanged,
        // not a peak of zero.
        if (peak.isNull())
            throw msg::error(msg::ErrInvalidUseOfNull);
        r.Ryuryo = peak.toSingle();
    });
}

// Exchanges the positions and keeps the flows: order 3 with 120 and order 4 with 95 become order 4
// with 120 and order 3 with 95.
std::int16_t RyuryoSwap(clsHydroRyuryo& p, clsHydroRyuryo& q, jet::Database& db)
{
    clsHydroRyuryo newP = p, newQ = q;
    newP.Order1 = q.Order1;
    newQ.Order1 = p.Order1;
    jet::Transaction trans(db);
    const std::int16_t result = trapped([&] {
        // Both old rows are removed before either new one is inserted, so a new row does not meet
        // the old holder of its position. The first failure skips the remaining steps.
        if (RyuryoDelete(p, db) != 0 || RyuryoDelete(q, db) != 0 || RyuryoInsert(newP, db) != 0 || RyuryoInsert(newQ, db) != 0)
            throw std::runtime_error("RyuryoSwap");
    });
    if (result != 0)
        return -1;
    mdlMsgBox::NotDurableWarning(trans.commit());
    // The caller's objects change only after the commit, so a failed swap leaves them with their
    // old orders.
    p = newP;
    q = newQ;
    return 0;
}

} // namespace mdlHydroRyuryo

namespace {

// 交換層厚 and 空隙率 share their layout; the last column bears the table's name.
void rangeInsert(const std::string& table, const clsKasenRange& k, float value, jet::Database& db)
{
    // A table or column name cannot be bound as a parameter, so it is joined into the text; the
    // callers pass fixed literals. No ID is given, and errors are thrown for the caller's wrapper
    // to trap.
    db.execute("INSERT INTO " + table + " (河川ID, [From(km)], [To(km)], " + table + ") VALUES (?, ?, ?, ?)",
               {k.KasenID, k.From1, k.To1, value});
}

// Only oldId selects the row, and the ID in now is not written, so a range keeps its id through an
// update.
std::int16_t rangeUpdate(const std::string& table, std::int32_t oldId, const clsKasenRange& now, float value,
                         jet::Database& db)
{
    return trapped([&] {
        db.execute("UPDATE " + table + " SET 河川ID = ?, [From(km)] = ?, [To(km)] = ?, " + table + " = ? WHERE ID = ?",
                   {now.KasenID, now.From1, now.To1, value, oldId});
    });
}

std::int16_t rangeDelete(const std::string& table, std::int32_t id, jet::Database& db)
{
    return trapped([&] { db.execute("DELETE FROM " + table + " WHERE ID = ?", {id}); });
}

} // namespace

namespace mdlKokansoatu {

std::int16_t KokansoatuInsert(const clsKokansoatu& k, jet::Database& db)
{
    return trapped([&] { rangeInsert("交換層厚", k, k.Kokansoatu, db); });
}

std::int16_t KokansoatuUpdate(const clsKokansoatu& old, const clsKokansoatu& now, jet::Database& db)
{
    return rangeUpdate("交換層厚", old.ID, now, now.Kokansoatu, db);
}

std::int16_t KokansoatuDelete(const clsKokansoatu& k, jet::Database& db)
{
    return rangeDelete("交換層厚", k.ID, db);
}

} // namespace mdlKokansoatu

namespace mdlKugekiritu {

// Warns on failure, where the same insert for 交換層厚 only returns -1.
std::int16_t KugekirituInsert(const clsKugekiritu& k, jet::Database& db)
{
    return warned("ErrorHandler_KugekirituInsert", [&] { rangeInsert("空隙率", k, k.Kugekiritu, db); });
}

std::int16_t KugekirituUpdate(const clsKugekiritu& old, const clsKugekiritu& now, jet::Database& db)
{
    return rangeUpdate("空隙率", old.ID, now, now.Kugekiritu, db);
}

std::int16_t KugekirituDelete(const clsKugekiritu& k, jet::Database& db)
{
    return rangeDelete("空隙率", k.ID, db);
}

std::int16_t KugekirituLoad(clsKugekiritu& k, jet::Database& db)
{
    return loadRow("SELECT * FROM 空隙率 WHERE ID = ?", {k.ID}, k, KugekirituFromRecord, db);
}

// Also reads the ID back, unlike HydroFromRecord, so it can fill an object from any row of the
// table.
std::int16_t KugekirituFromRecord(clsKugekiritu& k, const jet::Recordset& rs)
{
    return trapped([&] {
        k.ID = std::int32_t(rs["ID"].toLong());
        k.KasenID = std::int32_t(rs["河川ID"].toLong());
        k.From1 = rs["From(km)"].toSingle();
        k.To1 = rs["To(km)"].toSingle();
        k.Kugekiritu = rs["空隙率"].toSingle();
    });
}

} // namespace mdlKugekiritu

clsKasenMasterMdb::clsKasenMasterMdb(ProgramEnv env) : env_(std::move(env)) {}

// Closes the handle before removing the working file. Edits that DBSave has not copied to a case
// are lost with it.
clsKasenMasterMdb::~clsKasenMasterMdb()
{
    DBClose();
    discard(files::remove(env_.app.Path_Kasen()), DiscardReason::FinishedLater);
}

std::string clsKasenMasterMdb::caseFile(std::int16_t caseNo, const std::string& name) const
{
    return apppaths::GetCaseDir(env_.folders.gstrRootDir, caseNo) + "/" + name;
}

std::string clsKasenMasterMdb::CasePath(std::int16_t caseNo) const
{
    return caseFile(caseNo, env_.app.FileName_Kasen);
}

std::string clsKasenMasterMdb::Path_DatahyDat(std::int16_t caseNo) const
{
    return caseFile(caseNo, "Datahy.Dat");
}

std::string clsKasenMasterMdb::Path_DatakokDat(std::int16_t caseNo) const
{
    return caseFile(caseNo, "Datakok.Dat");
}

std::string clsKasenMasterMdb::Path_DatakuDat(std::int16_t caseNo) const
{
    return caseFile(caseNo, "Dataku.Dat");
}

// The reference stays usable until DBClose or the next DBOpen replaces the handle, so it should
// not be kept across calls that do either.
jet::Database& clsKasenMasterMdb::DBOpen()
{
    db_ = jet::Database::open(files::resolve(env_.app.Path_Kasen()));
    return *db_;
}

// Does nothing when no database is open, which lets the error paths call it without knowing how
// far the work had got.
void clsKasenMasterMdb::DBClose()
{
    if (db_)
        db_->close();
    db_.reset();
}

// Overwrites the working file with the template, then adds the river names. The database is closed
// again on both the success and the failure path.
std::int16_t clsKasenMasterMdb::DBNew()
{
    try {
        filecopy::copyOver(env_.app.Path_KasenMaster(), env_.app.Path_Kasen());
        jet::Database& db = DBOpen();
        // The master table can hold many records for one river; the grouping yields each name
        // once.
        auto rivers = env_.workDb().openRecordset("SELECT 支流名 FROM 河川マスターテーブル GROUP BY 支流名",
                                                  jet::RecordsetType::Snapshot);
        {
            // The inner block ends the transaction's lifetime before DBClose takes the database
            // away from it.
            jet::Transaction trans(db);
            for (; !rivers.isEOF(); rivers.MoveNext())
                db.execute("INSERT INTO 河川名 (河川名) VALUES (?)", {rivers["支流名"]});
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        DBClose();
        updated_ = 0;
        return 0;
    } catch (...) {
        errorBox("ErrorHandler_DBNew");
        DBClose();
        return -1;
    }
}

// Case 0, or a case without a river file, starts from DBNew; any other case is copied over the
// working file. Whichever way it ends, the database is left closed, so callers open it again
// before using it.
std::int16_t clsKasenMasterMdb::DBLoad(std::int16_t caseNo)
{
    try {
        if (caseNo != 0 && mdlZvCommon::FileExists(CasePath(caseNo)))
            filecopy::copyOver(CasePath(caseNo), env_.app.Path_Kasen());
        else if (DBNew() != 0)
            return -1; // after DBNew's box: a fresh copy without its rivers is no river database
        jet::Database& db = DBOpen();
        // Hydrographs saved with a case are kept as they are. The import runs only when there are
        // none, which includes a saved case whose table is empty.
        const bool empty = db.scalar("SELECT COUNT(*) FROM ハイドロ").toLong() == 0;
        if (empty) {
            auto rivers = db.openRecordset("SELECT ID FROM 河川名 ORDER BY rowid", jet::RecordsetType::Snapshot);
            for (; !rivers.isEOF(); rivers.MoveNext()) {
                clsHydro hydro;
                hydro.ID = mdlDb::FreeIdBySeek(1, 1, kHighest, db, "ハイドロ");
                hydro.KasenID = std::int32_t(rivers["ID"].toLong());
                // One transaction per river: if the third river fails, its rows are undone while
                // the first two stay in the working file, although the load returns -1.
                jet::Transaction trans(db);
                // The search's failure value (below the lowest id) is no id to store.
                if (hydro.ID < 1 || mdlHydro::HydroInsert(hydro, db) != 0 || HydroInport(hydro) != 0) {
                    // Undone before the box is shown, so no transaction stays open while the box
                    // waits for an answer.
                    trans.rollback();
                    errorBox("DBLoad");
                    DBClose();
                    return -1;
                }
                mdlMsgBox::NotDurableWarning(trans.commit());
            }
        }
        DBClose();
        updated_ = 0;
        return 0;
    } catch (...) {
        errorBox("DBLoad");
        DBClose();
        return -1;
    }
}

namespace {

// A stored DATETIME as the old runtime printed a date: without a time of midnight.
std::string dateText(const jet::Value& v)
{
    std::string text = v.toString();
    const std::string midnight = " 00:00:00";
    // "2026-02-03 00:00:00" becomes "2026-02-03", while any other time is kept. ParseDateTime
    // accepts both forms.
    if (text.size() > midnight.size() && text.compare(text.size() - midnight.size(), midnight.size(), midnight) == 0)
        text.resize(text.size() - midnight.size());
    return text;
}

} // namespace

// Needs an open database and a hydrograph row that is already stored under hydro.ID. It writes
// step by step without a transaction of its own, so after a -1 the caller has to roll back, as
// DBLoad does.
std::int16_t clsKasenMasterMdb::HydroInport(clsHydro& hydro)
{
    try {
        jet::Database& db = kept();
        jet::Database& work = env_.workDb();
        // DISTINCT folds the repeats that arise when several condition rows match one river. The
        // order by distance is required, since each section below starts where the previous one
        // ended.
        auto rows = work.openRecordset(
            "SELECT DISTINCT m.支流名, m.距離標, o.* FROM (河川マスターテーブル AS m INNER JOIN "
            "[その他/観測水位・ハイドロテーブル] AS o ON m.レコード情報 = o.レコード情報) INNER JOIN 支流条件テーブル AS c "
            "ON c.支流河川名 = m.支流名 WHERE m.情報管理フラグ = 8 AND m.支流名 = ? AND o.[水位・ハイドロ] = 2 "
            "ORDER BY m.距離標",
            jet::RecordsetType::Snapshot, {SeekKasenmei(hydro.KasenID)});
        // A river without such observations is no error; its hydrograph remains without sections.
        if (rows.isEOF())
            return 0;
        // The first record supplies start, interval and count for the whole hydrograph. A null in
        // any of them stops the import before anything is written here.
        for (const char* column : {"発生日時", "インターバル", "データ数"})
            if (rows[column].isNull())
                throw msg::error(msg::ErrInvalidUseOfNull, " " + std::string(column));
        hydro.Happen = dateText(rows["発生日時"]);
        // Rounds to the nearest whole number; under the default rounding mode a half goes to the
        // even side, so 2.5 gives 2 and 3.5 gives 4.
        hydro.Interval = std::int32_t(std::nearbyint(rows["インターバル"].toDouble()));
        hydro.DataNum = std::int32_t(rows["データ数"].toLong());
        if (mdlHydro::HydroUpdate(hydro, hydro, db) != 0) {
            errorBox("ErrorHandler_HydroInport");
            return -1;
        }

        // Sections join end to end: records at 5.2 and 12.4 km give KukanMin to 5.2, then 5.2 to
        // 12.4.
        float lower = KukanMin;
        for (; !rows.isEOF(); rows.MoveNext()) {
            clsHydroKukan kukan;
            kukan.HydroID = hydro.ID;
            kukan.From = lower;
            kukan.To1 = rows["距離標"].toSingle();
            if (mdlHydroKukan::HydroKukanInsert(kukan, db) != 0) {
                errorBox("ErrorHandler_HydroInport");
                return -1;
            }
            auto series = work.openRecordset("SELECT 順序, 水位 FROM 水位時系列テーブル WHERE レコード情報 = ? ORDER BY 順序",
                                             jet::RecordsetType::Snapshot, {rows["レコード情報"]});
            std::int32_t count = 0;
            for (; !series.isEOF(); series.MoveNext(), ++count) {
                clsHydroRyuryo value;
                value.HydroKukanID = kukan.ID;
                value.Order1 = std::int32_t(series["順序"].toLong());
                // For the records selected above, the 水位 column is what gets stored as the flow.
                value.Ryuryo = series["水位"].toSingle();
                if (mdlHydroRyuryo::RyuryoInsert(value, db) != 0) {
                    errorBox("ErrorHandler_HydroInport");
                    return -1;
                }
            }
            // Each section must have as many values as the first record announced, so that all
            // series of the hydrograph have equal length.
            if (count != hydro.DataNum) {
                errorBox("ハイドロ流量のデータ数が不正です。\r\n区間 " + SingleText(kukan.From) + " (km) ～ " +
                         SingleText(kukan.To1) + " (km)\r\n");
                errorBox("ErrorHandler_HydroInport");
                return -1;
            }
            lower = kukan.To1;
        }
        return 0;
    } catch (...) {
        errorBox("ErrorHandler_HydroInport");
        return -1;
    }
}

// Shows no box itself; the reason for a -1 is left in SaveFailure, which is cleared at the start
// of each call.
std::int16_t clsKasenMasterMdb::DBSave(std::int16_t caseNo, files::BatchedFlushes& batch)
{
    SaveFailure = {};
    try {
        // The handle is closed first so that the copy and the compaction work on a file this
        // object no longer has open.
        DBClose();
        filecopy::copyOver(env_.app.Path_Kasen(), CasePath(caseNo), batch);
        // The case file has been copied by this point, so a failed compaction returns -1 with
        // updated_ unchanged even though the copy went through.
        if (!mdlDb::DB_Compact(files::resolve(env_.app.Path_Kasen()), &SaveFailure))
            return -1;
        updated_ = 0;
        return 0;
    } catch (...) {
        SaveFailure = msg::trappedError();
        return -1;
    }
}

// Turns use without DBOpen into an error that names the file, instead of dereferencing an empty
// handle.
jet::Database& clsKasenMasterMdb::kept()
{
    if (!db_)
        throw jet::Error(jet::ErrEngine, "河川データベースが開かれていません。 " + env_.app.Path_Kasen());
    return *db_;
}

std::string clsKasenMasterMdb::SeekKasenmei(std::int32_t kasenId)
{
    return kept().scalar("SELECT 河川名 FROM 河川名 WHERE ID = ?", {kasenId}).toString();
}

// An unknown name gives -1, but a closed database throws through kept.
std::int32_t clsKasenMasterMdb::SeekKasenID(const std::string& name)
{
    jet::Value id = kept().scalar("SELECT ID FROM 河川名 WHERE 河川名 = ?", {name});
    return id.isNull() ? -1 : std::int32_t(id.toLong());
}

// Returns -1 both for a name that is not in the table and for a failed query; only the failure
// shows a box.
std::int32_t clsKasenMasterMdb::HonryuID()
{
    try {
        return SeekKasenID(HonryuName);
    } catch (...) {
        errorBox("ErrorHandler_HonryuID");
        return -1;
    }
}

// Takes the river's first hydrograph in rowid order. It throws when there is none, unlike
// HonryuID, which reports -1, so the caller has to handle the exception.
std::int32_t clsKasenMasterMdb::HydroID(const std::string& name)
{
    auto rs = kept().openRecordset("SELECT ID FROM ハイドロ WHERE 河川ID = ? ORDER BY rowid", jet::RecordsetType::Snapshot,
                                 {SeekKasenID(name)});
    if (rs.isEOF())
        throw jet::noCurrentRecord();
    return std::int32_t(rs["ID"].toLong());
}
