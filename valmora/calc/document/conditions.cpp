/*
 * Backs the dialogs that set a river's calculation conditions, the ten coefficients and a small
 * option list. CondSelectRules lists the rivers, makes sure the chosen one has a conditions row
 * and passes its name on through CondState. CondDistributionRules then reads that row and copies
 * the river's discharge and level rows into a scratch table in the result database; Set edits them
 * there, Ok writes them back to the work database and Cancel empties the scratch table. Junction
 * and coefficient boxes are kept as text beside the text first shown, which is how a save tells an
 * edited box from one left alone. UnsavedRunRefusal words the refusal to run while such edits are
 * pending.
 */
#include "valmora/calc/document/conditions.h"
#include "shared/common/quantities.h"

#include "shared/store/dbaccess.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/storedvalue.h"
#include "valmora/shell/rules/shell.h"
#include "shared/store/workmdb.h"
#include "shared/store/distance.h"

#include <algorithm>
#include <tuple>

namespace cond {

namespace {

const char* const CrLf = "\r\n";

// A stored single as a box shows it: read back, it is the same value.
std::string shown(const jet::Value& v) { return numbers::ShortestText(float(v.toDouble())); }

// A box of the junction checks: an empty box counts as 0; none when it is no number.
std::optional<double> boxOrZero(const std::string& text) { return text.empty() ? 0.0 : numbers::Convert(text); }
// Text that is no number also gives 0 here, so checkJunction tests boxOrZero first and takes the
// value only after that test has passed.
double valueOrZero(const std::string& text) { return boxOrZero(text).value_or(0.0); }

// The distribution row's four entry boxes, named as their columns.
const char* const kRowFields[4] = {"区間始点", "区間終点", "流量", "水位"};

} // namespace

// ------------------------------------------------------------------ frmCondSelect

int CondSelectRules::Fm27_Read()
{
    // Everything is reset before the query, so a read that fails at the start leaves an empty list
    // and a selection of -1, for which Ok returns 0.
    rivers.clear();
    mainRiver.clear();
    gridRows = 10;
    selected = -1;
    if (!mdlMsgBox::Trapped("Fm27_Read", "警告", [&] {
        // The rowid order matters: Ok runs its query in the same order and finds the chosen river
        // by its position in this list.
        auto rs = shell_.dbIndex->openRecordset("SELECT 支流河川名 FROM 計算区間測量年度テーブル ORDER BY rowid",
                                                jet::RecordsetType::Snapshot);
        for (; !rs.isEOF(); rs.MoveNext())
            rivers.push_back(rs["支流河川名"].toString());
    }))
        return -1;
    if (rivers.empty())
        return -1;
    // The river in the first row counts as the main river; Ok compares the chosen name with it to
    // pick its return value.
    mainRiver = rivers.front();
    // The grid keeps at least 10 rows: 3 rivers give 10, 14 rivers give 14.
    gridRows = std::max(10, int(rivers.size()));
    selected = 0;
    return 0;
}

void CondSelectRules::Click(int row)
{
    // A click on a blank grid row, past the last river, keeps the earlier selection.
    if (row >= 0 && row < int(rivers.size()))
        selected = row;
}

// Returns 54112 for the main river, 54111 for another one, and 0 when nothing is selected, the
// river is refused or an error was trapped. The state is written only on success, so a 0 leaves
// the previously chosen river in it.
std::int32_t CondSelectRules::Ok(CondState& state)
{
    if (selected < 0 || selected >= int(rivers.size()))
        return 0;
    jet::Database& work = *shell_.gdbWork;
    std::string river;
    if (!mdlMsgBox::Trapped("Fm27 Cmd1", "警告", [&] {
        // Done before the transaction opens and ahead of the insert below, which names the 植生
        // column.
        Module3::AddPlantField(work);
        // The row is read again: a reach read since the list was filled may have changed it.
        auto rs = shell_.dbIndex->openRecordset("SELECT * FROM 計算区間測量年度テーブル ORDER BY rowid",
                                                jet::RecordsetType::Snapshot);
        // Steps to the row at the selected position. The recordset has to stay on that row,
        // because the insert below takes its section ends, survey year and case number from it.
        for (int i = 0; i < selected && !rs.isEOF(); ++i)
            rs.MoveNext();
        // The position alone proves nothing if rows were added or removed meanwhile, so the name
        // must match too. With A, B, C listed and B chosen, a table that now holds A, C has C at
        // position 1 and the choice is refused. An empty name is refused even when it matches.
        if (rs.isEOF() || rs["支流河川名"].toString() != rivers[selected] || rivers[selected].empty()) {
            mdlMsgBox::MsgWarning("選択した河川は計算区間にありません。" + std::string(CrLf) +
                                      "河川条件を開き直してください。",
                                  0, msg::TrappedError{});
            return false;
        }
        river = rivers[selected];
        {
            jet::Transaction trans(shell_.gwsMain, {&work});
            // A river that already has a conditions row keeps it untouched; the defaults are
            // written only the first time a river is chosen.
            if (work.scalar("SELECT COUNT(*) FROM 支流条件テーブル WHERE 支流河川名 = ?", {river}).toLong() == 0) {
                // Counts the distribution rows joined to this river's master rows whose 情報管理フラグ is
                // 1. The count goes into 流量配分数 of the new row.
                const long distributions = long(
                    work.scalar("SELECT COUNT(*) FROM 河川マスターテーブル, 流量配分テーブル WHERE 河川マスターテーブル.支流名 = ?"
                                " AND 河川マスターテーブル.レコード情報 = 流量配分テーブル.レコード情報 AND 情報管理フラグ = 1",
                                {river})
                        .toLong());
                // The defaults of a new river: every switch but the bend on, no junction.
                mdlDb::ExecuteNamedQueryAfresh(
                    work, "Insert 1",
                    "INSERT INTO 支流条件テーブル (支流河川名, 区間始点, 区間終点, 測量年度, ケース番号, 堰, 橋脚, 潜水橋, 湾曲, "
                    "予備1, 予備2, 水路幅合流後本川, 流量配分数, 合流角度1, 合流角度2, 水路幅合流前本川, 水路幅合流前支川, 植生) "
                    "VALUES (?, ?, ?, ?, ?, 0, 0, 0, 1, 1, 1, 1, ?, 0, 0, 0, 0, 1)",
                    {river, rs["区間始点"], rs["区間終点"], rs["測量年度"], rs["ケース番号"], distributions});
            }
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        return true;
    }))
        return 0;
    // Reached only when the trapped block returned true, so the name in the state has a conditions
    // row behind it.
    state.gstrCondRiver = river;
    return river == mainRiver ? 54112 : 54111;
}

// Each tributary name comes once, though the master table may hold several rows for it. The query
// sets no order, so callers should not rely on one. Errors are not trapped here and reach the
// caller.
std::vector<std::string> TributaryList(jet::Database& work, const std::string& mainRiver)
{
    std::vector<std::string> names;
    auto rs = work.openRecordset("select distinct [支流名] from [河川マスターテーブル] where [本流名] = ?",
                                 jet::RecordsetType::Snapshot, {mainRiver});
    for (; !rs.isEOF(); rs.MoveNext())
        names.push_back(rs.field(0).toString());
    return names;
}

// ------------------------------------------------------------------ distribution forms

bool CondDistributionRules::Read(const std::string& river)
{
    // Cleared before anything is read, so the flags are down even when the read fails.
    unsaved_ = typed_ = false;
    const std::string tag = tributary_ ? "Fm28_Read" : "Fm36_Read";
    if (!mdlMsgBox::Trapped(tag, "警告", [&] {
        jet::Database& work = *shell_.gdbWork;
        // A river without a conditions row returns false here, before river_, the switches or the
        // scratch table are touched.
        auto row = work.openRecordset("SELECT * FROM 支流条件テーブル WHERE 支流河川名 = ?", jet::RecordsetType::Snapshot,
                                      {river});
        if (row.isEOF())
            return false;
        river_ = river;
        reach_.reset();
        // The ends may be stored in either direction: 5.0 to 2.0 becomes the range 2.0 to 5.0. If
        // one of them is Null the range stays empty and rowFault skips its range check.
        if (!row["区間始点"].isNull() && !row["区間終点"].isNull())
            reach_ = std::minmax({row["区間始点"].toDouble(), row["区間終点"].toDouble()});
        // In these columns 0 means on; another number or a Null means off. Ok writes the switches
        // back by the same rule.
        auto on = [](const jet::Value& v) { return !v.isNull() && v.toLong() == 0; };
        plant = on(row["植生"]) ? Switch::Taisyo : Switch::Hitaisyo;
        const std::pair<const char*, bool> structures[] = {
            {"堰", on(row["堰"])}, {"橋脚", on(row["橋脚"])}, {"潜水橋", on(row["潜水橋"])}};
        structureAsStored.clear();
        for (const auto& [name, taken] : structures)
            if (taken)
                structureAsStored += (structureAsStored.empty() ? "" : "・") + std::string(name);
        // One list stands for three stored switches, so it has a value only when all three agree.
        // With 堰 and 橋脚 at 0 and 潜水橋 at 1 they do not: the list stays empty and the text reads
        // 堰・橋脚のみ対象.
        if (structures[0].second == structures[1].second && structures[1].second == structures[2].second) {
            structure = structures[0].second ? Switch::Taisyo : Switch::Hitaisyo;
            structureAsStored.clear();
        } else {
            structure.reset();
            structureAsStored += "のみ対象";
        }
        // Remembered so that Ok can tell whether the list was changed. For a mixed river this is
        // empty too, and the three columns are then left as stored.
        shownStructure_ = structure;
        bend = on(row["湾曲"]) ? Switch::Taisyo : Switch::Hitaisyo;
        if (tributary_) {
            angle1 = shown(row["合流角度1"]);
            angle2 = shown(row["合流角度2"]);
            widthMainBefore = shown(row["水路幅合流前本川"]);
            widthTributaryBefore = shown(row["水路幅合流前支川"]);
            widthMainAfter = shown(row["水路幅合流後本川"]);
            // The texts as first shown are the baseline against which checkJunction and Ok judge
            // whether a box was edited, so they must be taken after all five boxes are filled.
            shownJunction_ = {angle1, angle2, widthMainBefore, widthTributaryBefore, widthMainAfter};
            auto info = work.openRecordset("SELECT * From 河川情報テーブル WHERE 支流名 = ?", jet::RecordsetType::Snapshot,
                                           {river});
            // A river without an information row is no error: the connected rivers become empty
            // and both connection points show as 0.
            const bool found = !info.isEOF();
            downRiver = found ? info["下流端接続河川名"].toString() : "";
            upRiver = found ? info["上流端接続河川名"].toString() : "";
            downPoint = shown(found ? info["下流側接続地点"] : jet::Value(0));
            upPoint = shown(found ? info["上流側接続地点"] : jet::Value(0));
        }
        jet::Database& result = *shell_.dbResult;
        auto rows = work.openRecordset("SELECT 区間始点, 区間終点, 流量, 水位 FROM 支流条件流量配分テーブル WHERE 支流名 = ?"
                                       " ORDER BY rowid",
                                       jet::RecordsetType::Snapshot, {river});
        {
            jet::Transaction trans(shell_.gwsMain, {&result});
            // The scratch table has no river column, so it can hold only one river's rows. It is
            // emptied and refilled in one transaction, which keeps rows of a previously read river
            // from mixing with these.
            result.execute("DELETE * FROM 流量水位配分編集テーブル");
            for (; !rows.isEOF(); rows.MoveNext())
                result.execute("INSERT INTO 流量水位配分編集テーブル (区間始点, 区間終点, 流量, 水位) VALUES (?, ?, ?, ?)",
                               {rows.field(0), rows.field(1), rows.field(2), rows.field(3)});
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        return true;
    }))
        return false;
    return true;
}

std::vector<DistributionRow> CondDistributionRules::Rows()
{
    std::vector<DistributionRow> rows;
    // The caller's row numbers are positions in this order, and Set turns such a position back
    // into a rowid, so the order must stay the same for both.
    auto rs = shell_.dbResult->openRecordset("SELECT rowid, 区間始点, 区間終点, 流量, 水位 FROM 流量水位配分編集テーブル ORDER BY rowid",
                                             jet::RecordsetType::Snapshot);
    for (; !rs.isEOF(); rs.MoveNext())
        rows.push_back({rs.field(0).toLong(), rs.field(1), rs.field(2), rs.field(3), rs.field(4)});
    return rows;
}

// The index must be 0 to 3; it is not checked.
const char* CondDistributionRules::RowField(int i) { return kRowFields[i]; }

// Checks run from cheap to costly: each box is a number, each value fits its quantity, then the
// section fits the reach and the other rows. The first failure is reported and returns false with
// the table unchanged. A current outside the list, such as -1, adds a row instead of changing one.
bool CondDistributionRules::Set(int current, const std::array<std::string, 4>& boxes)
{
    std::array<double, 4> typed{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const auto value = numbers::Convert(boxes[i]);
        if (!value) {
            msg::refuse("入力値が数値ではありません。" + std::string(CrLf) + CrLf + "項目：" + kRowFields[i], kRowFields[i],
                        msg::Exclamation, std::string("警告"));
            return false;
        }
        typed[i] = *value;
    }
    if (!mdlMsgBox::Trapped("Set_Button_Click", "警告", [&] {
        std::string refused;
        const std::string message = quantities::FirstFault(
            storedvalue::Style::Valmora,
            {{kRowFields[0], typed[0], quantities::Distance},
             {kRowFields[1], typed[1], quantities::Distance},
             {kRowFields[2], typed[2], quantities::Discharge},
             {kRowFields[3], typed[3], quantities::Level}},
            &refused);
        if (!message.empty()) {
            msg::refuse(message, refused, msg::Exclamation, std::string("警告"));
            return false;
        }
        jet::Database& result = *shell_.dbResult;
        // Read afresh, so the overlap check and the rowid looked up below both work on what the
        // table holds now.
        const auto rows = Rows();
        if (const std::string fault = rowFault(rows, current, typed[0], typed[1]);
            !fault.empty()) {
            msg::box(fault, msg::Exclamation, std::string("警告"));
            return false;
        }
        // The order must follow the question marks in both statements; the update adds the rowid
        // last for its WHERE.
        std::vector<jet::Value> values;
        for (const double value : typed)
            values.emplace_back(value);
        if (current >= 0 && current < int(rows.size())) {
            values.emplace_back(jet::Value(static_cast<long long>(rows[current].rowid)));
            result.execute("UPDATE 流量水位配分編集テーブル SET 区間始点 = ?, 区間終点 = ?, 流量 = ?, 水位 = ? WHERE rowid = ?", values);
        } else {
            result.execute("INSERT INTO 流量水位配分編集テーブル (区間始点, 区間終点, 流量, 水位) VALUES (?, ?, ?, ?)", values);
        }
        return true;
    }))
        return false;
    // Set only once the row is in the scratch table. It is still not in the conditions, so
    // unsaved_ goes up, while typed_ goes down because the boxes no longer hold anything the table
    // lacks.
    unsaved_ = true;
    typed_ = false;
    return true;
}

// Returns the message for the first fault found, or an empty string when the section fits. The
// ends may come in either order, since each pair is sorted before comparing.
std::string CondDistributionRules::rowFault(const std::vector<DistributionRow>& rows, int current, double from, double to) const
{
    const auto text = [](double km) { return numbers::SingleText(float(km)); };
    const auto [low, high] = std::minmax({from, to});
    // The tolerance widens the reach at both ends, so a distance that differs from the limit only
    // by rounding is still accepted.
    if (reach_ && (low < reach_->first - store::kDistanceTolerance || high > reach_->second + store::kDistanceTolerance))
        return "区間が河川の計算範囲を超えています。" + std::string(CrLf) + CrLf + "計算範囲：" + text(reach_->first) + " ～ " +
               text(reach_->second);
    for (int i = 0; i < int(rows.size()); ++i) {
        const DistributionRow& r = rows[std::size_t(i)];
        // The row being changed is skipped, or it would overlap with its own old section. A row
        // lacking an end has no section to compare.
        if (i == current || r.from.isNull() || r.to.isNull())
            continue;
        // The shared stretch runs from the larger low end to the smaller high end. For 1.0 to 2.0
        // against 2.0 to 3.0 that is 2.0 to 2.0, so nothing is shared. Against 1.5 to 3.0 it is
        // 1.5 to 2.0, which is refused if the tolerance is under 0.5.
        const auto [otherLow, otherHigh] = std::minmax({r.from.toDouble(), r.to.toDouble()});
        // Rows may meet at a distance, not share a stretch.
        if (std::max(low, otherLow) < std::min(high, otherHigh) - store::kDistanceTolerance)
            return "区間が他の行と重なっています。" + std::string(CrLf) + CrLf + "重なる行：" + text(r.from.toDouble()) + " ～ " +
                   text(r.to.toDouble());
    }
    return {};
}

bool CondDistributionRules::checkJunction() const
{
    auto fail = [](const std::string& text) {
        msg::box(text, msg::OkOnly, std::string(10, ' '));
        return false;
    };
    // A box left as it was read keeps the stored value, whatever it is: only an edited one is
    // checked against what the junction allows.
    const auto edited = [this](const std::string& text, const std::string JunctionBoxes::*box) {
        return numbers::BoxEdited(text, shownJunction_.*box);
    };
    // Each box must first be empty or a number, edited or not; only then is its value looked at.
    // The first failure shows its message and ends the check.
    if (!boxOrZero(downPoint))
        return fail("下流側接続位置 数値チェックエラー");
    if (!boxOrZero(angle1) || !boxOrZero(angle2))
        return fail("合流角度 数値チェックエラー");
    const double theta1 = valueOrZero(angle1), theta2 = valueOrZero(angle2);
    if (edited(angle1, &JunctionBoxes::angle1) && !quantities::Accepts(quantities::JunctionAngle, theta1))
        return fail("本川合流角度 入力チェックエラー");
    if (edited(angle2, &JunctionBoxes::angle2) && !quantities::Accepts(quantities::JunctionAngle, theta2))
        return fail("支川合流角度 入力チェックエラー");
    const std::tuple<const std::string*, const std::string JunctionBoxes::*, const char*> widths[] = {
        {&widthMainBefore, &JunctionBoxes::widthMainBefore, "合流前本川水路幅"},
        {&widthTributaryBefore, &JunctionBoxes::widthTributaryBefore, "合流前支川水路幅"},
        {&widthMainAfter, &JunctionBoxes::widthMainAfter, "合流後本川水路幅"}};
    // An edited width must satisfy the limits of its quantity, while one left alone only has to
    // fit a single column. A river stored with an unusual width can thus still be saved.
    for (const auto& [text, box, field] : widths) {
        if (!boxOrZero(*text))
            return fail(std::string(field) + " 数値チェックエラー");
        const double value = valueOrZero(*text);
        const storedvalue::Fault fault = edited(*text, box) ? quantities::Check(quantities::Offset, value)
                                                            : storedvalue::Check(value, storedvalue::Column::Single);
        if (fault != storedvalue::Fault::None)
            return fail(quantities::Message(storedvalue::Style::Valmora, field, fault, quantities::Offset, value));
    }
    if (!boxOrZero(upPoint))
        return fail("上流接続位置 数値チェックエラー");
    return true;
}

// Needs an earlier successful Read, which sets river_ and the baselines. Returns false with the
// unsaved flags kept when a check or the save fails, so the edits still count as pending.
bool CondDistributionRules::Ok()
{
    if (tributary_ && !checkJunction())
        return false;
    if (!mdlMsgBox::Trapped(tributary_ ? "Fm28 Cmd1" : "Fm36 Cmd1", "警告", [&] {
        jet::Database& work = *shell_.gdbWork;
        // Taken before the save starts, because clearScratch below empties the table these rows
        // come from.
        const auto rows = Rows();
        {
            // What a conditions-only save of the case writes.
            const OpenCase::ConditionsCommit conditions(shell_.state.openCase);
            // The conditions, and the scratch rows emptied in the result database.
            jet::Transaction trans(shell_.gwsMain, {&work, &*shell_.dbResult});
            // Read takes only 0 as on, so a switch that is not Hitaisyo is written as 0.
            const int off = int(Switch::Hitaisyo);
            const int plantValue = plant == Switch::Hitaisyo ? off : 0;
            const int structureValue = structure == Switch::Hitaisyo ? off : 0;
            const int bendValue = bend == Switch::Hitaisyo ? off : 0;
            std::string sql = "UPDATE 支流条件テーブル SET 植生 = ?, 湾曲 = ?";
            std::vector<jet::Value> values = {plantValue, bendValue};
            // A list left alone keeps what is stored (weirs on and piers off, a Null); one
            // changed to 対象 or 非対象 sets all three.
            if (structure && structure != shownStructure_) {
                // Columns and values have to grow together: three more question marks here, three
                // more values on the next line, and river_ added last for the WHERE.
                sql += ", 堰 = ?, 橋脚 = ?, 潜水橋 = ?";
                values.insert(values.end(), 3, jet::Value(structureValue));
            }
            values.emplace_back(river_);
            const long changed = work.execute(sql + " WHERE 支流河川名 = ?", values);
            // No row changed means the conditions row has gone since it was read. Throwing here
            // leaves before the commit, so the river's distribution rows are not replaced on their
            // own.
            if (changed == 0)
                throw jet::noCurrentRecord("支流条件テーブル: " + river_);
            if (tributary_) {
                // Only the junction boxes edited since the river was read: a Null stays Null.
                store::ChangedColumns junction;
                junction.Box("合流角度1", angle1, shownJunction_.angle1);
                junction.Box("合流角度2", angle2, shownJunction_.angle2);
                junction.Box("水路幅合流前本川", widthMainBefore, shownJunction_.widthMainBefore);
                junction.Box("水路幅合流前支川", widthTributaryBefore, shownJunction_.widthTributaryBefore);
                junction.Box("水路幅合流後本川", widthMainAfter, shownJunction_.widthMainAfter);
                junction.Update(work, "支流条件テーブル", "支流河川名 = ?", {river_});
            }
            // The stored rows are replaced as a whole by the scratch rows, so a row changed in the
            // grid needs no matching. An empty scratch table leaves the river with no distribution
            // rows.
            mdlDb::ExecuteNamedQueryAfresh(work, "Delete Grid1", "DELETE * FROM 支流条件流量配分テーブル WHERE 支流名 = ?", {river_});
            for (const auto& r : rows)
                work.execute("INSERT INTO 支流条件流量配分テーブル (支流名, 区間始点, 区間終点, 流量, 水位) VALUES (?, ?, ?, ?, ?)",
                             {river_, r.from, r.to, r.discharge, r.level});
            // Done inside the transaction that covers both databases, so that the scratch rows are
            // not emptied ahead of the save they feed.
            clearScratch();
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
    }))
        return false;
    unsaved_ = typed_ = false;
    return true;
}

// Neither traps errors nor opens a transaction: Ok calls it inside its own, Cancel under its own
// trap.
void CondDistributionRules::clearScratch()
{
    jet::Database& result = *shell_.dbResult;
    mdlDb::ExecuteNamedQueryAfresh(result, "Clear EditTable", "DELETE * FROM 流量水位配分編集テーブル");
}

void CondDistributionRules::Cancel()
{
    // The flags drop first, so the edits stop counting as pending even if emptying the scratch
    // table fails. The stored conditions are not touched.
    unsaved_ = typed_ = false;
    mdlMsgBox::Trapped(tributary_ ? "Fm28 Cmd2" : "Fm36 Cmd2", "警告", [&] {
        clearScratch();
    });
}

// ------------------------------------------------------------------ Form29

namespace Form29Rules {

namespace {

// Each coefficient as it is stored (a single), so that ＯＫ on a box left alone stores it
// unchanged rather than its rounding to two places.
Coefficients formatted(const std::array<double, 10>& values)
{
    Coefficients texts;
    for (int i = 0; i < 10; ++i)
        texts[i] = numbers::ShortestText(float(values[i]));
    return texts;
}

// In the order of columns 項目1 to 項目10. The insert in Read spells out the same ten numbers, so a
// change has to be made in both places, or the first read shows values that were not stored.
const std::array<double, 10> FormDefaults = {0.05, 0.04, 0.17, 0.07, 0.04, 0.03, 0.01, 1.2, -15, -30};

// Builds 項目1, 項目2 and so on up to 項目10, the order in which both inserts list their values.
std::string columnList()
{
    std::string list;
    for (int i = 1; i <= 10; ++i)
        list += (i > 1 ? ", 項目" : "項目") + std::to_string(i);
    return list;
}

} // namespace

// Gives only the texts; the table keeps its values until Ok is called with them.
Coefficients Defaults() { return formatted(FormDefaults); }

// Returns nothing when an error was trapped. The texts returned serve twice: they fill the boxes,
// and the caller hands them back to Ok as the baseline for edits.
std::optional<Coefficients> Read(jet::Database& work)
{
    std::optional<Coefficients> read;
    mdlMsgBox::Trapped("Fm29_Read", "警告", [&] {
        auto rs = work.openRecordset("SELECT * FROM 係数テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
        // An empty table is given a row with the defaults at once, and the same defaults are
        // returned without reading them back.
        if (rs.isEOF()) {
            mdlDb::ExecuteNamedQueryAfresh(work, "Insert 1",
                                           "INSERT INTO 係数テーブル (" + columnList() +
                                               ") VALUES ( 0.05, 0.04, 0.17, 0.07, 0.04, 0.03, 0.01, 1.2, -15, -30)");
            read = formatted(FormDefaults);
            return;
        }
        std::array<double, 10> values{};
        for (int i = 0; i < 10; ++i)
            values[i] = rs["項目" + std::to_string(i + 1)].toDouble();
        read = formatted(values);
    });
    return read;
}

namespace {

// Each coefficient by the labels of its row, and its quantity.
struct CoefficientField {
    const char* name;
    // A reference, so the table below points at the shared quantity definitions and follows their
    // limits instead of holding copies.
    const quantities::Quantity& quantity;
};
// The position ties everything together: entry 8 belongs to box 8, column 項目9 and the default -15.
// Reordering the entries would check values against the wrong limits.
const CoefficientField kFields[10] = {
    {"水没樹木群の上面 粗度係数", quantities::TreeTopRoughness},
    {"急拡 境界混合係数", quantities::MixingCoefficient},
    {"低水路と高水敷境界 b/B<0.6", quantities::MixingCoefficient},
    {"低水路と高水敷境界 0.6≦b/B<0.8", quantities::MixingCoefficient},
    {"低水路と高水敷境界 0.8≦b/B", quantities::MixingCoefficient},
    {"樹木群境界 堤防に接する f", quantities::MixingCoefficient},
    {"樹木群境界 流れに挟まれる f", quantities::MixingCoefficient},
    {"樹木群境界 流れに挟まれ水没 f", quantities::MixingCoefficient},
    {"割引率 流れに挟まれる", quantities::ReductionRate},
    {"割引率 流れに挟まれ水没", quantities::ReductionRate},
};

} // namespace

// The index must be 0 to 9; it is not checked.
const char* FieldName(int i) { return kFields[i].name; }

namespace {

// The refusal of the first box that does not hold a coefficient its row allows, and the box's
// name; "" when all do. A box left as shown keeps what is stored, so only its column's type is asked.
std::pair<std::string, std::string> firstFault(const Coefficients& boxes, const Coefficients& shown)
{
    // Stops at the first faulty box, so the user is told of one box at a time, in column order.
    for (int i = 0; i < 10; ++i) {
        const CoefficientField& field = kFields[i];
        const double value = storedvalue::Typed(boxes[std::size_t(i)]);
        const storedvalue::Fault fault = numbers::BoxEdited(boxes[std::size_t(i)], shown[std::size_t(i)])
                                             ? quantities::Check(field.quantity, value)
                                             : storedvalue::Check(value, storedvalue::Column::Single);
        if (fault != storedvalue::Fault::None)
            return {quantities::Message(storedvalue::Style::Valmora, field.name, fault, field.quantity, value), field.name};
    }
    return {};
}

} // namespace

// The parameter named shown holds the box texts as Read or the last display gave them; inside this
// function it hides the helper of the same name. Returns true only when the values were stored,
// even if the disk reported a problem afterwards.
bool Ok(jet::Database& work, const Coefficients& boxes, const Coefficients& shown)
{
    if (const auto [fault, box] = firstFault(boxes, shown); !fault.empty()) {
        msg::refuse(fault, box, msg::Exclamation, std::string("警告"));
        return false;
    }
    // The commit outcome is carried out of the trapped block because two cases must be told apart:
    // not stored, which returns false, and stored but not durable, which warns and still returns
    // true.
    const jet::CommitOutcome stored = mdlMsgBox::Trapped("Fm29 Cmd1", "警告", [&] {
        jet::Transaction trans(work);
        // The lowest rowid is the row that Read shows, as it takes the first in rowid order. On an
        // empty table MIN gives Null.
        const jet::Value first = work.scalar("SELECT MIN(rowid) FROM 係数テーブル");
        // A table emptied since the read gets the row rather than losing what was typed.
        if (first.isNull()) {
            std::vector<jet::Value> values;
            for (const std::string& box : boxes)
                values.emplace_back(storedvalue::Typed(box));
            work.execute("INSERT INTO 係数テーブル (" + columnList() + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", values);
        } else {
            store::ChangedColumns changed;
            // Each box is passed with its baseline, so the update can leave out the columns whose
            // box was not edited.
            for (std::size_t i = 0; i < boxes.size(); ++i)
                changed.Box("項目" + std::to_string(i + 1), boxes[i], shown[i]);
            changed.Update(work, "係数テーブル", "rowid = ?", {first});
        }
        return trans.commit();
    });
    if (!stored.stored())
        return false;
    // Stored: the dialog closes as after any ＯＫ, and the box says what the disk reported.
    if (stored.state() == jet::CommitOutcome::State::NotDurable)
        msg::box("係数を保存しました。\r\n" + stored.commit().diskText(), msg::Exclamation, std::string("警告"));
    return true;
}

} // namespace Form29Rules

// ------------------------------------------------------------------ fdlgSonota

void SonotaRules::Fm16_Init()
{
    // Option 0 is preselected, yet Ok stays false until a visible option is clicked.
    selected_ = 0;
    Ok = false;
}

void SonotaRules::Click(int option)
{
    // A click on a hidden option or outside 0 to 4 changes neither the selection nor Ok.
    if (option >= 0 && option < 5 && Visible(option)) {
        selected_ = option;
        Ok = true;
    }
}

void SonotaRules::Confirm(const std::function<bool(const std::string& form)>& isVisible,
                           const std::function<void(int option)>& open) const
{
    // Options 0 and 1 are refused while the screen named here is showing; the user has to close it
    // first. The other options have no such condition.
    if (selected_ == 0 && isVisible("fdlgKonsekiSuii")) {
        mdlMsgBox::MsgWarning("痕跡水位画面を閉じてください", 0, msg::TrappedError{});
        return;
    }
    if (selected_ == 1 && isVisible("fdlgKansokuSuii")) {
        mdlMsgBox::MsgWarning("観測水位画面を閉じてください", 0, msg::TrappedError{});
        return;
    }
    // The visibility is asked again here, since option 0 is preselected by Fm16_Init without that
    // test.
    if (selected_ >= 0 && Visible(selected_))
        open(selected_);
}

// Returns the text to show, or an empty string when nothing is pending and the run may go on. Only
// the first pending screen is named, so with two of them the second is reported at the next
// attempt.
std::string UnsavedRunRefusal(const std::vector<const CondDistributionRules*>& open, bool coefficientsUnsaved)
{
    // The setFirst part is filled only when values still sit in the entry boxes: the user must
    // then press 設定 before ＯＫ, or the save would not include them.
    const auto refusal = [](const std::string& screen, const std::string& change, const std::string& setFirst) {
        return screen + change + "があります。計算はケースに保存された条件で行われます。\r\n変更を使うときは " +
               screen + " で" + setFirst + "ＯＫ (保存) を押し、ケースを保存 (ファイル › 保存) してから、使わないときは " +
               screen + " でキャンセルしてから実行してください。";
    };
    for (const CondDistributionRules* rules : open) {
        // A null entry stands for no screen and is skipped.
        if (!rules || !rules->Unsaved())
            continue;
        const std::string screen = "河川条件 (" + rules->River() + ")";
        return rules->TypedNotSet() ? refusal(screen, " の入力欄に、表に設定されていない値", "設定 を押して表に加え、")
                                    : refusal(screen, " に保存されていない変更", "");
    }
    // The coefficients are mentioned only when no conditions screen has pending edits.
    return coefficientsUnsaved ? refusal("係数設定", " に保存されていない変更", "") : std::string();
}

} // namespace cond
