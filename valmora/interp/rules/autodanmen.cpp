/*
 * Fills and empties the tables that section insertion works on. App_SetWorkDB copies the river's
 * masters, sections and points from the work database into the work tables of the result database,
 * then adds rows according to the insert mode. The App_SetOutput functions build the output tables
 * inside the work database from the river tables plus the saved insertions; they append, so
 * App_ClearDBTable has to run before them. Master rows of different kinds share one table and are
 * told apart by flag, while sections and points have tables per kind.
 */
#include "valmora/interp/rules/autodanmen.h"

#include "shared/common/messages.h"
#include "shared/store/dbaccess.h"
#include "platform/msg/msg.h"
#include "platform/msg/trapped.h"
#include "shared/store/workmdb.h"
#include "valmora/interp/rules/worktables.h"

#include <algorithm>
#include <vector>

namespace AutoDanmen {
using namespace tables;

namespace {

void failedClear(const std::string& table)
{
    msg::box(table + "のクリアに失敗しました", msg::Exclamation, "エラー");
}

// A saved master row (of kMasterSave, aliased `s`) that copies a section of the kind's
// section table: its id is there. Ids come from one allocator over every table, so a section
// added after an insertion may hold a higher id than every inserted one; no comparison with
// the table's highest id can tell them apart.
std::string copiesExistingSection(SectionKind kind)
{
    return "EXISTS (SELECT 1 FROM " + jet::quoteName(mdlWorkMdb::DanmenTableName(kind)) + " AS d WHERE d.レコード情報 = s.レコード情報)";
}

// Mode 1: the fully inserted sections of an opened case, with their points; saved copies
// of existing sections give their spacing.
bool addSavedSections(Databases db, SectionKind kind)
{
    // With no saved master rows there is nothing to add, which counts as success.
    if (db.work.scalar(std::string("SELECT COUNT(*) FROM ") + kMasterSave).toLong() == 0)
        return true;
    const int flag = sectionkind::ToFlag(kind);
    // The statements run on the work database, where the saved tables are; this clause sends the
    // inserted rows into the result file.
    const std::string in = " IN " + jet::quoteFile(db.result.path());
    const std::string masters = columnList(masterColumns());
    // The names come from the saved table, and the same list serves both sides of the INSERT, so
    // values pair up by name whatever the column order of the two tables.
    const std::string sections = columnList(sectionColumns(db.work, sectionSave(kind), kind));
    const std::string points = columnList(pointColumns());
    // The spacing copies are few; the first saved row of an id counts.
    std::vector<std::pair<std::int32_t, jet::Value>> spacings;
    for (auto rs = db.work.openRecordset(std::string("SELECT レコード情報, 区間距離 FROM ") + kMasterSave +
                                             " AS s WHERE 情報管理フラグ = ? AND " + copiesExistingSection(kind) + " ORDER BY rowid DESC",
                                         jet::RecordsetType::Snapshot, {flag});
         !rs.isEOF(); rs.MoveNext())
        spacings.push_back({std::int32_t(rs.field(0).toLong()), rs.field(1)});
    // This transaction writes the result file through the work database, and it is committed
    // before db.result opens its own on the same file. The two commits are separate: if the second
    // write fails, the inserted rows stay.
    jet::Transaction workTrans(db.work);
    db.work.execute(std::string("INSERT INTO ") + kMasterWork + in + " (" + masters + ") SELECT " + columnList(masterColumns(), "s.") +
                        " FROM " + kMasterSave + " AS s WHERE 情報管理フラグ = ? AND NOT " + copiesExistingSection(kind) +
                        " ORDER BY s.rowid",
                    {flag});
    // No flag filter is needed here or for the points, as the tables are already chosen by kind.
    db.work.execute("INSERT INTO " + sectionWork(kind) + in + " (" + sections + ") SELECT " + sections + " FROM " +
                    sectionSave(kind) + " ORDER BY rowid");
    db.work.execute("INSERT INTO " + pointWork(kind) + in + " (" + points + ") SELECT " + points + " FROM " + pointSave(kind) +
                    " ORDER BY rowid");
    mdlMsgBox::NotDurableWarning(workTrans.commit());
    // Later rows first, so that the first saved row of an id is written last; one write of
    // result.MDB.
    jet::Transaction resultTrans(db.result);
    // Example: id 7 saved first with spacing 0.5 and later with 0.3. The descending read gives 0.3
    // and then 0.5, so 0.5 is what remains.
    for (const auto& [id, spacing] : spacings)
        db.result.execute(std::string("UPDATE ") + kMasterWork + " SET 区間距離 = ? WHERE レコード情報 = ? AND 情報管理フラグ = ?",
                          {spacing, id, flag});
    mdlMsgBox::NotDurableWarning(resultTrans.commit());
    return true;
}

// Mode 3: the point-less sections placed by earlier runs of the interval mode.
bool addNotInsertedSections(Databases db, SectionKind kind)
{
    const int flag = sectionkind::ToFlag(kind);
    const std::string in = " IN " + jet::quoteFile(db.result.path());
    const std::string masters = columnList(masterColumns());
    const std::vector<std::string> sectionNames = sectionColumns(db.work, sectionNotInserted(kind), kind);
    jet::Transaction workTrans(db.work);
    db.work.execute(std::string("INSERT INTO ") + kMasterWork + in + " (" + masters + ") SELECT " + masters + " FROM " +
                        kMasterNotInserted + " WHERE 情報管理フラグ = ? ORDER BY rowid",
                    {flag});
    // The section table has no flag of its own to filter by, so the join keeps the sections whose
    // master row carries this kind's flag.
    db.work.execute("INSERT INTO " + sectionWork(kind) + in + " (" + columnList(sectionNames) + ") SELECT " +
                        columnList(sectionNames, "s.") + " FROM " + sectionNotInserted(kind) + " AS s INNER JOIN " +
                        kMasterNotInserted + " AS m ON m.レコード情報 = s.レコード情報 WHERE m.情報管理フラグ = ? ORDER BY s.rowid",
                    {flag});
    mdlMsgBox::NotDurableWarning(workTrans.commit());
    return true;
}

} // namespace

bool App_ExistQueryDef(jet::Database& db, const std::string& name)
{
    auto names = db.queryDefNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Callers take false as a failed clear and report it themselves. The table name goes into the SQL
// unquoted, so it must be usable that way.
bool App_ClearTable(const std::string& table, const std::string& queryName, jet::Database& db)
{
    return mdlMsgBox::Trapped("AutoDanmen App_ClearTable", "エラー", [&] {
        mdlDb::ExecuteNamedQuery(db, queryName, "DELETE * FROM " + table + " ");
        return true;
    });
}

std::int32_t App_GetMaxRecCount(const std::string& table, jet::Database& db)
{
    // The result is -1 for an empty table, where MAX gives null, and also when the query is
    // trapped before a value is assigned; a caller cannot tell the two apart.
    std::int32_t highest = -1;
    mdlMsgBox::Trapped("AutoDanmen App_GetMaxRecCount", "エラー", [&] {
        jet::Value max = db.scalar("SELECT MAX(レコード情報) FROM " + jet::quoteName(table) + " ");
        highest = max.isNull() ? -1 : std::int32_t(max.toLong());
    });
    return highest;
}

void App_DeleteQueryDefs(jet::Database& work)
{
    for (const char* name : {"Insert Master1", "Insert Master2", "Delete Master", "Insert Danmen1", "Insert Danmen2",
                             "Delete Danmen", "Insert Zahyou1", "Insert Zahyou2", "Delete Zahyou"})
        if (App_ExistQueryDef(work, name))
            work.deleteQueryDef(name);
}

bool App_ClearDBTable(jet::Database& work, SectionKind kind)
{
    // Stops at the first table that fails. No transaction is opened here, so earlier clears stand:
    // if the sections fail, the master output is already empty.
    return mdlMsgBox::Trapped("AutoDanmen App_ClearDBTable", "エラー", [&] {
        if (!App_ClearTable(kMasterOut, "Delete Master", work)) {
            failedClear(kMasterOut);
            return false;
        }
        if (!App_ClearTable(sectionOut(kind), "Delete Danmen", work)) {
            failedClear(sectionOut(kind));
            return false;
        }
        if (!App_ClearTable(pointOut(kind), "Delete Zahyou", work)) {
            failedClear(pointOut(kind));
            return false;
        }
        return true;
    });
}

bool App_SetOutputMasterDB(jet::Database& work, SectionKind appKind)
{
    return mdlMsgBox::Trapped("AutoDanmen App_SetOutputMasterDB", "エラー", [&] {
        // SELECT * without a column list pairs columns by position, so the output table must keep
        // the column order of the river master. This copy comes first because the update below
        // changes its rows.
        mdlDb::ExecuteNamedQueryAfresh(work, "Insert Master1",
                                       std::string("INSERT INTO ") + kMasterOut + " SELECT * FROM 河川マスターテーブル");
        if (work.scalar(std::string("SELECT COUNT(*) FROM ") + kMasterSave).toLong() == 0)
            return true;
        // A saved copy of an existing section carries its changed spacing; the first one counts.
        // A saved row matches by id and kind: older databases may carry an id twice.
        const std::string match = std::string(" AS s WHERE s.レコード情報 = ") + kMasterOut + ".レコード情報 AND s.情報管理フラグ = " +
                                  kMasterOut + ".情報管理フラグ";
        // The WHERE EXISTS limits the update to rows that have a saved copy. Without it the
        // subquery would yield null for the others and wipe their spacing.
        work.execute(std::string("UPDATE ") + kMasterOut + " SET 区間距離 = (SELECT s.区間距離 FROM " + kMasterSave + match +
                     " ORDER BY s.rowid LIMIT 1) WHERE EXISTS (SELECT 1 FROM " + kMasterSave + match + ")");
        const std::string cols = columnList(masterColumns());
        // The remaining saved rows are the new sections. If id 12 is in the section table and id
        // 40 is not, 12 has only passed on its spacing above and 40 is added here as a row.
        work.execute(std::string("INSERT INTO ") + kMasterOut + " (" + cols + ") SELECT " + columnList(masterColumns(), "s.") +
                     " FROM " + kMasterSave + " AS s WHERE NOT " + copiesExistingSection(appKind) + " ORDER BY s.rowid");
        return true;
    });
}

bool App_SetOutputDanmenDB(jet::Database& work, SectionKind kind)
{
    return mdlMsgBox::Trapped("AutoDanmen App_SetOutputDanmenDB ", "エラー", [&] {
        const std::string out = sectionOut(kind);
        mdlDb::ExecuteNamedQueryAfresh(work, "Insert Danmen1",
                                       "INSERT INTO " + out + " SELECT * FROM " + mdlWorkMdb::DanmenTableName(kind));
        // Without river sections the function ends successfully here, and neither points nor saved
        // insertions are copied.
        if (work.scalar("SELECT COUNT(*) FROM " + jet::quoteName(out)).toLong() == 0)
            return true;
        // Must run before the saved sections are added: it marks every row present as 0, and
        // afterwards it would also reset the 1 that the inserted ones receive.
        work.execute("UPDATE " + jet::quoteName(out) + " SET 内挿断面設定 = 0");
        mdlDb::ExecuteNamedQueryAfresh(work, "Insert Zahyou1",
                                       "INSERT INTO " + pointOut(kind) + " SELECT * FROM " + mdlWorkMdb::ZahyoTableName(kind));

        // Saved inserted sections: the dead-water settings stay empty.
        const std::vector<std::string> cols = sectionColumns(work, sectionSave(kind), kind);
        const std::string list = columnList(cols);
        // sectionColumns leaves 内挿断面設定 out of the list, so the column can be appended here once
        // with the fixed value 1.
        work.execute("INSERT INTO " + jet::quoteName(out) + " (" + list + ", 内挿断面設定) SELECT " + list + ", 1 FROM " +
                     jet::quoteName(sectionSave(kind)) + " ORDER BY rowid");
        const std::string points = columnList(pointColumns());
        work.execute("INSERT INTO " + jet::quoteName(pointOut(kind)) + " (" + points + ") SELECT " + points + " FROM " +
                     jet::quoteName(pointSave(kind)) + " ORDER BY rowid");
        return true;
    });
}

// Clears, copies and mode additions run in that order, each committed before the next begins.
// Errors thrown by the copies are not trapped here and reach the caller.
bool App_SetWorkDB(Databases db, SectionKind kind, int insertMode)
{
    const int flag = sectionkind::ToFlag(kind);
    // The same query names serve both kinds although the tables behind them differ, so definitions
    // left from an earlier run are dropped first.
    for (const char* name : {"Insert WorkMaster", "Delete WorkMaster", "Insert WorkDanmen", "Delete WorkDanmen",
                             "Insert WorkZahyou", "Delete WorkZahyou"})
        mdlDb::DeleteQueryIfExists(db.result, name);
    const std::string kindName = sectionkind::ToText(kind);
    const std::pair<std::string, std::string> clears[] = {{kMasterWork, "Delete WorkMaster"},
                                                          {sectionWork(kind), "Delete WorkDanmen"},
                                                          {pointWork(kind), "Delete WorkZahyou"}};
    // Names for the message only, matched to `clears` by index; keep both arrays in the same
    // order.
    const std::string failures[] = {"河川マスターワークテーブル", kindName + "断面ワークテーブル", kindName + "座標ワークテーブル"};
    // The three clears as one write of result.MDB.
    {
        jet::Transaction resultTrans(db.result);
        for (int i = 0; i < 3; ++i)
            if (!App_ClearTable(clears[i].first, clears[i].second, db.result)) {
                // Undoes the clears already made, so the three tables are emptied together or not
                // at all. It comes before the message box, so the transaction is not held open
                // while the box waits.
                resultTrans.rollback();
                failedClear(failures[i]);
                return false;
            }
        mdlMsgBox::NotDurableWarning(resultTrans.commit());
    }

    // The copies run in the work database, writing into result.MDB, as one transaction.
    const std::string in = " IN " + jet::quoteFile(db.result.path());
    const std::string riverSection = mdlWorkMdb::DanmenTableName(kind);
    const std::string riverPoints = mdlWorkMdb::ZahyoTableName(kind);
    const std::string masters = columnList(masterColumns());
    std::vector<std::string> sectionNames;
    // Takes all columns of the river's section table, dead-water settings included, unlike the
    // saved sections that go through sectionColumns. The work table must have columns of the same
    // names.
    for (const auto& f : db.work.fields(riverSection))
        sectionNames.push_back(f.name);
    const std::string sections = columnList(sectionNames);
    const std::string points = columnList(pointColumns());
    jet::Transaction workTrans(db.work);
    // The master rows are copied for every flag, not just this kind's; only the section and point
    // copies below are filtered.
    mdlDb::ExecuteNamedQueryAfresh(db.work, "Insert WorkMaster",
                                   std::string("INSERT INTO ") + kMasterWork + in + " (" + masters + ") SELECT " + masters +
                                       " FROM " + kRiverMaster + " ORDER BY rowid");
    // Only the kind's master rows: a vegetation or structure record may carry the id of
    // a section.
    mdlDb::ExecuteNamedQueryAfresh(db.work, "Insert WorkDanmen",
                                   "INSERT INTO " + sectionWork(kind) + in + " (" + sections + ") SELECT " +
                                       columnList(sectionNames, "s.") + " FROM " + riverSection + " AS s INNER JOIN " +
                                       kRiverMaster +
                                       " AS m ON m.レコード情報 = s.レコード情報 "
                                       "WHERE m.情報管理フラグ = ? ORDER BY m.rowid",
                                   {flag});
    // Inserted by section id and then 順序, so the points of a section go in together and in their
    // order along it.
    mdlDb::ExecuteNamedQueryAfresh(db.work, "Insert WorkZahyou",
                                   "INSERT INTO " + pointWork(kind) + in + " (" + points + ") SELECT " +
                                       columnList(pointColumns(), "p.") + " FROM " + riverPoints + " AS p INNER JOIN " +
                                       kRiverMaster +
                                       " AS m ON m.レコード情報 = p.レコード情報 "
                                       "WHERE m.情報管理フラグ = ? ORDER BY p.レコード情報, p.順序",
                                   {flag});
    mdlMsgBox::NotDurableWarning(workTrans.commit());
    // Counted through db.result, which sees the copied rows only after the commit above. An empty
    // master table means there was nothing to work on and ends the setup with false.
    if (db.result.scalar(std::string("SELECT COUNT(*) FROM ") + kMasterWork).toLong() == 0) {
        msg::box("河川マスターワークテーブルの設定に失敗しました", msg::Exclamation, "エラー");
        return false;
    }
    // The additions open transactions of their own, so they wait until the copy is committed.
    // Modes other than 1 and 3 work with the river's existing sections alone.
    if (insertMode == 1)
        return addSavedSections(db, kind);
    if (insertMode == 3)
        return addNotInsertedSections(db, kind);
    return true;
}

bool App_SetRiverKukanDB(Databases db, SectionKind kind, const std::string& river)
{
    return mdlMsgBox::Trapped("AutoDanmen App_SetRiverKukanDB", "エラー", [&] {
        mdlDb::DeleteQueryIfExists(db.result, "Delete Kukan");
        if (!App_ClearTable("河川計算区間テーブル", "Delete Kukan", db.result)) {
            failedClear("河川計算区間テーブル");
            return false;
        }
        // Writes one row with the river's highest and lowest distance for the kind: sections at
        // 0.0, 5.2 and 12.4 give 12.4 and 0.0. An aggregate without GROUP BY returns a row even
        // when nothing matches, so an unknown river gives a row of nulls.
        mdlDb::ExecuteNamedQueryAfresh(db.work, "Insert Kukan",
                                       "INSERT INTO [河川計算区間テーブル] IN " + jet::quoteFile(db.result.path()) +
                                           " (最大値, 最小値) SELECT Max(距離標), Min(距離標) FROM 河川マスターテーブル WHERE "
                                           "支流名 = ? AND 情報管理フラグ = ?",
                                       {river, sectionkind::ToFlag(kind)});
        return true;
    });
}

namespace tables {

// Built once and returned by reference, so it stays valid for the whole run. The INSERT statements
// use it for both target and source columns; a name added here must exist in all the master tables
// they touch.
const std::vector<std::string>& masterColumns()
{
    static const std::vector<std::string> names = {"本流名", "支流名", "距離標", "区間距離", "測量年度", "基本水準面コード", "河口フラグ",
                                                   "上流端接続河川名", "上流側接続地点", "下流端接続河川名", "下流側接続地点",
                                                   "情報管理フラグ", "レコード情報"};
    return names;
}

const std::vector<std::string>& pointColumns()
{
    static const std::vector<std::string> names = {"レコード情報", "座標コード", "距離", "高さ", "順序", "粗度係数"};
    return names;
}

// Lists the columns that can be copied from a saved or not-inserted section table. The two
// dead-water settings and the insertion mark are left out, and for present sections also 平均流速 and
// 流量配分; columns omitted from an INSERT take the target table's default.
std::vector<std::string> sectionColumns(jet::Database& db, const std::string& table, SectionKind kind)
{
    std::vector<std::string> cols;
    for (const auto& f : db.fields(table)) {
        const std::string& n = f.name;
        if (n == "左岸死水域設定" || n == "右岸死水域設定" || n == "内挿断面設定" ||
            (kind == SectionKind::Present && (n == "平均流速" || n == "流量配分")))
            continue;
        cols.push_back(n);
    }
    return cols;
}

// The prefix goes in front of the quoted name and has to bring its own dot, as in "s.". An empty
// `s` marks the first name, which gets no comma; an empty list gives an empty string.
std::string columnList(const std::vector<std::string>& names, const std::string& prefix)
{
    std::string s;
    for (const auto& n : names)
        s += (s.empty() ? "" : ", ") + prefix + jet::quoteName(n);
    return s;
}

} // namespace tables

} // namespace AutoDanmen
