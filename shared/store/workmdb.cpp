/*
 * Brings a work database's layout up to date and answers questions about its sections. The layout
 * functions share one guard that tests for a missing part, adds it and turns a failure into a
 * message box, so a repeat run changes nothing. Version rows are made together with 属性テーブル and
 * afterwards only overwritten, so that table must come before any version is written. The range
 * query joins on 射流内挿テーブル and so sees only sections that have a row there.
 */
#include "shared/store/workmdb.h"

#include "shared/common/messages.h"
#include "platform/files/discard.h"
#include "shared/store/dbaccess.h"

#include <array>

namespace mdlWorkMdb {

namespace {

// Runs `change` when `missing`; reports a failure in the box named by `tag`.
template <class Missing, class Change>
bool upkeep(const char* tag, Missing missing, Change change)
{
    // The test for the missing part runs inside the try too, so a failed lookup ends in the same
    // box and false as a failed change.
    try {
        if (!missing())
            return false;
        change();
        return true;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg(tag);
        return false;
    }
}

bool hasColumn(jet::Database& db, const std::string& table, const std::string& column)
{
    for (const auto& f : db.fields(table))
        if (f.name == column)
            return true;
    return false;
}

} // namespace

bool WKCreateTableKasenJohoTbl(jet::Database& db)
{
    return upkeep(
        "ErrorHandler_WKCreateTableKasenJohoTbl", [&] { return !db.tableExists("河川情報テーブル"); },
        [&] {
            db.execute("CREATE TABLE 河川情報テーブル (支流名 TEXT (19) CONSTRAINT MyTableConstraint PRIMARY KEY,"
                       "本流名 TEXT (19), 基本水準面コード INTEGER, 河口フラグ BYTE, 下流端接続河川名 TEXT (19), "
                       "下流側接続地点 SINGLE, 上流端接続河川名 TEXT (19), 上流側接続地点 SINGLE );");
        });
}

bool WKCreateTableZokuseiTbl(jet::Database& db)
{
    return upkeep(
        "ErrorHandler_WKCreateTableZokuseiTbl", [&] { return !db.tableExists("属性テーブル"); },
        [&] {
            db.execute("CREATE TABLE 属性テーブル ([Key] TEXT (255) CONSTRAINT MyTableConstraint PRIMARY KEY,"
                       "[Value] TEXT (255) );");
            // The rows must exist from the start because WKZokuseiUpdate only updates: in SQL an
            // update that matches no row is no error and writes nothing.
            for (const char* key : {"VersionMajor", "VersionMinor", "VersionRevision"})
                db.execute("insert into [属性テーブル] values( ? ,'0' )", {key});
        });
}

bool WKTblDanmenNaisoKukanFieldAdd(jet::Database& db)
{
    return upkeep(
        "ErrorHandler_WKTblDanmenNaisoKukanFieldAdd",
        [&] { return !hasColumn(db, "断面内挿区間テーブル", "死水域を考慮する"); },
        [&] {
            db.execute("ALTER TABLE [断面内挿区間テーブル] ADD COLUMN [死水域を考慮する] INTEGER");
            // A new column is null in the rows already there, so they are all set to 1 here.
            db.execute("update [断面内挿区間テーブル] set [死水域を考慮する] = '1'");
        });
}

bool WKCreateTableSyaryuNaisoTbl(jet::Database& db, SectionKind kind)
{
    return upkeep(
        "ErrorHandler_WKCreateTableSyaryuNaisoTbl", [&] { return !db.tableExists("射流内挿テーブル"); },
        [&] {
            db.execute("CREATE TABLE [射流内挿テーブル] ([レコード情報] LONG CONSTRAINT MyTableConstraint PRIMARY KEY,"
                       "[射流内挿断面フラグ] INTEGER, [射流内挿済みフラグ] INTEGER, [射流断面元レコード情報] LONG );");
            // Seeds one row per section of the table for `kind`, with the same start values that
            // WKTableSyaryuNaisoInsert gives a later section.
            db.execute("Insert Into [射流内挿テーブル] ([レコード情報], [射流内挿断面フラグ], [射流内挿済みフラグ], "
                       "[射流断面元レコード情報]) select [レコード情報], 0, 0, -1 from [" +
                       DanmenTableName(kind) + "]");
        });
}

bool WKZokuseiUpdate(jet::Database& db, const std::string& key, const std::string& value)
{
    try {
        db.execute("update 属性テーブル set [Value] = ? where [Key] = ?", {value, key});
        return false;
    } catch (...) {
        mdlMsgBox::MsgWarning("ErrorHandler_WKZokuseiUpdate");
        return true;
    }
}

void WKZokuseiVersion(jet::Database& db, int mode, const Version& version)
{
    if (mode != -1 && mode != 0)
        return;
    bool on = mode == -1;
    // Each row that cannot be written has shown its box; the others are still written.
    discard(WKZokuseiUpdate(db, "VersionMajor", std::to_string(on ? version.major : 0)), DiscardReason::AlreadyReported);
    discard(WKZokuseiUpdate(db, "VersionMinor", std::to_string(on ? version.minor : 0)), DiscardReason::AlreadyReported);
    discard(WKZokuseiUpdate(db, "VersionRevision", std::to_string(on ? version.revision : 0)), DiscardReason::AlreadyReported);
}

std::string WKZokuseiValue(jet::Database& db, const std::string& key)
{
    jet::Recordset rs = db.openRecordset("select [Value] from [属性テーブル] where [Key] = ?", jet::RecordsetType::Snapshot,
                                         {key});
    return rs["Value"].toString();
}

std::string DanmenTableName(SectionKind kind)
{
    return kind == SectionKind::Planned ? "計画河道断面テーブル" : "現況河道断面テーブル";
}

std::string ZahyoTableName(SectionKind kind)
{
    return kind == SectionKind::Planned ? "計画横断面図座標テーブル" : "現況横断面図座標テーブル";
}

bool ExistsPlantZero(jet::Database& db)
{
    return !db.scalar(" select * from [支流条件テーブル]  where [植生] = 0 ").isNull();
}

std::int16_t WKTableSyaryuNaisoInsert(jet::Database& db, std::int32_t id)
{
    try {
        // The values go by position, so they depend on the column order in
        // WKCreateTableSyaryuNaisoTbl: id, interpolated flag, done flag, source.
        db.execute(" insert into [射流内挿テーブル]  values(  ?,  0,  0,  -1  ) ", {id});
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("ErrorHandler_WKTableSyaryuNaisoInsert");
    }
    // 0 comes back after a failure too; only the box tells.
    return 0;
}

std::int16_t WKTableSyaryuNaisoDelete(jet::Database& db, std::int32_t id)
{
    try {
        db.execute(" delete from [射流内挿テーブル]  where  [レコード情報] =  ? ", {id});
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("ErrorHandler_WKTableSyaryuNaisoDelete");
    }
    return 0;
}

// Takes the nearest section below `distance` whose interpolation is done, then the first section
// beyond that one that is not interpolated, and tests whether `distance` lies between. With
// sections at 1, 2 (interpolated, done), 3 (interpolated) and 4, both 2.5 and 4.5 give the pair 2
// and 4; only 2.5 is inside.
bool IsInSyaryuNaisoRange(jet::Database& db, const std::string& river, float distance, SectionKind kind)
{
    const std::string join = " FROM [河川マスターテーブル] inner join [射流内挿テーブル] on "
                             "[河川マスターテーブル].[レコード情報] = [射流内挿テーブル].[レコード情報] "
                             " where  [情報管理フラグ] = ? and [支流名] = ? and ";
    const int flag = sectionkind::ToFlag(kind);
    jet::Value below = db.scalar("select DISTINCTROW top 1 [距離標]" + join +
                                     "[距離標] < ? and [射流内挿テーブル].[射流内挿済みフラグ] = 1 order by [距離標] DESC",
                                 {flag, river, distance});
    if (below.isNull())
        return false;
    // The search starts from `below`, not `distance`, so a distance exactly on the closing section
    // is still inside: 4.0 also gives 2 and 4.
    jet::Value above = db.scalar("select DISTINCTROW top 1 [距離標]" + join +
                                     "[距離標] > ? and [射流内挿テーブル].[射流内挿断面フラグ] = 0 order by [距離標]",
                                 {flag, river, below});
    if (above.isNull())
        return false;
    return below.toSingle() <= distance && distance <= above.toSingle();
}

// Notes the 順序 at which each code from 1 to 4 stands, then picks the ranges from the set of codes
// found. The first bad point ends the walk with all ranges still -1.
CodeRanges ZahyoCodeRanges(jet::Database& db, const std::string& table, std::int32_t id)
{
    CodeRanges r;
    jet::Recordset rs = db.openRecordset("select * from " + jet::quoteName(table) + " where レコード情報 = ? ORDER BY 順序",
                                         jet::RecordsetType::Snapshot, {id});
    if (rs.isEOF()) {
        r.message = "断面が存在しません。";
        return r;
    }
    std::array<int, 5> order{};
    std::array<bool, 5> seen{};
    int largest = 0;
    for (; !rs.isEOF(); rs.MoveNext()) {
        int code = rs["座標コード"].toInt();
        if (code == 0)
            continue;
        // The range check comes first because `code` indexes `seen`. The duplicate test precedes
        // the order test, which would otherwise report codes 1, 1 as out of order.
        if (code < 1 || code > 4)
            r.message = "未知の座標コードが使用されています。";
        else if (seen[code])
            r.message = "座標コードが重複しています。";
        else if (code <= largest)
            r.message = "座標コードが順序通りに並んでいません。";
        if (!r.message.empty())
            return r;
        seen[code] = true;
        order[code] = rs["順序"].toInt();
        largest = code;
    }
    // Each code found adds its own bit: codes 1, 2 and 4 give 1 + 2 + 8 = 11.
    const int set = seen[1] * 1 + seen[2] * 2 + seen[3] * 4 + seen[4] * 8;
    const int p1 = order[1], p2 = order[2], p3 = order[3], p4 = order[4];
    // Codes 1 and 2 together bound the left bed, 3 and 4 together the right one, as long as a
    // third code leaves a low channel. Neighbouring ranges share their boundary point: orders 1,
    // 5, 9 and 12 give 1-5, 5-9 and 9-12.
    switch (set) {
    case 15: r = {p1, p2, p2, p3, p3, p4, ""}; break;  // 1 2 3 4
    case 11: r = {p1, p2, p2, p4, -1, -1, ""}; break;  // 1 2 4
    case 7: r = {p1, p2, p2, p3, -1, -1, ""}; break;   // 1 2 3
    case 13: r = {-1, -1, p1, p3, p3, p4, ""}; break;  // 1 3 4
    case 14: r = {-1, -1, p2, p3, p3, p4, ""}; break;  // 2 3 4
    case 9: r = {-1, -1, p1, p4, -1, -1, ""}; break;   // 1 4
    case 5: r = {-1, -1, p1, p3, -1, -1, ""}; break;   // 1 3
    case 10: r = {-1, -1, p2, p4, -1, -1, ""}; break;  // 2 4
    case 6: r = {-1, -1, p2, p3, -1, -1, ""}; break;   // 2 3
    // Reached with no code, a single code, or only the pair 1 2 or 3 4, which leaves no low
    // channel.
    default: r = {-1, -1, -1, -1, -1, -1, "座標コードの順番が未対応です。"};
    }
    return r;
}

} // namespace mdlWorkMdb

namespace Module3 {

void AddPlantField(jet::Database& work)
{
    for (const auto& f : work.fields("支流条件テーブル"))
        if (f.name == "植生")
            return;
    work.addColumn("支流条件テーブル", "植生", "BYTE");
}

} // namespace Module3
