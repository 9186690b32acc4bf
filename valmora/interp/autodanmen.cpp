/*
 * Rebuilds the output tables of the work database in two stages. App_ClearDBTable empties them;
 * App_SetOutputMasterDB and App_SetOutputDanmenDB then copy the river's rows and append the saved
 * inserted ones. The two fills do not empty anything themselves, so without the clearing the rows
 * of an earlier run would stay. The public functions that can fail on a table catch every
 * exception, show a box and return false or -1, so callers must test the result.
 */
#include "autodanmen.h"

#include "dbaccess.h"
#include "msg.h"
#include "trapped.h"
#include "workmdb.h"

#include <algorithm>
#include <vector>

namespace AutoDanmen {
namespace {

const char* const kMasterOut = "河川マスター出力テーブル";
const char* const kMasterSave = "河川マスター保存テーブル";

// Called from catch handlers only, where msg::trappedError() has an error to report.
void errorBox(const std::string& name)
{
    auto err = msg::trappedError();
    msg::box("実行中にエラー (No." + std::to_string(err.number) + ") が発生しました。AutoDanmen " + name, msg::Exclamation,
             "エラー");
}

void failedClear(const std::string& table)
{
    msg::box(table + "のクリアに失敗しました", msg::Exclamation, "エラー");
}

// In these four functions 1 selects the planned table and every other value the present one; a
// caller has to rule out other kinds itself, as App_ClearDBTable does.
std::string sectionOut(int kind) { return kind == 1 ? "計画河道断面出力テーブル" : "現況河道断面出力テーブル"; }
std::string pointOut(int kind) { return kind == 1 ? "計画横断面図座標出力テーブル" : "現況横断面図座標出力テーブル"; }
std::string sectionSave(int kind) { return kind == 1 ? "計画断面保存テーブル" : "現況断面保存テーブル"; }
std::string pointSave(int kind) { return kind == 1 ? "計画座標保存テーブル" : "現況座標保存テーブル"; }

// Quotes the names and joins them with commas. The same string serves as the INSERT and the SELECT
// list, which keeps both in the same column order.
std::string columnList(const std::vector<std::string>& names)
{
    std::string s;
    for (const auto& n : names)
        s += (s.empty() ? "" : ", ") + jet::quoteName(n);
    return s;
}

// Runs one statement under a query name, removing a leftover of that name first.
void runFresh(jet::Database& db, const std::string& name, const std::string& sql, const std::vector<jet::Value>& params = {})
{
    mdlDb::DeleteQueryIfExists(db, name);
    mdlDb::ExecuteNamedQuery(db, name, sql, params);
}

} // namespace

bool App_ExistQueryDef(jet::Database& db, const std::string& name)
{
    auto names = db.queryDefNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool App_ClearTable(const std::string& table, const std::string& queryName, jet::Database& db)
{
    try {
        mdlDb::ExecuteNamedQuery(db, queryName, "DELETE * FROM " + table + " ");
        return true;
    } catch (...) {
        errorBox("App_ClearTable");
        return false;
    }
}

std::int32_t App_GetMaxRecCount(const std::string& table, jet::Database& db)
{
    try {
        jet::Value max = db.scalar("SELECT MAX(レコード情報) FROM " + jet::quoteName(table) + " ");
        // MAX over no rows is Null. The -1 then lets a test for greater numbers accept every
        // record number from 0 up.
        return max.isNull() ? -1 : std::int32_t(max.toLong());
    } catch (...) {
        errorBox("App_GetMaxRecCount");
        return -1;
    }
}

void App_DeleteQueryDefs(jet::Database& work)
{
    // The names must match those the functions below pass to runFresh and App_ClearTable; a query
    // run under a new name needs an entry here to be removed as well. Each is looked up first, so
    // absent ones are skipped.
    for (const char* name : {"Insert Master1", "Insert Master2", "Delete Master", "Insert Danmen1", "Insert Danmen2",
                             "Delete Danmen", "Insert Zahyou1", "Insert Zahyou2", "Delete Zahyou"})
        if (App_ExistQueryDef(work, name))
            work.deleteQueryDef(name);
}

bool App_ClearDBTable(jet::Database& work, int kind)
{
    try {
        // A failure here shows two boxes: the error number from App_ClearTable, then the name of
        // the table. The tables after it are left as they are.
        if (!App_ClearTable(kMasterOut, "Delete Master", work)) {
            failedClear(kMasterOut);
            return false;
        }
        if (kind == 1 || kind == 2) {
            if (!App_ClearTable(sectionOut(kind), "Delete Danmen", work)) {
                failedClear(sectionOut(kind));
                return false;
            }
            if (!App_ClearTable(pointOut(kind), "Delete Zahyou", work)) {
                failedClear(pointOut(kind));
                return false;
            }
        }
        return true;
    } catch (...) {
        errorBox("App_ClearDBTable");
        return false;
    }
}

bool App_SetOutputMasterDB(jet::Database& work, int appKind)
{
    try {
        runFresh(work, "Insert Master1", std::string("INSERT INTO ") + kMasterOut + " SELECT * FROM 河川マスターテーブル");
        // Without saved sections the plain copy of the river master is already the full result.
        if (work.scalar(std::string("SELECT COUNT(*) FROM ") + kMasterSave).toLong() == 0)
            return true;
        // The highest record number in the section table divides the saved rows. If it is 40, a
        // saved row 40 only passes its 区間距離 to the master row of that number, while a saved row 41
        // is inserted as a new one. An empty section table gives -1.
        const std::int32_t max = App_GetMaxRecCount(mdlWorkMdb::DanmenTableName(appKind), work);
        // A saved copy of an existing section carries its changed spacing; the first one counts.
        work.execute(std::string("UPDATE ") + kMasterOut + " SET 区間距離 = (SELECT s.区間距離 FROM " + kMasterSave +
                     " AS s WHERE s.レコード情報 = " + kMasterOut + ".レコード情報 ORDER BY s.rowid LIMIT 1) WHERE EXISTS "
                     "(SELECT 1 FROM " + kMasterSave + " AS s WHERE s.レコード情報 = " + kMasterOut + ".レコード情報)");
        const std::string cols = columnList({"本流名", "支流名", "距離標", "区間距離", "測量年度", "基本水準面コード", "河口フラグ",
                                             "上流端接続河川名", "上流側接続地点", "下流端接続河川名", "下流側接続地点",
                                             "情報管理フラグ", "レコード情報"});
        work.execute(std::string("INSERT INTO ") + kMasterOut + " (" + cols + ") SELECT " + cols + " FROM " + kMasterSave +
                         " WHERE レコード情報 > ? ORDER BY rowid",
                     {max});
        return true;
    } catch (...) {
        errorBox("App_SetOutputMasterDB");
        return false;
    }
}

bool App_SetOutputDanmenDB(jet::Database& work, int kind)
{
    try {
        const std::string out = sectionOut(kind);
        runFresh(work, "Insert Danmen1", "INSERT INTO " + out + " SELECT * FROM " + mdlWorkMdb::DanmenTableName(kind));
        // With no river sections of this kind the points and the saved inserted sections are left
        // out too, and the call still succeeds.
        if (work.scalar("SELECT COUNT(*) FROM " + jet::quoteName(out)).toLong() == 0)
            return true;
        // 内挿断面設定 tells the rows apart: 0 for the river's own sections, 1 for the saved ones
        // appended below. This must run before that append, since it sets every row in the table.
        work.execute("UPDATE " + jet::quoteName(out) + " SET 内挿断面設定 = 0");
        runFresh(work, "Insert Zahyou1",
                 "INSERT INTO " + pointOut(kind) + " SELECT * FROM " + mdlWorkMdb::ZahyoTableName(kind));

        // Saved inserted sections: every column of the kind but the dead-water settings,
        // which stay empty, and (present) the planned-only flow columns.
        std::vector<std::string> cols;
        // The list comes from the save table's own fields, so a column added there must also exist
        // in the output table or the INSERT fails.
        for (const auto& f : work.fields(sectionSave(kind))) {
            const std::string& n = f.name;
            if (n == "左岸死水域設定" || n == "右岸死水域設定" || (kind == 2 && (n == "平均流速" || n == "流量配分")))
                continue;
            cols.push_back(n);
        }
        const std::string list = columnList(cols);
        work.execute("INSERT INTO " + jet::quoteName(out) + " (" + list + ", 内挿断面設定) SELECT " + list + ", 1 FROM " +
                     jet::quoteName(sectionSave(kind)) + " ORDER BY rowid");
        const std::string points = columnList({"レコード情報", "座標コード", "距離", "高さ", "順序", "粗度係数"});
        work.execute("INSERT INTO " + jet::quoteName(pointOut(kind)) + " (" + points + ") SELECT " + points + " FROM " +
                     jet::quoteName(pointSave(kind)) + " ORDER BY rowid");
        return true;
    } catch (...) {
        errorBox("App_SetOutputDanmenDB ");
        return false;
    }
}

} // namespace AutoDanmen
