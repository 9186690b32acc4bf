/*
 * Lists the structures or water levels of the current reach and edits one structure record at a
 * time, with no window code. Fm17_Disp writes the list to a table in the index database and to the
 * grid, and Ok reads the selected row back from that table by its position. The chosen record's id
 * then travels through the shared FeatureListState, where the editor finds it in the slot of its
 * own kind. Read has to succeed before the editor's Close, New or Delete, because it sets the
 * texts and the distance that later edits are compared with. Structure data lies in two tables of
 * the work database joined by the record id, so a save, an insert or a delete handles both in one
 * action.
 */
#include "valmora/features/rules/structures.h"

#include "shared/store/distance.h"
#include "shared/store/structurefit.h"
#include "valmora/features/rules/featurecommon.h"
#include "shared/store/dbaccess.h"
#include "shared/common/messages.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"

#include <cmath>
#include <stdexcept>

using features::BoxValue;

namespace {

struct ListKindInfo {
    const char* caption;
    const char* fourth; // the heading of the list's fourth column
    int structFlag;     // 0 for the water levels
    int dispKind;
};

// Null stands for a list kind that does not exist: a number outside 0 to 6, or 1, whose entry has
// no caption. Callers test for it before reading a field.
const ListKindInfo* listKindInfo(int listKind)
{
    // Indexed by list kind, so the order matters. The list kind and the structure flag are
    // different numbers: list kind 3 has flag 4, and list kind 4 has flag 3.
    static const ListKindInfo kinds[7] = {
        {"堰", "構造物名", 1, 4},     {nullptr, nullptr, 0, 0},      {"橋脚", "構造物名", 2, 4},
        {"落差工", "構造物名", 4, 4}, {"潜水橋", "構造物名", 3, 4}, {"痕跡水位", " ", 0, 5},
        {"観測水位", " ", 0, 5},
    };
    return listKind >= 0 && listKind < 7 && kinds[listKind].caption ? &kinds[listKind] : nullptr;
}


} // namespace

int Form17Rules::StructFlagOf(int listKind)
{
    // An unknown list kind gives 0 as well, so 0 does not prove that the kind is a water level.
    const auto* info = listKindInfo(listKind);
    return info ? info->structFlag : 0;
}

void Form17Rules::Fm17_Disp(int listKind)
{
    // An unknown kind returns before anything is changed, so the previous list and its selection
    // stay.
    const ListKindInfo* info = listKindInfo(listKind);
    if (!info)
        return;
    caption = info->caption;
    fourthHeading = info->fourth;
    list_.DispKind = std::int16_t(info->dispKind);
    // The water levels leave StructKind at the value of the last structure list shown.
    if (info->structFlag != 0)
        list_.StructKind = std::int16_t(info->structFlag);
    list_.ListKind = std::int16_t(listKind);
    selected = -1;

    // The name defaults to the SQL literal NULL, so the SELECT below yields six columns for the
    // water levels too and one INSERT serves every kind.
    std::string source, condition, name = "NULL";
    if (info->structFlag != 0) {
        source = "河川構造物テーブル";
        condition = "m.情報管理フラグ = 6 AND t.構造物フラグ = " + std::to_string(info->structFlag);
        name = "t.構造物名";
    } else if (listKind == 5) {
        source = "[その他/痕跡水位テーブル]";
        condition = "m.情報管理フラグ = 7";
    } else {
        source = "[その他/観測水位・ハイドロテーブル]";
        condition = "m.情報管理フラグ = 8 AND t.[水位・ハイドロ] = 1";
    }
    std::vector<std::array<std::string, 4>> rows;
    // The delete and the inserts form one action on the index database: if an insert fails, the
    // deleted rows come back too. A commit that was stored but not made durable still counts as
    // stored.
    const bool stored = mdlDb::RunAction(ws(), "Fm17_Disp", [&] {
        index().execute("DELETE FROM 一覧表テーブル");
        auto insert = index().prepare("INSERT INTO 一覧表テーブル (支流名, 距離標, 測量年度, 情報管理フラグ, 構造物名, "
                                     "レコード情報) VALUES (?, ?, ?, ?, ?, ?)");
        // Rivers keep the order of the reach's table, and within a river the records run by
        // distance. This order becomes the rowid order that Ok relies on.
        std::vector<std::string> rivers;
        for (auto c = index().openCursor("SELECT 支流河川名 FROM 計算区間測量年度テーブル ORDER BY rowid"); c.next();)
            rivers.push_back(c.value(0).toString());
        for (const auto& river : rivers) {
            for (auto c = work().openCursor("SELECT m.支流名, m.距離標, m.測量年度, m.情報管理フラグ, " + name +
                                               ", m.レコード情報 FROM 河川マスターテーブル AS m INNER JOIN " + source +
                                               " AS t ON m.レコード情報 = t.レコード情報 WHERE m.支流名 = ? AND " +
                                               condition + " ORDER BY m.距離標",
                                           {river});
                 c.next();) {
                std::vector<jet::Value> row;
                for (int i = 0; i < 6; ++i)
                    row.push_back(c.value(i));
                // The table row and the grid row are added in the same pass, so grid row n is the
                // table's row at offset n. Skipping or sorting one without the other would make a
                // click pick a different record.
                insert.execute(row);
                rows.push_back({row[0].toString(), numbers::SingleText(row[1].toSingle()), row[2].toString(),
                                info->structFlag != 0 ? row[4].toString() : std::string()});
            }
        }
    }, {&index()}).stored();
    // The grid always shows this display's rows, none when the reach has no river. A table
    // that was rolled back holds the list shown before, whose rows a pick would read: after
    // the box, nothing is listed.
    if (!stored)
        rows.clear();
    // Only the real rows are counted before the grid is padded: 3 records give listed 3 and 10
    // grid rows, 12 records give 12 of both. SelectRow uses the count to ignore the padding.
    listed = int(rows.size());
    grid = rows;
    grid.resize(std::max<std::size_t>(rows.size(), 10));
}

void Form17Rules::SelectRow(int row)
{
    if (row >= 0 && row < listed)
        selected = row;
}

std::optional<Form17Rules::Pick> Form17Rules::Ok()
{
    if (selected < 0) {
        msg::box("データが選択されていません。", msg::OkOnly, std::string("  "));
        return std::nullopt;
    }
    std::optional<Pick> picked;
    mdlMsgBox::Trapped("Fm17_Cmd1", msg::programTitle(), [&] {
        // The selection is used as an offset in insertion order, so selected 2 reads the third row
        // written by Fm17_Disp.
        auto c = index().openCursor("SELECT レコード情報, 支流名, 距離標 FROM 一覧表テーブル ORDER BY rowid "
                                   "LIMIT 1 OFFSET ?",
                                   {selected});
        // With no row at that offset the result stays empty and the id of the earlier pick is
        // kept.
        if (!c.next())
            return;
        // The slot is the list kind last displayed. An editor reads the slot of its own kind, so a
        // pick in the pier list leaves the weir's id alone.
        list_.ListRecInfo[std::size_t(list_.ListKind)] = std::int32_t(c.value(0).toLong());
        picked = Pick{c.value(1).toString(), c.value(2).toDouble()};
    });
    return picked;
}

// A box of a kind's form over item n of the kind.
StructureKind::Item Box(int flag, int item, const char* field, const char* unit)
{
    const structureitems::Item* entry = structureitems::ItemOf(flag, item);
    // Item holds a reference to the entry, so a missing entry has to stop here. The kinds are
    // built on first use, and a wrong flag or item number in their tables therefore shows up as
    // this exception at the first call.
    if (!entry)
        throw std::logic_error("no item " + std::to_string(item) + " of structure kind " + std::to_string(flag));
    return {*entry, field, unit};
}

const StructureKind& Weir()
{
    // One instance is built at the first call and lives until the program ends, so editors can
    // keep a reference to it. The boxes stand in display order, not item order: the third box
    // holds item 5, and text typed there goes to 項目５.
    static const StructureKind k{structureitems::KindName(1),
                                 1,
                                 0,
                                 0x10,
                                 "Fm20",
                                 {Box(1, 1, "堰天端高", "ｍ"), Box(1, 2, "堰天端幅", "ｍ"), Box(1, 5, "堰幅", "ｍ"),
                                  Box(1, 3, "上流側勾配", ""), Box(1, 4, "下流側勾配", "")}};
    return k;
}

const StructureKind& Pier()
{
    // Items 5 and 6 have no box, and New stores 0 for them. The view bit is the same as the
    // weir's, so closing either form clears the same flag.
    static const StructureKind k{structureitems::KindName(2),
                                 2,
                                 2,
                                 0x10,
                                 "Fm21",
                                 {Box(2, 1, "抗力係数", ""), Box(2, 2, "水路幅", "ｍ"), Box(2, 3, "全水路幅・・・", "ｍ"),
                                  Box(2, 4, "ピア１基の幅", "ｍ"), Box(2, 7, "ピア本数", "本")}};
    return k;
}

const StructureKind& DropStructure()
{
    static const StructureKind k{structureitems::KindName(4), 4, 3, 0x20, "Fm22", {Box(4, 1, "落差工", "ｍ"), Box(4, 2, "幅", "ｍ")}};
    return k;
}

const StructureKind& SubmergedBridge()
{
    // All seven items have a box here, in item order. Flag 3 goes with list kind 4, the reverse of
    // the drop structure.
    static const StructureKind k{structureitems::KindName(3),
                                 3,
                                 4,
                                 0x40,
                                 "Fm23",
                                 {Box(3, 1, "橋脚１基の投影幅", "ｍ"), Box(3, 2, "橋脚の抗力係数", ""),
                                  Box(3, 3, "橋脚の長さ", "ｍ"), Box(3, 4, "桁の厚さ", "ｍ"), Box(3, 5, "桁の長さ", "ｍ"),
                                  Box(3, 6, "桁の抗力係数", ""), Box(3, 7, "橋脚基数", "本")}};
    return k;
}

const StructureKind* StructureKindOfList(int listKind)
{
    for (const StructureKind* kind : {&Weir(), &Pier(), &DropStructure(), &SubmergedBridge()})
        if (kind->listKind == listKind)
            return kind;
    return nullptr;
}

bool Form15Rules::Ok(const std::function<bool(const std::string& form)>& isVisible) const
{
    // A choice without a record form, such as a water level, ends in false with no message.
    const StructureKind* kind = StructureKindOfList(chosen_);
    if (!kind)
        return false;
    // "Fm20" is the trap label of the form "Form20".
    if (isVisible("Form" + std::string(kind->form + 2))) {
        mdlMsgBox::MsgWarning(std::string("河川構造物(") + kind->heading + ")画面を閉じてください", 0, {});
        return false;
    }
    return true;
}

StructureEditorRules::StructureEditorRules(const StructureKind& k, ShellState& state, FeatureListState& list,
                                           features::Databases db)
    : kind(k), entries(k.items.size() + 1), state_(state), list_(list), db_(std::move(db))
{
}

int StructureEditorRules::Read(const std::string& riverName, double km)
{
    // The lambda's false and a trapped database error both come out as -1, and the baselines set
    // further down then keep their former values.
    if (!mdlMsgBox::Trapped(std::string(kind.form) + "_Read", msg::programTitle(), [&] {
        auto rs = work().openRecordset("SELECT * FROM 河川構造物テーブル WHERE レコード情報 = ?",
                                      jet::RecordsetType::Snapshot, {id()});
        // The id comes from a shared slot, so the flag is checked too: a pier form given a weir's
        // id refuses the record.
        if (rs.isEOF() || rs.field("構造物フラグ").toLong() != kind.flag)
            return false;
        const auto slot = std::size_t(kind.listKind);
        // Kept for New, which copies this value into the row it inserts.
        list_.ListHonsiKubun[slot] = std::int16_t(rs.field("本支流区分").toLong());
        list_.ListKyori[slot] = km;
        river = riverName;
        distance = features::BoxText(km);
        entries[0] = rs.field("構造物名").toString();
        for (std::size_t i = 0; i < kind.items.size(); ++i) {
            const auto& item = kind.items[i];
            const double v = rs.field(item.column()).toDouble();
            entries[i + 1] = item.count() ? numbers::Format(v, "#########0") : features::BoxText(v);
        }
        return true;
    }))
        return -1;
    // These copies are what later checks and saves compare the boxes with, so they are taken only
    // once the whole record has been read.
    shownDistance_ = distance;
    shownEntries_ = entries;
    changed = false;
    // Cuts the distance to three decimals. The small addition keeps a value stored just under its
    // decimal from losing a step: 8.69999981 becomes 8.70000981, then 8700 after the floor, and
    // 8.7 instead of 8.699.
    loadedKm_ = std::floor((km + 0.00001) * 1000) / 1000;
    return 0;
}

bool StructureEditorRules::Check() const
{
    // The checks stop at the first refusal, so the user gets one message at a time. The section
    // check comes last because it converts the texts to numbers, which the box checks have to
    // accept first.
    if (!features::CheckBoxes({features::DistanceBox(distance, shownDistance_, work(), river)}))
        return false;
    // A box left as it was shown is any number: a stored value no box would take never
    // blocks a save of another box.
    for (std::size_t i = 0; i < kind.items.size(); ++i) {
        const auto& text = entries[i + 1];
        const auto& item = kind.items[i];
        if (!features::CheckBoxes({features::QuantityBox(text, shownEntries_[i + 1], item.field, item.quantity())}))
            return false;
    }
    return fitsItsSections();
}

bool StructureEditorRules::fitsItsSections() const
{
    // Only a box edited is held to the section, or every box once the place moves: a stored
    // value nobody touched never blocks a save of another box.
    const bool moved = numbers::BoxEdited(distance, shownDistance_);
    bool edited = moved;
    // The three arrays are indexed by the entry's parameter number less one, not by box position,
    // because the misfit names its item by that number. Parameters without a box stay 0 and
    // untouched.
    std::array<float, 7> PSTR{};
    std::array<const char*, 7> fields{};
    std::array<bool, 7> touched{};
    for (std::size_t i = 0; i < kind.items.size(); ++i) {
        const auto parameter = std::size_t(kind.items[i].entry.parameter - 1);
        PSTR[parameter] = float(BoxValue(entries[i + 1]));
        fields[parameter] = kind.items[i].field;
        touched[parameter] = moved || numbers::BoxEdited(entries[i + 1], shownEntries_[i + 1]);
        edited = edited || touched[parameter];
    }
    // A change of the name alone ends here, without reading any section.
    if (!edited)
        return true;
    std::optional<store::StructureOnSection> misfit;
    // If the sections cannot be read, the structure counts as not fitting and the save is refused.
    if (!mdlMsgBox::Trapped(std::string(kind.form) + " Cmd1", msg::programTitle(), [&] {
        misfit = store::StructureMisfitAt(work(), river, BoxValue(distance), kind.flag, PSTR,
                                          store::RunSectionsOf(index(), river));
    }))
        return false;
    // A crest typed as 114 against an upper bound of 113.8 is refused. If 114 was already stored
    // and only another item was edited at the same distance, a misfit of the crest lets the save
    // through.
    if (!misfit || !touched[std::size_t(misfit->fault.parameter - 1)])
        return true;
    const char* field = fields[std::size_t(misfit->fault.parameter - 1)];
    const std::string box = field ? field : "距離";
    msg::refuse(storedvalue::Message(storedvalue::Style::Valmora, box, storedvalue::Fault::OutOfRange) + "\r\n\r\n" +
                    misfit->text,
                box, msg::OkOnly, std::string(10, ' '));
    return false;
}

bool StructureEditorRules::ChkDoituKyori() const
{
    // Distances are matched within a window around the float value, not by equality. The open
    // record is not excluded, so it finds itself while the typed distance is still its own.
    const auto at = store::WindowAt(float(BoxValue(distance)));
    const jet::Value n = work().scalar("SELECT COUNT(*) FROM 河川マスターテーブル AS m INNER JOIN 河川構造物テーブル AS t "
                                      "ON m.レコード情報 = t.レコード情報 WHERE m.情報管理フラグ = 6 AND m.支流名 = ? AND " +
                                          store::AtDistanceSql("m.距離標") + " AND t.構造物フラグ = ?",
                                      {river, at.low, at.high, kind.flag});
    return n.toLong() > 0;
}

bool StructureEditorRules::duplicate() const
{
    bool same = false;
    // A failed query answers true, as a duplicate does, so that callers write nothing when the
    // distance could not be checked.
    if (!mdlMsgBox::Trapped(std::string(kind.form) + " Cmd1", msg::programTitle(), [&] {
        same = ChkDoituKyori();
    }))
        return true;
    if (!same)
        return false;
    msg::box("同一距離のデータが存在します。", msg::OkOnly, std::string("エラー"));
    return true;
}

std::vector<jet::Value> StructureEditorRules::itemValues() const
{
    // The values follow the order of the boxes. New has to move them to their item numbers before
    // they can be stored.
    std::vector<jet::Value> values;
    for (std::size_t i = 0; i < kind.items.size(); ++i) {
        const double v = BoxValue(entries[i + 1]);
        values.push_back(kind.items[i].count() ? jet::Value(int(v)) : jet::Value(float(v)));
    }
    return values;
}

bool StructureEditorRules::Close()
{
    // With nothing reported through Changed, the form closes without checks or writes, even if a
    // text differs.
    if (!changed)
        return true;
    if (!Check() || features::RefuseBlankDistance(distance))
        return false;
    const double km = BoxValue(distance);
    // The duplicate search would find this very record at its old distance, so it runs only when
    // the distance has changed. A weir at 9 that is only renamed skips it.
    if (km != loadedKm_ && duplicate())
        return false;
    store::ChangedColumns structure;
    if (entries[0] != shownEntries_[0])
        structure.Set("構造物名", entries[0]);
    for (std::size_t i = 0; i < kind.items.size(); ++i)
        structure.Box(kind.items[i].column(), entries[i + 1], shownEntries_[i + 1]);
    // The item columns and the move in the master table succeed or fail together: when the move is
    // refused, a new name written just before it is undone.
    const bool saved = mdlDb::RunAction(ws(), std::string(kind.form) + " Cmd1", [&] {
        structure.Update(work(), "河川構造物テーブル", "レコード情報 = ?", {id()});
        features::MoveRecord(work(), 6, id(), distance, shownDistance_);
    }, {&work()}).stored();
    if (!saved)
        return false;
    // Compared with the distance that Read recorded. Changing only the name or an item of a
    // structure at 9 redraws nothing.
    if (km != list_.ListKyori[std::size_t(kind.listKind)])
        HeiReDraw();
    state_.OpenViewFlags &= ~kind.viewBit;
    return true;
}

bool StructureEditorRules::New()
{
    // Unlike Close, this always searches for a duplicate: a new record at the distance of the one
    // it was copied from has to be refused.
    if (!Check() || features::RefuseBlankDistance(distance) || duplicate())
        return false;
    const std::string tag = std::string(kind.form) + " Cmd2";
    // The master row to copy is looked up before anything is written.
    std::optional<std::vector<jet::Value>> source;
    if (!mdlMsgBox::Trapped(tag, msg::programTitle(), [&] {
        source = features::NewMasterSource(work(), river, id(), 6);
    }))
        return false;
    // An empty source means that the lookup worked but found no master row to copy. A database
    // error has already returned above.
    if (!source) {
        msg::box("該当データがありません。");
        return false;
    }
    // One value for each of the seven item columns, so that items without a box are stored as 0
    // instead of being left out of the INSERT.
    std::array<jet::Value, 7> columns{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0};
    const auto items = itemValues();
    // Places each value by its item number: the weir's third box is item 5 and lands in
    // columns[4].
    for (std::size_t i = 0; i < kind.items.size(); ++i)
        columns[std::size_t(kind.items[i].entry.item - 1)] = items[i];
    const bool added = mdlDb::RunAction(ws(), tag, [&] {
        const std::int32_t newId = features::NextRecordId(db_);
        // These four values and the seven item columns fill the eleven placeholders, so their
        // order must match the column list of the INSERT.
        std::vector<jet::Value> row{newId, int(list_.ListHonsiKubun[std::size_t(kind.listKind)]), kind.flag, entries[0]};
        row.insert(row.end(), columns.begin(), columns.end());
        work().execute("INSERT INTO 河川構造物テーブル (レコード情報, 本支流区分, 構造物フラグ, 構造物名, 項目１, 項目２, "
                      "項目３, 項目４, 項目５, 項目６, 項目７) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      row);
        // The master row gets the same id as the structure row. The list joins the two on it and
        // would not show a structure that lacks its master row.
        features::InsertMasterRow(work(), *source, newId, float(BoxValue(distance)), 6);
    }, {&work()}).stored();
    if (!added)
        return false;
    HeiReDraw();
    state_.OpenViewFlags &= ~kind.viewBit;
    return true;
}

bool StructureEditorRules::Delete()
{
    if (!mdlMsgBox::Confirm("削除していいですか。"))
        return false;
    // Both rows go in one action, so a failure on the master row also brings the structure row
    // back.
    const bool deleted = mdlDb::RunAction(ws(), std::string(kind.form) + " Cmd3", [&] {
        work().execute("DELETE FROM 河川構造物テーブル WHERE レコード情報 = ?", {id()});
        work().execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ = 6 AND レコード情報 = ?", {id()});
    }, {&work()}).stored();
    if (!deleted)
        return false;
    // Reached only after the delete was stored, so a refused or failed delete leaves the plan
    // views and the open-view flag as they were.
    HeiReDraw();
    state_.OpenViewFlags &= ~kind.viewBit;
    return true;
}
