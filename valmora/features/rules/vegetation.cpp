/*
 * Turns the texts of an edit form into rows of two joined tables and back. A read fills the boxes,
 * a snapshot of them in shown_, and the mirror in the result database; later commands work from
 * that state. Close compares boxes with the snapshot to write the differences, New inserts from
 * the boxes alone, and stepping follows the mirror's insertion order. The record id, -1 when no
 * record is shown, decides whether Close has something to save. Checks run before writes, and
 * writes go through RunAction, so a refusal or a failure leaves the form open.
 */
#include "valmora/features/rules/vegetation.h"

#include "shared/store/distance.h"
#include "valmora/features/rules/featurecommon.h"
#include "shared/store/dbaccess.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/quantities.h"
#include "platform/files/discard.h"
#include "platform/msg/msg.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using features::BoxValue;
using features::BoxText;

namespace {

// Selects the vegetation rows of the master table. The SQL texts here spell out the same 5, so the
// two must change together.
constexpr int kFlag = 5;
constexpr std::int32_t kVegetationViewBit = 0x8;

// Ends in AND, so a caller must append a condition. The river is the first parameter; the
// parameters of the appended text follow it.
const char* const kJoin = "SELECT TOP 1 m.距離標, v.* FROM 河川マスターテーブル AS m INNER JOIN 植生テーブル AS v "
                          "ON m.レコード情報 = v.レコード情報 WHERE m.支流名 = ? AND m.情報管理フラグ = 5 AND ";
// Length stands before width here, while dimensions holds width first. Code that binds values to
// this list has to swap the two.
const char* const kColumns = "レコード情報, 本支流区分, 横断位置, 植生長さ, 植生幅, 植生高さ, 枝下高さ, 繁茂タイプ, 樹タイプ";

// A text outside the list gives 0, and code 0 gives an empty text back. Close compares texts, so a
// stored code without a name is left alone until the user picks another entry.
int densityCode(const std::string& text) { return text == "疎" ? 1 : text == "密" ? 2 : 0; }
int treeCode(const std::string& text) { return text == "低木" ? 1 : text == "中木" ? 2 : text == "高木" ? 3 : 0; }
std::string densityText(long code) { return code == 1 ? "疎" : code == 2 ? "密" : ""; }
std::string treeText(long code) { return code == 1 ? "低木" : code == 2 ? "中木" : code == 3 ? "高木" : ""; }

void refuse(const std::string& text) { msg::box(text, msg::Exclamation, std::string("エラー")); }

} // namespace

void Form19Rules::Fm19_Read(const std::string& riverName, const std::string& distanceText)
{
    const double d = BoxValue(distanceText);
    const auto at = store::WindowAt(d);
    const auto below = features::WithinOneKmBelow(d);
    const std::string belowSql = "m.距離標 > ? AND m.距離標 < ? AND ";
    struct Query {
        std::string where;
        std::vector<jet::Value> bounds;
    } queries[] = {
        {store::AtDistanceSql("m.距離標") + " ORDER BY m.距離標 DESC, v.横断位置", {at.low, at.high}},
        {belowSql + "v.横断位置 > 0 ORDER BY m.距離標 DESC, v.横断位置", {below.low, below.high}},
        {belowSql + "v.横断位置 < 0 ORDER BY m.距離標 DESC, v.横断位置 DESC", {below.low, below.high}},
    };
    bool found = false;
    mdlMsgBox::Trapped("Fm19_Read", msg::programTitle(), [&] {
        for (const auto& q : queries) {
            std::vector<jet::Value> params{riverName};
            params.insert(params.end(), q.bounds.begin(), q.bounds.end());
            auto rs = work().openRecordset(kJoin + q.where, jet::RecordsetType::Snapshot, params);
            if (rs.isEOF())
                continue;
            found = true;
            // Must precede fillMirror, which takes the river from this member.
            river = riverName;
            // The mirror is built around the distance of the record found, not the one typed: 4.0
            // for a search at 4.7.
            fillMirror(rs.field("距離標").toDouble());
            fill(rs);
            break;
        }
    });
    if (!found) {
        mdlMsgBox::Trapped("Fm19_Read", msg::programTitle(), [&] {
            // An empty search also empties the mirror, so that Front and Next have nothing to step
            // through.
            result().execute("DELETE FROM 植生テーブル");
        });
        // Close takes -1 as "no record" and leaves without saving. The texts set below are the
        // starting values for New.
        mlngSyokuRecInfo = -1;
        deleteEnabled = false;
        river = riverName;
        gintSyokuHonsiKubun = 0;
        distance.clear();
        position.clear();
        for (auto& t : dimensions)
            t.clear();
        bank = "右岸";
        density = "密";
        treeType = "中木";
    } else {
        deleteEnabled = true;
    }
    // Filling the boxes is no edit, so the flag is lowered last, whichever way the search ended.
    changed = false;
}

// Loads the boxes from a row selected through kJoin, which supplies 距離標 from the master table
// beside the vegetation columns.
void Form19Rules::fill(const jet::Recordset& rs)
{
    mlngSyokuRecInfo = std::int32_t(rs.field("レコード情報").toLong());
    gintSyokuHonsiKubun = std::int16_t(rs.field("本支流区分").toLong());
    distance = BoxText(rs.field("距離標").toDouble());
    const double p = rs.field("横断位置").toDouble();
    // The signed position splits into a bank and a length without sign: -12.5 becomes 右岸 and
    // "12.5". SignedPosition joins them again on saving.
    bank = p >= 0 ? "左岸" : "右岸";
    position = BoxText(std::fabs(p));
    dimensions[0] = BoxText(rs.field("植生幅").toDouble());
    dimensions[1] = BoxText(rs.field("植生長さ").toDouble());
    dimensions[2] = BoxText(rs.field("植生高さ").toDouble());
    dimensions[3] = BoxText(rs.field("枝下高さ").toDouble());
    density = densityText(rs.field("繁茂タイプ").toLong());
    treeType = treeText(rs.field("樹タイプ").toLong());
    // Taken after the last box is set, since edits are judged against it. The members are listed
    // in the order Shown declares them.
    shown_ = {distance, position, bank, density, treeType, dimensions};
}

// The mirror: every patch at the distance, left bank (横断位置 ≥ 0) first, each bank in
// ascending 横断位置.
void Form19Rules::fillMirror(double km)
{
    const auto at = store::WindowAt(km);
    // A mirror that could not be filled has shown its box; the form shows the record read.
    discard(mdlDb::RunAction(ws(), "Fm19_Read", [&] {
        // The mirror holds one distance at a time, so the old rows go first.
        result().execute("DELETE FROM 植生テーブル");
        auto insert = result().prepare(std::string("INSERT INTO 植生テーブル (") + kColumns +
                                      ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Two passes give the bank order: positions -30, 20 and 86 are inserted as 20, 86, -30.
        // step reads them back by rowid, so the order of insertion is the order of stepping.
        for (const char* bank : {"v.横断位置 >= 0", "v.横断位置 < 0"}) {
            auto c = work().openCursor(std::string("SELECT v.") +
                                          "レコード情報, v.本支流区分, v.横断位置, v.植生長さ, v.植生幅, v.植生高さ, "
                                          "v.枝下高さ, v.繁茂タイプ, v.樹タイプ FROM 河川マスターテーブル AS m INNER JOIN "
                                          "植生テーブル AS v ON m.レコード情報 = v.レコード情報 WHERE m.支流名 = ? AND "
                                          "m.情報管理フラグ = 5 AND " +
                                          store::AtDistanceSql("m.距離標") + " AND " + bank + " ORDER BY v.横断位置",
                                      {river, at.low, at.high});
            while (c.next()) {
                std::vector<jet::Value> row;
                // Values are copied by index, so the nine columns selected above must keep the
                // order of kColumns.
                for (int i = 0; i < 9; ++i)
                    row.push_back(c.value(i));
                insert.execute(row);
            }
        }
    }, {&result()}), DiscardReason::AlreadyReported);
}

bool Form19Rules::ChkSyoHyo() const
{
    // The sign of a patch's position is its bank; 0, at the pile, is the left bank's. A size
    // of 0 or less is ChkSizes' own refusal, after the blank boxes'; here a size above 0 is
    // checked as its quantity. An untouched box keeps what it holds.
    const auto& dims = shown_.dimensions;
    const auto size = [&](std::size_t box, const char* field, const quantities::Quantity& quantity) {
        const std::string& text = dimensions[box];
        return features::StoredBox{&text, field, &quantity, numbers::BoxEdited(text, dims[box]) && BoxValue(text) > 0};
    };
    // The index given to size picks both the text and its counterpart in shown_: 0 width, 1
    // length, 2 height. The lowest branches, index 3, go through QuantityBox, so 0 is not left to
    // ChkSizes there.
    return features::CheckBoxes({features::DistanceBox(distance, shown_.distance, work(), river),
                                 features::QuantityBox(position, shown_.position, "繁茂範囲", quantities::PatchPosition),
                                 size(0, "幅", quantities::Size), size(1, "長さ", quantities::Size),
                                 size(2, "植生高さ", quantities::TreeHeight),
                                 features::QuantityBox(dimensions[3], dims[3], "枝下高さ", quantities::Offset)});
}

// Looks at the three sizes whether edited or not, so a stored width of 0 also stops a save that
// changes something else.
bool Form19Rules::ChkSizes() const
{
    // Each refusal names its box as ChkSyoHyo does.
    const std::tuple<int, const char*, const char*, const quantities::Quantity&> sizes[] = {
        {0, "植生幅が不正です", "幅", quantities::Size},
        {1, "植生長さが不正です", "長さ", quantities::Size},
        {2, "植生高さが不正です", "植生高さ", quantities::TreeHeight}};
    for (const auto& [box, text, name, quantity] : sizes) {
        // A size its field would write as 0 is one of 0.
        const double v = BoxValue(dimensions[std::size_t(box)]);
        // The second half catches a positive size too small for its field. One above the high end
        // passes here, because ChkSyoHyo, run before this by both callers, checks edited sizes
        // against their quantity.
        if (v <= 0 || (v <= quantity.range().high && !quantities::Accepts(quantity, v))) {
            msg::refuse(text, name);
            return false;
        }
    }
    return true;
}

void Form19Rules::finish()
{
    // The redraw runs while the view bit is still set; the bit is cleared afterwards.
    SyoReDraw();
    state_.OpenViewFlags &= ~kVegetationViewBit;
}

// With no record shown, or none changed, the form closes without a write. Otherwise the checks run
// in order, and the first refusal keeps the form open with its boxes as typed.
bool Form19Rules::Close()
{
    if (mlngSyokuRecInfo == -1) {
        state_.OpenViewFlags &= ~kVegetationViewBit;
        deleteEnabled = true;
        return true;
    }
    if (!changed) {
        state_.OpenViewFlags &= ~kVegetationViewBit;
        return true;
    }
    if (!ChkSyoHyo())
        return false;
    // An empty distance would move the record to 0 km.
    if (distance.find_first_not_of(' ') == std::string::npos) {
        refuse("距離標が入力されていません。");
        return false;
    }
    if (!ChkSizes())
        return false;
    store::ChangedColumns patch;
    // Bank and position share one signed column, so changing either rewrites it: 86 moved to 右岸 is
    // stored as -86.
    if (bank != shown_.bank || numbers::BoxEdited(position, shown_.position))
        patch.Set("横断位置", features::SignedPosition(bank, position));
    // Follows the order of dimensions, width first, unlike kColumns.
    const char* const columns[] = {"植生幅", "植生長さ", "植生高さ", "枝下高さ"};
    for (std::size_t i = 0; i < std::size(columns); ++i)
        patch.Box(columns[i], dimensions[i], shown_.dimensions[i]);
    if (density != shown_.density)
        patch.Set("繁茂タイプ", densityCode(density));
    if (treeType != shown_.treeType)
        patch.Set("樹タイプ", treeCode(treeType));
    // The patch row changes in the work database, the distance in both. Both are handed to
    // RunAction, so a failure in the last write also takes back the earlier ones.
    const bool saved = mdlDb::RunAction(ws(), "Fm19 Cmd1", [&] {
        patch.Update(work(), "植生テーブル", "レコード情報 = ?", {mlngSyokuRecInfo});
        for (jet::Database* db : {&work(), &result()})
            features::MoveRecord(*db, kFlag, mlngSyokuRecInfo, distance, shown_.distance);
    }, {&work(), &result()}).stored();
    if (!saved)
        return false;
    finish();
    return true;
}

// Adds the boxes as a new patch, whatever record is shown. The shown record's id and snapshot stay
// as they were, so a second call with the same boxes meets the duplicate check.
bool Form19Rules::New()
{
    if (!ChkSyoHyo())
        return false;
    const std::pair<const std::string*, const char*> required[] = {
        {&distance, "距離標が入力されていません。"},      {&position, "繁茂範囲が入力されていません。"},
        {&dimensions[0], "植生幅が入力されていません。"},   {&dimensions[1], "植生長さが入力されていません。"},
        {&dimensions[2], "植生高さが入力されていません。"}, {&dimensions[3], "枝下高さが入力されていません。"},
    };
    for (const auto& [text, message] : required) {
        // A box of spaces counts as blank. The first blank one in the list names itself and ends
        // the check.
        if (text->find_first_not_of(' ') == std::string::npos) {
            refuse(message);
            return false;
        }
    }
    if (!ChkSizes())
        return false;
    // Narrowed to single before comparing: 4.2 as a double does not equal the 4.2 read back from a
    // single column.
    const float km = float(BoxValue(distance));
    const float p = features::SignedPosition(bank, position);
    const float sizes[] = {float(BoxValue(dimensions[0])), float(BoxValue(dimensions[1])), float(BoxValue(dimensions[2])),
                           float(BoxValue(dimensions[3]))};
    const int densityKind = densityCode(density), treeKind = treeCode(treeType);
    if (!mdlMsgBox::Trapped("Fm19 Cmd2", msg::programTitle(), [&] {
        // The same patch already stored, compared at the stored (single) precision.
        for (auto c = work().openCursor("SELECT m.距離標, v.横断位置, v.植生幅, v.植生長さ, v.植生高さ, v.枝下高さ, "
                                       "v.繁茂タイプ, v.樹タイプ FROM 河川マスターテーブル AS m INNER JOIN 植生テーブル AS v "
                                       "ON m.レコード情報 = v.レコード情報 WHERE m.支流名 = ? AND m.情報管理フラグ = 5",
                                       {river});
             c.next();) {
            // A duplicate must agree in distance, position, four sizes and both codes. The loop
            // relies on the columns from index 2 having the order of sizes.
            bool same = store::SameDistance(c.value(0).toSingle(), km) && c.value(1).toSingle() == p;
            for (int i = 0; i < 4; ++i)
                same = same && c.value(2 + i).toSingle() == sizes[i];
            if (same && c.value(6).toLong() == densityKind && c.value(7).toLong() == treeKind) {
                refuse("この情報は既に存在しています。");
                return false;
            }
        }
        return true;
    }))
        return false;
    // The master row's source is looked up before anything is written.
    std::optional<std::vector<jet::Value>> source;
    if (!mdlMsgBox::Trapped("Fm19 Cmd2", msg::programTitle(), [&] {
        source = features::NewMasterSource(work(), river, mlngSyokuRecInfo, kFlag);
    }))
        return false;
    // No source means the river is not in the reach. Stopping here keeps a vegetation row from
    // being stored without its master row.
    if (!source) {
        refuse("河川「" + river + "」は読み込んだ区間にありません。河川名を確かめてください。");
        return false;
    }
    const bool added = mdlDb::RunAction(ws(), "Fm19 Cmd2", [&] {
        // Both inserts use this one id, which is what joins the rows later.
        const std::int32_t id = features::NextRecordId(db_);
        // sizes[1] comes before sizes[0] because kColumns wants length before width.
        work().execute(std::string("INSERT INTO 植生テーブル (") + kColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {id, int(gintSyokuHonsiKubun), p, sizes[1], sizes[0], sizes[2], sizes[3], densityKind, treeKind});
        features::InsertMasterRow(work(), *source, id, km, kFlag);
    }, {&work()}).stored();
    if (!added)
        return false;
    finish();
    return true;
}

bool Form19Rules::Delete()
{
    if (!mdlMsgBox::Confirm("削除していいですか。"))
        return false;
    const bool deleted = mdlDb::RunAction(ws(), "Fm19 Cmd3", [&] {
        // Both rows go in one action, so neither is left without its partner.
        work().execute("DELETE FROM 植生テーブル WHERE レコード情報 = ?", {mlngSyokuRecInfo});
        work().execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ = 5 AND レコード情報 = ?", {mlngSyokuRecInfo});
    }, {&work()}).stored();
    if (!deleted)
        return false;
    finish();
    return true;
}

void Form19Rules::Forget()
{
    // With the id at -1 the next Close leaves at once; the box texts stay.
    mlngSyokuRecInfo = -1;
    changed = false;
    state_.OpenViewFlags &= ~kVegetationViewBit;
}

void Form19Rules::Front() { step(-1); }
void Form19Rules::Next() { step(+1); }

// Moves one row along the mirror and loads that record from the work database. Unsaved edits in
// the boxes are replaced by the record loaded.
void Form19Rules::step(int direction)
{
    mdlMsgBox::Trapped(direction < 0 ? "cmdFront_Click" : "cmdNext_Click", "エラー", [&] {
        std::vector<std::int32_t> ids;
        for (auto c = result().openCursor("SELECT レコード情報 FROM 植生テーブル ORDER BY rowid"); c.next();)
            ids.push_back(std::int32_t(c.value(0).toLong()));
        // With fewer than two patches there is nowhere to go, and the boxes keep their edits.
        if (ids.size() < 2)
            return;
        int i = int(ids.size()) - 1;
        // Searches from the end and stops at 0 when the id is absent, so an unknown id counts as
        // the first row.
        while (i > 0 && ids[std::size_t(i)] != mlngSyokuRecInfo)
            --i;
        // Clamping holds the step at the ends: with three rows, Next from index 2 gives 3 and is
        // held at 2.
        i = std::clamp(i + direction, 0, int(ids.size()) - 1);
        mlngSyokuRecInfo = ids[std::size_t(i)];
        const auto at = store::WindowAt(float(BoxValue(distance)));
        auto rs = work().openRecordset(kJoin + store::AtDistanceSql("m.距離標") + " AND v.レコード情報 = ?",
                                      jet::RecordsetType::Snapshot, {river, at.low, at.high, mlngSyokuRecInfo});
        if (!rs.isEOF()) {
            fill(rs);
            changed = false; // the boxes hold the stored record: nothing to write back
        }
    });
}
