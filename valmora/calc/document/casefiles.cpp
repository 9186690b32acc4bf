/*
 * Writes a case's input files for the calculation engines, data71.dat, Data711 to Data718, Data721
 * and Data722, as lines of fixed-width fields. The rows come from the work database, except for
 * data71.dat, which is read from the document database the caller passes in. Apart from
 * data71.dat, which has a try block of its own, a file is opened with open() and filled inside
 * guarded(), where LineFields builds each line and take() hands it to the LineWriter. A failed
 * body costs the file: the user sees a box, the file is removed and the result is false. The
 * section files 712 and 713 also need their output tables rebuilt before they are written.
 */
#include "valmora/calc/document/casefiles.h"

#include "shared/common/apppaths.h"
#include "valmora/interp/rules/autodanmen.h"
#include "shared/common/basString2.h"
#include "shared/casefields/casefields.h"
#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "engines/common/fixed.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "shared/common/structureitems.h"
#include "shared/store/workmdb.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace casefiles {
namespace {

// Only the rivers of the calculation take part.
const char* const kRiverFilter = " INNER JOIN 支流条件テーブル ON 支流条件テーブル.支流河川名 = 河川マスターテーブル.支流名";

// The writer's box for a file it cannot open: "実行中にエラー (No.<n>) が発生しました。<label>".
void writerError(const std::string& label, const msg::TrappedError& err)
{
    mdlMsgBox::RunErrorBox(label, "警告", err);
}

// Runs a writer body on an open file; an error closes the file, shows the box and removes
// the file, so that no engine reads one cut short. False when the body failed.
template <class Body> bool guarded(eng::LineWriter& out, const std::string& label, Body&& body)
{
    // The close belongs to the trapped body, so an error while the last data is written out counts
    // as a failure too. The second lambda closes the file on the error path, which has to happen
    // before the remove below.
    if (!mdlMsgBox::Trapped(label, "警告", [&] {
        body();
        out.close();
    }, [&] { out.close(); })) {
        discard(files::remove(out.path()), DiscardReason::AlreadyReported);
        return false;
    }
    return true;
}

// Any failure to open is shown as a path/file access error with the full path, whatever was
// thrown. The caller gets nullopt and only has to return false; nothing is removed, since no
// writer was made.
std::optional<eng::LineWriter> open(const std::string& path, const std::string& label)
{
    try {
        return eng::LineWriter(path);
    } catch (...) {
        writerError(label, {msg::ErrPathFileAccess, msg::errorText(msg::ErrPathFileAccess) + path});
        return std::nullopt;
    }
}

// The sign of a cross-section position becomes a code of its own, and the callers write the
// magnitude next to it with fabs: -12.5 gives "1" and 12.5, while 12.5 gives "0" and 12.5. Zero
// counts as not negative and gives "0".
std::string bankCode(const jet::Value& position) { return position.toDouble() < 0 ? "1" : "0"; }

} // namespace

std::string CaseFiles::in(std::int16_t caseNo, const char* name) const
{
    return apppaths::GetCaseDir(root_, caseNo) + "/" + name;
}

// Unlike the other writers, this one runs its query before it opens the file. A failing query
// therefore leaves an existing data71.dat as it was, while a failure in a later row removes the
// file.
bool CaseFiles::Put71WithCase(std::int16_t caseNo, jet::Database& docDb, SectionKind danmenKind)
{
    clsDebug timer;
    timer.TickCount();
    std::optional<eng::LineWriter> out;
    try {
        // The table depends on the section kind, and an identifier cannot be bound as a parameter,
        // so its quoted name is spliced into the SQL. The kind's flag is a value and is bound to
        // the question mark.
        const std::string table = jet::quoteName(mdlWorkMdb::DanmenTableName(danmenKind));
        auto rs = docDb.openRecordset(
            "SELECT 河川マスターテーブル.*, " + table + ".本支流区分, 射流内挿テーブル.射流内挿断面フラグ FROM (河川マスターテーブル"
            " INNER JOIN " + table + " ON 河川マスターテーブル.レコード情報 = " + table + ".レコード情報) INNER JOIN 射流内挿テーブル ON " +
                table + ".レコード情報 = 射流内挿テーブル.レコード情報 WHERE 河川マスターテーブル.情報管理フラグ = ?"
                        " ORDER BY " + table + ".本支流区分, 河川マスターテーブル.支流名, 河川マスターテーブル.距離標",
            jet::RecordsetType::Snapshot, {sectionkind::ToFlag(danmenKind)});
        out.emplace(in(caseNo, "data71.dat"));
        LineFields f(danmenKind == SectionKind::Planned ? "計画断面" : "現況断面");
        for (; !rs.isEOF(); rs.MoveNext()) {
            // Tells the line builder which river and distance the next fields belong to, so it has
            // to come before them in every row.
            f.setRow(rs["支流名"].toString(), rs["距離標"].toDouble());
            out->line(f.R(rs["本支流区分"], 1, "本支流区分")
                          .P19(rs["支流名"], "支流名")
                          .C8(rs["距離標"], "距離標")
                          .R(rs["射流内挿断面フラグ"], 10, "射流内挿断面フラグ")
                          .take());
        }
        out->close();
    } catch (...) {
        // out is empty when the query or the opening failed, and then there is no file of this run
        // to take away.
        if (out) {
            out->close();
            discard(files::remove(out->path()), DiscardReason::AlreadyReported);
        }
        mdlMsgBox::MsgWarning("KadoComm.Put71WithCase");
        return false;
    }
    timer.TickCountPrint("KadoComm.Put71WithCase");
    return true;
}

// Writes one line per river of the calculation, in the order the rivers were stored.
bool CaseFiles::Put711WithCase(std::int16_t caseNo)
{
    auto out = open(in(caseNo, "Data711.dat"), "Put711WithCase");
    if (!out)
        return false;
    return guarded(*out, "Put711WithCase", [&] {
        auto rs = work_.openRecordset("SELECT * FROM 支流条件テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
        LineFields f("計算区間");
        for (bool first = true; !rs.isEOF(); rs.MoveNext(), first = false) {
            // These rows describe a whole river and have no distance of their own, so 0 is passed.
            f.setRow(rs["支流河川名"].toString(), 0);
            f.K(rs["支流河川名"], 19).F(rs["区間始点"], "区間始点").F(rs["区間終点"], "区間終点");
            // Only the first river's line ends with the survey year. The flag is cleared in the
            // loop's step, so the lines of the second and later rivers stop after the end of the
            // range.
            if (first)
                f.Text(numbers::Format(rs["測量年度"].toDouble(), "0000"));
            out->line(f.take());
        }
    });
}

bool CaseFiles::Put712WithCase(std::int16_t caseNo, Progress* progress, SectionKind appKind)
{
    // The && matters: when the rebuild fails, WriteSections is not called and a data712.dat
    // already there is not opened. appKind only steers the copy of the master rows; the sections
    // copied and written are the planned ones.
    return RebuildSections({SectionKind::Planned}, appKind) && WriteSections(caseNo, progress, SectionKind::Planned);
}

bool CaseFiles::Put713WithCase(std::int16_t caseNo, Progress* progress, SectionKind appKind)
{
    return RebuildSections({SectionKind::Present}, appKind) && WriteSections(caseNo, progress, SectionKind::Present);
}

// Empties the output tables of the given kinds and fills them again from the current data, in two
// transactions. The kinds are handled in turn and the first failure stops the rest. A commit that
// is not durable only raises a warning and does not change the result.
bool CaseFiles::RebuildSections(std::initializer_list<SectionKind> kinds, SectionKind appKind)
{
    AutoDanmen::App_DeleteQueryDefs(work_);
    // The old rows go in a commit of their own: the pages they leave are then free when the
    // copies take them, so that the copies' commit need not keep the old pages to undo
    // (tens of megabytes for a long reach). Only a save reads the output tables, and it
    // rebuilds them first.
    bool rebuilt = true;
    {
        jet::Transaction clear(work_);
        for (const SectionKind kind : kinds)
            rebuilt = rebuilt && AutoDanmen::App_ClearDBTable(work_, kind);
        mdlMsgBox::NotDurableWarning(clear.commit());
    }
    // After a failed clear nothing is copied, so new rows are not mixed with old ones that stayed.
    if (rebuilt) {
        // One commit for the copies: the output tables hold every point of the reach, or
        // none when a copy failed.
        jet::Transaction copies(work_);
        // The master rows are copied before the sections of each kind, in the same transaction, so
        // the two are kept or dropped together.
        rebuilt = AutoDanmen::App_SetOutputMasterDB(work_, appKind);
        for (const SectionKind kind : kinds)
            rebuilt = rebuilt && AutoDanmen::App_SetOutputDanmenDB(work_, kind);
        // Without this commit the transaction ends with the block and the copies made so far are
        // dropped.
        if (rebuilt)
            mdlMsgBox::NotDurableWarning(copies.commit());
    }
    // The rebuild has reported its own failure.
    return rebuilt;
}

bool CaseFiles::WriteSections(std::int16_t caseNo, Progress* progress, SectionKind kind)
{
    clsDebug timer;
    timer.TickCount();
    const std::string label = kind == SectionKind::Planned ? "Put712" : "Put713";
    auto out = open(in(caseNo, kind == SectionKind::Planned ? "data712.dat" : "data713.dat"), label);
    if (!out)
        return false;
    const bool whole = guarded(*out, label, [&] {
        // The lines are made elsewhere and arrive through this callback. An error thrown while a
        // line is being written passes back through WriteSectionLines into guarded, which removes
        // the file.
        WriteSectionLines(work_, kind, [&](const std::string& line) { out->line(line); }, progress);
    });
    timer.TickCountPrint(kind == SectionKind::Planned ? "Put712WithCase" : "Put713WithCase");
    return whole;
}

namespace {

// The records of one kind of the calculation's rivers, by distance (rivers interleaved).
jet::Recordset kindRows(jet::Database& work, const std::string& table, int flag, const std::string& condition = {})
{
    // The table name is quoted because some callers pass names with a slash in them. condition is
    // pasted in as it stands right after the WHERE test, so it must begin with " AND" and should
    // hold fixed text only; values belong in the bound parameters. DISTINCT keeps a record single
    // even if its river is listed twice in 支流条件テーブル.
    const std::string t = jet::quoteName(table);
    return work.openRecordset("SELECT DISTINCT 河川マスターテーブル.支流名, 河川マスターテーブル.距離標, " + t +
                                  ".* FROM (河川マスターテーブル" + kRiverFilter + ") INNER JOIN " + t +
                                  " ON 河川マスターテーブル.レコード情報 = " + t +
                                  ".レコード情報 WHERE 河川マスターテーブル.情報管理フラグ = ?" + condition +
                                  " ORDER BY 河川マスターテーブル.距離標, " + t + ".レコード情報",
                              jet::RecordsetType::Snapshot, {flag});
}

// Side, river and distance: the head of the lines of 714 to 718.
LineFields& rowHead(LineFields& f, const jet::Recordset& rs)
{
    // Returns the same builder it was given, so the caller goes on adding fields to the line begun
    // here and must end it with take() before the next row.
    f.setRow(rs["支流名"].toString(), rs["距離標"].toDouble());
    return f.D(rs["本支流区分"], "本支流区分").K(rs["支流名"], 19).F(rs["距離標"], "距離標");
}

} // namespace

bool CaseFiles::Put714(std::int16_t caseNo)
{
    auto out = open(in(caseNo, "Data714.dat"), "Put714");
    if (!out)
        return false;
    return guarded(*out, "Put714", [&] {
        auto rs = kindRows(work_, "河床材料テーブル", 4);
        LineFields f("河床材料");
        for (; !rs.isEOF(); rs.MoveNext()) {
            const jet::Value position = rs["採取位置"];
            rowHead(f, rs).Blank(9).Text(bankCode(position)).Field(quantities::SamplePosition.field, std::fabs(position.toDouble()),
                                                                   "採取位置");
            // The order of the names is the order of the columns in the file: ten grain sizes, the
            // mean and the representative size, with the density after them. Moving or inserting a
            // name shifts every field behind it.
            for (const char* d : {"粒径加積(d10)", "粒径加積(d20)", "粒径加積(d30)", "粒径加積(d40)", "粒径加積(d50)",
                                  "粒径加積(d60)", "粒径加積(d70)", "粒径加積(d80)", "粒径加積(d90)", "粒径加積(d100)",
                                  "平均粒径", "代表粒径"})
                f.Field(quantities::GrainSize.field, rs[d], d);
            out->line(f.Field(quantities::Density.field, rs["密度"], "密度").take());
        }
    });
}

bool CaseFiles::Put715(std::int16_t caseNo)
{
    auto out = open(in(caseNo, "Data715.dat"), "Put715");
    if (!out)
        return false;
    return guarded(*out, "Put715", [&] {
        // Only rivers whose vegetation is taken into account (植生 0), chosen in the query.
        auto rs = kindRows(work_, "植生テーブル", 5, " AND 支流条件テーブル.植生 = 0");
        LineFields f("植生");
        for (; !rs.isEOF(); rs.MoveNext()) {
            const jet::Value position = rs["横断位置"];
            rowHead(f, rs).Blank(9).Text(bankCode(position)).Field(quantities::PatchPosition.field,
                                                                   std::fabs(position.toDouble()), "横断位置");
            out->line(f.Field(quantities::Size.field, rs["植生幅"], "植生幅")
                          .Field(quantities::Size.field, rs["植生長さ"], "植生長さ")
                          .Field(quantities::TreeHeight.field, rs["植生高さ"], "植生高さ")
                          .Field(quantities::Offset.field, rs["枝下高さ"], "枝下高さ")
                          .D(rs["繁茂タイプ"], "繁茂タイプ")
                          .D(rs["樹タイプ"], "樹タイプ")
                          .take());
        }
    });
}

bool CaseFiles::Put716(std::int16_t caseNo)
{
    auto out = open(in(caseNo, "Data716.dat"), "Put716");
    if (!out)
        return false;
    // Parameters by 構造物フラグ, each in the field of the quantity its box stores: the widths
    // and coefficients in theirs, a crest level in the file's own three decimals, then the
    // count where the kind has one. A bed sill has none the engines read.
    using namespace quantities;
    static const quantities::EngineField kCrest = layout::Fixed3.in("Data716.dat 堰天端高");
    std::string skipped;
    const bool whole = guarded(*out, "Put716", [&] {
        // The three flags are tested per river, not per structure: a river comes in when at least
        // one of them is 0, and then its structures of the kinds 1 to 5 are all written.
        auto rs = kindRows(work_, "河川構造物テーブル", 6,
                           " AND (支流条件テーブル.堰 = 0 OR 支流条件テーブル.橋脚 = 0 OR 支流条件テーブル.潜水橋 = 0)");
        for (; !rs.isEOF(); rs.MoveNext()) {
            const long kind = rs["構造物フラグ"].toLong();
            // This test also guards the calls below, which look up the form's name and its items
            // by kind.
            if (kind < 1 || kind > 5) {
                // An imported, unclassified structure has no parameters the engines could read.
                skipped += "\r\n" + rs["支流名"].toString() + " " + numbers::Format(rs["距離標"].toDouble(), "0.000") + " " +
                           rs["構造物名"].toString() + " (構造物フラグ " + std::to_string(kind) + ")";
                continue;
            }
            // A value the file cannot carry is named as the kind's form shows it: its screen,
            // the river and distance, the item's label.
            LineFields f(std::string(structureitems::KindName(int(kind))) + "情報");
            f.setRow(rs["支流名"].toString(), rs["距離標"].toDouble());
            // rowHead does not fit here, because the structure's name stands between the river and
            // the distance.
            f.D(rs["本支流区分"], "本支流区分").K(rs["支流名"], 19).K(rs["構造物名"], 20).F(rs["距離標"], "距離標").N(rs["構造物フラグ"], "構造物フラグ");
            for (const structureitems::Item& item : structureitems::ItemsOf(int(kind))) {
                // Quantities are compared by address: an item gets the crest field only when it
                // points to quantities::Level itself, not to a copy with the same contents.
                f.Field(item.quantity == &Level ? kCrest : item.quantity->field, rs[structureitems::ColumnOf(item.item)],
                        item.name);
            }
            out->line(f.take());
        }
    });
    // Skipped structures are gathered into one message after the file is closed, instead of a box
    // for each. They do not make the result false.
    if (!skipped.empty())
        mdlMsgBox::MsgWarning("構造物の種類が決まっていない構造物は Data716.dat に書き出しませんでした。" + skipped,
                              0, msg::TrappedError{});
    return whole;
}

bool CaseFiles::Put717(std::int16_t caseNo)
{
    auto out = open(in(caseNo, "Data717.dat"), "Put717");
    if (!out)
        return false;
    return guarded(*out, "Put717", [&] {
        auto rs = kindRows(work_, "その他/痕跡水位テーブル", 7);
        LineFields f("痕跡水位");
        for (; !rs.isEOF(); rs.MoveNext())
            out->line(rowHead(f, rs).F(rs["左岸痕跡水位"], "左岸痕跡水位").F(rs["右岸痕跡水位"], "右岸痕跡水位").T12(rs["発生日時"]).take());
    });
}

bool CaseFiles::Put718(std::int16_t caseNo)
{
    auto out = open(in(caseNo, "Data718.dat"), "Put718");
    if (!out)
        return false;
    return guarded(*out, "Put718", [&] {
        // Ordered by record within a distance, so that two records at one distance keep
        // their series apart.
        auto rs = work_.openRecordset(
            "SELECT DISTINCT 河川マスターテーブル.支流名, 河川マスターテーブル.距離標, [その他/観測水位・ハイドロテーブル].*,"
            " 水位時系列テーブル.レコード情報 AS 系列レコード情報, 水位時系列テーブル.順序, 水位時系列テーブル.水位"
            " FROM ((河川マスターテーブル" + std::string(kRiverFilter) +
                ") INNER JOIN [その他/観測水位・ハイドロテーブル] ON 河川マスターテーブル.レコード情報 = "
                "[その他/観測水位・ハイドロテーブル].レコード情報) LEFT JOIN 水位時系列テーブル ON "
                "[その他/観測水位・ハイドロテーブル].レコード情報 = 水位時系列テーブル.レコード情報"
                " WHERE 河川マスターテーブル.情報管理フラグ = 8"
                " ORDER BY 河川マスターテーブル.距離標, [その他/観測水位・ハイドロテーブル].レコード情報, 水位時系列テーブル.順序",
            jet::RecordsetType::Snapshot);
        LineFields f("観測水位・ハイドロ");
        // The loop has no step of its own: each pass writes one observation's head line and must
        // move past all its rows. It cannot stall, because without a series the null branch moves
        // on, and with one the row just read matches its own river, distance and record, so the
        // inner loop advances at least once.
        while (!rs.isEOF()) {
            const std::string river = rs["支流名"].toString();
            const double distance = required(rs["距離標"], "距離標").toDouble();
            const std::int64_t id = required(rs["レコード情報"], "レコード情報").toLong();
            rowHead(f, rs).D(rs["水位・ハイドロ"], "水位・ハイドロ").T12(rs["発生日時"]).F(rs["ピーク水位"], "ピーク水位").Field(quantities::Interval.field, rs["インターバル"], "インターバル");
            const std::string count = numbers::Format(rs["データ数"].toDouble(), "#########");
            // A count of 0 leaves nine blanks: the line ends at column 72.
            out->line(f.Text(count.empty() ? std::string(9, ' ') : basString2::AlignRight(count, 10))
                          .take());
            // Without this branch the single row of an observation that has no series would be
            // taken for a point.
            if (rs["系列レコード情報"].isNull()) {
                rs.MoveNext();
                continue;
            }
            int n = 0;
            for (; !rs.isEOF() && rs["支流名"].toString() == river && rs["距離標"].toDouble() == distance &&
                   rs["系列レコード情報"].toLong() == id;
                 rs.MoveNext()) {
                f.F(rs["水位"], "水位");
                // Ten levels go on a line: 23 points give lines of 10, 10 and 3. With 20 points
                // the second line is already out when the loop ends, and the check after it keeps
                // an empty third line from being written.
                if (++n % 10 == 0)
                    out->line(f.take());
            }
            if (!f.line().empty())
                out->line(f.take());
        }
    });
}

// Writes a block per river: the condition line, two connection lines (downstream, then upstream)
// and one line per discharge range, so a river with 3 ranges takes 6 lines. ratio scales only the
// discharges; ranges, water levels and river conditions stay as stored.
bool WriteData721(jet::Database& work, const std::string& path, float ratio, const std::string& label)
{
    auto out = open(path, label);
    if (!out)
        return false;
    // Returning early from the body looks like success to guarded, so this flag carries the
    // refusal to the result.
    bool stopped = false;
    const bool whole = guarded(*out, label, [&] {
        auto rivers = work.openRecordset("SELECT * FROM 支流条件テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
        LineFields f("河川条件");
        for (; !rivers.isEOF(); rivers.MoveNext()) {
            const jet::Value river = rivers["支流河川名"];
            auto dist = work.openRecordset("SELECT * FROM 支流条件流量配分テーブル WHERE 支流名 = ? ORDER BY rowid",
                                           jet::RecordsetType::Snapshot, {river});
            auto info = work.openRecordset("SELECT * FROM 河川情報テーブル WHERE 支流名 = ?", jet::RecordsetType::Snapshot, {river});
            auto groups = work.openRecordset("SELECT 本流名, 支流名 FROM 河川マスターテーブル WHERE 支流名 = ? GROUP BY 本流名, 支流名",
                                             jet::RecordsetType::Snapshot, {river});
            // A river read as its own main river keeps no connections of its old system.
            const bool ownMain = !groups.isEOF() && groups["本流名"].toString() == groups["支流名"].toString();
            // With no information row, or when the master lists the river as its own main river
            // but the information row still names another, both connections are written as a blank
            // name and 0. For a river A, master A/A with information B/A drops them, while A/A in
            // both keeps them. An empty info is tested first, so its fields are not read.
            const bool noConnections = info.isEOF() || (ownMain && info["本流名"].toString() != info["支流名"].toString());
            // Lines of earlier rivers may already be in the file, so the whole file goes. guarded
            // closes the writer once more after this return, so close() has to bear a second call.
            if (dist.RecordCount() == 0) {
                out->close();
                discard(files::remove(path), DiscardReason::FinishedLater);
                mdlMsgBox::MsgWarning(river.toString() + " の流量配分データがありません & \r\n支流条件データファイルの作成を中止します",
                                      0, msg::TrappedError{});
                stopped = true;
                return;
            }
            f.setRow(river.toString(), 0);
            out->line(f.K(river, 19)
                          .Field(quantities::JunctionAngle.field, rivers["合流角度1"], "合流角度1")
                          .Field(quantities::JunctionAngle.field, rivers["合流角度2"], "合流角度2")
                          .D(rivers["堰"], "堰")
                          .D(rivers["橋脚"], "橋脚")
                          .D(rivers["潜水橋"], "潜水橋")
                          .D(rivers["湾曲"], "湾曲")
                          .N(jet::Value(long(dist.RecordCount())), "流量配分数")
                          .Field(quantities::Offset.field, rivers["水路幅合流前本川"], "水路幅合流前本川")
                          .Field(quantities::Offset.field, rivers["水路幅合流前支川"], "水路幅合流前支川")
                          .Field(quantities::Offset.field, rivers["水路幅合流後本川"], "水路幅合流後本川")
                          .take());
            for (auto [name, point] : {std::pair{"下流端接続河川名", "下流側接続地点"}, std::pair{"上流端接続河川名", "上流側接続地点"}}) {
                if (noConnections)
                    f.P19(jet::Value(" "), name).F(jet::Value(0), point);
                else
                    f.P19(info[name].isNull() ? jet::Value(" ") : info[name], name).F(required(info[point], point), point);
                out->line(f.take());
            }
            for (; !dist.isEOF(); dist.MoveNext()) {
                // The product in single precision, as the stored discharge is.
                const jet::Value discharge(dist["流量"].toSingle() * ratio);
                out->line(f.F(dist["区間始点"], "区間始点").F(dist["区間終点"], "区間終点").Field(quantities::Discharge.field, discharge, "流量").F(dist["水位"], "水位").take());
            }
        }
    });
    return whole && !stopped;
}

// Tries every stored discharge with every ratio without writing anything. The result is empty when
// all products fit the engine's field, otherwise the message for the first that does not: samples
// in the order of ratios, and within a sample the rows in the order WriteData721 writes them. A
// river without discharge rows drops out of the join here; WriteData721 reports that one.
std::string CapacitySampleRefusal(jet::Database& work, const std::vector<float>& ratios)
{
    auto rows = work.openRecordset("SELECT d.支流名, d.区間始点, d.区間終点, d.流量 FROM 支流条件テーブル AS r, "
                                   "支流条件流量配分テーブル AS d WHERE d.支流名 = r.支流河川名 ORDER BY r.rowid, d.rowid",
                                   jet::RecordsetType::Snapshot);
    const auto text = [](double v) {
        const std::string t = quantities::Discharge.field.text(v);
        // The field's text is padded with leading blanks for the file, and the message wants it
        // without them. Were it all blanks, find_first_not_of would give npos; the min turns that
        // into the length, so substr yields an empty string instead of throwing.
        return t.substr(std::min(t.find_first_not_of(' '), t.size()));
    };
    struct Row {
        std::string river, range;
        float discharge;
    };
    std::vector<Row> stored;
    // A stored discharge the engine cannot take is the case's own fault, named when its files are written.
    for (; !rows.isEOF(); rows.MoveNext())
        if (!rows["流量"].isNull() && quantities::Accepts(quantities::Discharge, rows["流量"].toSingle()))
            stored.push_back({rows["支流名"].toString(),
                              numbers::Format(rows["区間始点"].toDouble(), "0.000") + "(km) - " +
                                  numbers::Format(rows["区間終点"].toDouble(), "0.000") + "(km)",
                              rows["流量"].toSingle()});
    // Samples are numbered from 1 in the message: a refusal at ratios[1] is reported as sample 2.
    for (std::size_t k = 0; k < ratios.size(); ++k)
        for (const Row& row : stored) {
            // The product in single precision, as WriteData721 writes it.
            const float discharge = row.discharge * ratios[k];
            if (quantities::Accepts(quantities::Discharge, discharge))
                continue;
            // A refused product that is not below the low end is reported as above the range.
            const bool low = discharge < quantities::Discharge.range().low;
            return "流下能力計算のサンプル " + std::to_string(k + 1) + " (流量 × " + numbers::SingleText(ratios[k]) +
                   ") で河川 " + row.river + " " + row.range + " の流量 " + text(row.discharge) + " m3/s が " +
                   text(discharge) + " m3/s になります。\r\n" +
                   (low ? quantities::Discharge.lowEnd : "流量の有効範囲を超えます") + "。\r\n流下能力計算を中止します";
        }
    return {};
}

// The case's own file uses the ratio 1, which leaves the stored discharges unchanged.
bool CaseFiles::Put721(std::int16_t caseNo) { return WriteData721(work_, in(caseNo, "Data721.dat"), 1.0f, "Put721"); }


bool CaseFiles::Put722(std::int16_t caseNo)
{
    auto out = open(in(caseNo, "Data722.dat"), "Put722");
    if (!out)
        return false;
    return guarded(*out, "Put722", [&] {
        auto rs = work_.openRecordset("SELECT * FROM 係数テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
        // An empty coefficient table is made an error, so guarded shows the box and removes the
        // file instead of leaving one without lines. Only the first row is used.
        if (rs.isEOF())
            throw msg::NumberedError(0, "");
        LineFields f("係数設定");
        // The tree tops' roughness, the mixing and tree-boundary coefficients, the reduction rates.
        for (int i = 1; i <= 10; ++i) {
            const std::string column = "項目" + std::to_string(i);
            // 項目1 takes the roughness field, 項目2 to 項目8 the mixing field, 項目9 and 項目10 the
            // reduction rate's.
            const quantities::Quantity& q = i == 1 ? quantities::TreeTopRoughness
                                            : i <= 8 ? quantities::MixingCoefficient
                                                     : quantities::ReductionRate;
            f.Field(q.field, rs[column], column.c_str());
        }
        out->line(f.take());
    });
}

// &= rather than && keeps going after a failure: each writer runs and reports its own trouble, and
// the files that can be written are. The result is true only if all of them succeeded. 712 and 713
// each rebuild the output tables for their own kind just before writing.
bool CaseFiles::PutAll(std::int16_t caseNo, jet::Database& docDb, SectionKind danmenKind, Progress* progress)
{
    bool whole = Put711WithCase(caseNo);
    whole &= Put712WithCase(caseNo, progress, danmenKind);
    whole &= Put713WithCase(caseNo, progress, danmenKind);
    whole &= Put714(caseNo);
    whole &= Put715(caseNo);
    whole &= Put716(caseNo);
    whole &= Put717(caseNo);
    whole &= Put718(caseNo);
    whole &= Put721(caseNo);
    whole &= Put722(caseNo);
    whole &= Put71WithCase(caseNo, docDb, danmenKind);
    return whole;
}

// Fills the slots 1 to 8 so that the index equals the file's last digit, paths[3] being
// Data713.dat. Slot 0 is left as the caller had it, and the returned 8 is the last index to use,
// not the array's size.
int GetData71xPaths(std::array<std::string, 9>& paths, const std::string& root, std::int16_t caseNo)
{
    for (int i = 1; i <= 8; ++i)
        paths[std::size_t(i)] = apppaths::GetCaseDir(root, caseNo) + "/Data71" + std::to_string(i) + ".dat";
    return 8;
}

} // namespace casefiles
