/*
 * Lets a user correct stored river structures. KouzouEditor handles the records of one structure
 * type, taking its query, items and messages from a shared type table, while FumeiEditor gives a
 * type to the records its own query lists. Both keep a model with a current row and a riverName_
 * that follows it, so Open has to run before the boxes are read or changed. New and Modify check
 * the boxes, look for a record of the same type at the same distance, write in one transaction and
 * reopen the model on the record.
 */
#include "kouzou.h"

#include "boxchecks.h"
#include "commandtrap.h"
#include "importer.h"
#include "kindsupport.h"
#include "modulemain.h"
#include "numbers.h"

namespace pellock {

// Entry n sits at index n - 1, so the table must stay in type order. A type outside 1 to 4 makes
// at() throw std::out_of_range; type 0 wraps to a huge index and ends the same way.
const KouzouType& KouzouTypeOf(int type)
{
    // Items are listed in the order of their boxes, and the third value picks the column in
    // kItemColumns and the slot in the row's items. The two orders can differ: for type 1 the
    // third box uses column 4 and the fourth uses column 2. Value 6 is the exception, as checked()
    // puts it in the row's count instead.
    static const std::vector<KouzouType> types = {
        {1, "河川構造物（堰）修正", "河川構造物　堰", "Q_河川構造物堰", "入力項目が不足しています。",
         {{"堰天端高", "m", 0, "堰天端高が数値ではありません"},
          {"堰天端幅", "m", 1, "堰天端幅が数値ではありません"},
          {"堰幅", "m", 4, "堰幅が数値ではありません"},
          {"上流側勾配", "", 2, "上流側勾配が数値ではありません"},
          {"下流側勾配", "", 3, "下流側勾配が数値ではありません"}}},
        {2, "河川構造物（橋脚）修正", "河川構造物　橋脚", "Q_河川構造物橋脚", "入力項目が不足しています。",
         {{"抗力係数", "", 0, "効力係数が数値ではありません"},
          {"ピアの上流側の水路幅", "m", 1, "ピアの上流側の水路幅が数値ではありません"},
          {"全水路幅からピア幅の総計を削除した幅", "m", 2, "全水路幅からピア幅の総計を削除した幅が数値ではありません"},
          {"ピア１基の幅", "m", 3, "ピア１基の幅が数値ではありません"},
          {"ピア本数", "本", 6, "ピア本数が数値ではありません"}}},
        {3, "河川構造物（潜水橋）修正", "河川構造物　潜水橋", "Q_河川構造物潜水橋", "入力項目が不足しています。",
         {{"橋脚１基の投影幅", "m", 0, "橋脚１基の投影幅が数値ではありません"},
          {"橋脚の抗力係数", "", 1, "橋脚の効力係数が数値ではありません"},
          {"橋脚の長さ", "m", 2, "橋脚の長さが数値ではありません"},
          {"桁の厚さ", "m", 3, "桁の厚さが数値ではありません"},
          {"桁の長さ", "m", 4, "桁の長さが数値ではありません"},
          {"桁の抗力係数", "", 5, "桁の効力係数が数値ではありません"},
          {"橋脚基数", "", 6, "橋脚基数が数値ではありません"}}},
        {4, "河川構造物（落差工）修正", "河川構造物　落差工", "Q_河川構造物段差", "距離標が未入力です",
         {{"段差", "m", 0, "段差が数値ではありません"}, {"幅", "m", 1, "幅が数値ではありません"}}},
    };
    return types.at(std::size_t(type - 1));
}

std::optional<std::string> KouzouChooserOk(int structureKind)
{
    // Indexed by structure kind, so the range check below must match these five entries. Kind 2
    // gives （橋脚）河川構造物データ.
    static const char* const names[] = {"（不明）", "（堰）", "（橋脚）", "（潜水橋）", "（落差工）"};
    if (structureKind < 0 || structureKind > 4) {
        ModuleMain::Refuse("この構造物は修正できません。");
        return std::nullopt;
    }
    return std::string(names[structureKind]) + "河川構造物データ";
}

KouzouEditor::KouzouEditor(PellockState& state, int type, std::string river, std::string mainRiver)
    : state_(state), type_(KouzouTypeOf(type)), selectedRiver_(std::move(river)), mainRiver_(std::move(mainRiver)),
      model_(state, type_.query)
{
}

void KouzouEditor::Open(float distance)
{
    // reopenShowing takes riverName_ from the row that is current right after reopening. Moving by
    // distance can change the row, so the river is read again below.
    reopenShowing(std::nullopt);
    model_.MoveToDistance(distance);
    if (model_.HasCurrent())
        riverName_ = model_.Current()["支流名"].toString();
}

void KouzouEditor::reopenShowing(std::optional<std::int32_t> id)
{
    model_.Reopen(selectedRiver_);
    if (id)
        model_.MoveToId(*id);
    // The duplicate check, New and DeleteAll work on riverName_, so without a row it falls back to
    // the selected river.
    riverName_ = model_.HasCurrent() ? model_.Current()["支流名"].toString() : selectedRiver_;
}

KouzouBoxes KouzouEditor::Boxes() const
{
    KouzouBoxes b;
    // Sized before the early return, so the caller gets one empty text per item even when there is
    // no record.
    b.items.resize(type_.items.size());
    if (!model_.HasCurrent())
        return b;
    const auto& row = model_.Current();
    b.distance = SingleText(row["距離標"]);
    b.name = row["構造物名"].toString();
    for (std::size_t i = 0; i < type_.items.size(); ++i)
        b.items[i] = SingleText(row[kItemColumns[type_.items[i].item]]);
    return b;
}

void KouzouEditor::Up()
{
    model_.Up();
    if (model_.HasCurrent())
        riverName_ = model_.Current()["支流名"].toString();
}

void KouzouEditor::Down()
{
    model_.Down();
    if (model_.HasCurrent())
        riverName_ = model_.Current()["支流名"].toString();
}

// Turns the box texts into a row, or refuses at the first bad one and returns nothing. It works on
// the caller's boxes and fills in defaults there; an empty name, for example, becomes a single
// space.
std::optional<KouzouEditor::Checked> KouzouEditor::checked(KouzouBoxes& b) const
{
    if (b.distance.empty())
        return ModuleMain::Refuse(type_.emptyDistance), std::nullopt;
    if (b.name.empty())
        b.name.assign(1, ' ');
    // Gives exactly one text per item whatever the caller passed, so the loop below can index both
    // lists with i.
    b.items.resize(type_.items.size());
    for (std::string& item : b.items)
        ZeroIfEmpty({&item});
    auto distance = NumberOrRefuse(b.distance, "距離標が数値ではありません");
    if (!distance)
        return std::nullopt;
    // The distance is narrowed to float because sameTypeAt compares it with ==. A typed 12.3 kept
    // as a double would not equal the same number read back as a single.
    Checked c{float(*distance), {}};
    c.row.type = type_.type;
    c.row.name = b.name;
    for (std::size_t i = 0; i < type_.items.size(); ++i) {
        auto value = NumberOrRefuse(b.items[i], type_.items[i].message);
        if (!value)
            return std::nullopt;
        if (type_.items[i].item == 6)
            c.row.count = int(RoundedInt(*value));
        else
            c.row.items[type_.items[i].item] = float(*value);
    }
    return c;
}

// Different structure types may share a distance; only the given type counts. Modify passes its
// own id as the exception, since saving a record with its distance unchanged would otherwise find
// the record itself.
bool KouzouEditor::sameTypeAt(float distance, int type, std::optional<std::int32_t> except) const
{
    auto rows = state_.gdbMaster->openRecordset(
        "SELECT 河川マスターテーブル.レコード情報, 距離標 FROM 河川マスターテーブル INNER JOIN 河川構造物テーブル ON "
        "河川構造物テーブル.レコード情報 = 河川マスターテーブル.レコード情報 WHERE 支流名 = ? AND 情報管理フラグ = 6 AND 構造物フラグ = ?",
        jet::RecordsetType::Snapshot, {riverName_, type});
    for (; !rows.isEOF(); rows.MoveNext())
        if ((!except || rows.field(0).toLong() != *except) && rows.field(1).toSingle() == distance)
            return true;
    return false;
}

bool KouzouEditor::New(KouzouBoxes boxes)
{
    return trapped("cmdNew_Click", [&] {
        auto c = checked(boxes);
        if (!c)
            return false;
        if (sameTypeAt(c->distance, type_.type, std::nullopt))
            return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は追加できません。");
        // Declared outside the transaction because reopenShowing needs it afterwards to return to
        // the new record.
        std::int32_t id = 0;
        model_.InTransaction([&] {
            jet::Database& master = *state_.gdbMaster;
            // The new id is the highest one plus one, read in the same transaction as the inserts.
            // Both rows carry it, and the joins in this file rely on that.
            id = MaxRecInfo(master, "Q_構造レコ情MAX") + 1;
            InsertMasterRow(master, {id, riverName_, mainRiver_, 6, c->distance, std::nullopt});
            InsertStructureRow(master, id, c->row);
        });
        reopenShowing(id);
        return true;
    });
}

bool KouzouEditor::Modify(KouzouBoxes boxes)
{
    return trapped("cmdRef_Click", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("修正するデータがありません。");
        auto c = checked(boxes);
        if (!c)
            return false;
        const std::int32_t id = model_.CurrentId();
        if (sameTypeAt(c->distance, type_.type, id))
            return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は修正できません。");
        // The items the type does not use keep what they hold.
        std::string assignments = "構造物名 = ?";
        // The values must stand in the order of the placeholders: name, items, then the id for the
        // WHERE clause. Type 4 has two items, which gives three assignments and four values.
        std::vector<jet::Value> params = {c->row.name};
        for (const KouzouItem& item : type_.items) {
            assignments += std::string(", ") + kItemColumns[item.item] + " = ?";
            params.push_back(item.item == 6 ? jet::Value(c->row.count) : jet::Value(c->row.items[item.item]));
        }
        params.push_back(id);
        model_.InTransaction([&] {
            jet::Database& master = *state_.gdbMaster;
            MoveMasterRow(master, id, riverName_, c->distance);
            master.execute("UPDATE 河川構造物テーブル SET " + assignments + " WHERE レコード情報 = ?", params);
        });
        reopenShowing(id);
        return true;
    });
}

bool KouzouEditor::Delete()
{
    return trapped("cmdDel_Click", [&] {
        // The model picks the record and calls back twice: once to delete it by id, and once to
        // reopen on the id it hands over. Without such an id, reopenShowing makes no move.
        return model_.DeleteCurrent([&](std::int32_t id) { DeleteStructureRecord(*state_.gdbMaster, id); },
                                    [&](std::optional<std::int32_t> next) { reopenShowing(next); });
    });
}

bool KouzouEditor::DeleteAll()
{
    return trapped("AllDel_Button_Click", [&] {
        jet::Database& master = *state_.gdbMaster;
        // The ids are gathered first, so deleting does not change the tables while the recordset
        // is still being read.
        std::vector<std::int32_t> ids;
        auto rows = master.openRecordset(
            "SELECT 河川マスターテーブル.レコード情報 FROM 河川マスターテーブル INNER JOIN 河川構造物テーブル ON "
            "河川構造物テーブル.レコード情報 = 河川マスターテーブル.レコード情報 WHERE 河川マスターテーブル.支流名 = ? "
            "AND 河川マスターテーブル.情報管理フラグ = 6 AND 河川構造物テーブル.構造物フラグ = ?",
            jet::RecordsetType::Snapshot, {riverName_, type_.type});
        for (; !rows.isEOF(); rows.MoveNext())
            ids.push_back(std::int32_t(rows.field(0).toLong()));
        if (ids.empty())
            return ModuleMain::Refuse("削除するデータがありません。");
        if (!ConfirmDeleteAll(riverName_))
            return false;
        model_.InTransaction([&] {
            for (std::int32_t id : ids)
                DeleteStructureRecord(master, id);
        });
        return true;
    });
}

// Positions 3 and 4 are swapped against the type numbers: position 3 is type 4. The result 0 means
// no type and also covers positions out of range.
int TypeOfListPosition(int position)
{
    static const int types[] = {0, 1, 2, 4, 3};
    return position >= 0 && position <= 4 ? types[position] : 0;
}

// Must stay the inverse of TypeOfListPosition: type 4 gives position 3, which leads back to type
// 4. As swapping 3 and 4 undoes itself, both tables hold the same numbers.
int ListPositionOfType(int type)
{
    static const int positions[] = {0, 1, 2, 4, 3};
    return type >= 1 && type <= 4 ? positions[type] : 0;
}

FumeiEditor::FumeiEditor(PellockState& state, std::string river)
    : state_(state), selectedRiver_(std::move(river)), model_(state, "Q_河川構造物不明")
{
}

void FumeiEditor::Open(float distance)
{
    model_.Reopen(selectedRiver_);
    model_.MoveToDistance(distance);
    riverName_ = model_.HasCurrent() ? model_.Current()["支流名"].toString() : selectedRiver_;
}

std::string FumeiEditor::Distance() const { return model_.HasCurrent() ? SingleText(model_.Current()["距離標"]) : ""; }

std::string FumeiEditor::Name() const { return model_.HasCurrent() ? model_.Current()["構造物名"].toString() : ""; }

int FumeiEditor::TypePosition() const
{
    if (!model_.HasCurrent())
        return 0;
    // Ok updates the table without reopening the model, so a type given through this editor is
    // taken from retyped_ ahead of the flag in the current row.
    auto it = retyped_.find(model_.CurrentId());
    return ListPositionOfType(it != retyped_.end() ? it->second : int(model_.Current()["構造物フラグ"].toLong()));
}

void FumeiEditor::Up()
{
    model_.Up();
    if (model_.HasCurrent())
        riverName_ = model_.Current()["支流名"].toString();
}

void FumeiEditor::Down()
{
    model_.Down();
    if (model_.HasCurrent())
        riverName_ = model_.Current()["支流名"].toString();
}

bool FumeiEditor::Ok(int position)
{
    return trapped("cmdOk_Click", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("該当するデータがありません。");
        const int type = TypeOfListPosition(position);
        if (type == 0)
            return ModuleMain::Refuse("この構造物種別は存在しません");
        const std::int32_t id = model_.CurrentId();
        const float distance = model_.Current()["距離標"].toSingle();
        jet::Database& master = *state_.gdbMaster;
        // The search covers the type being given, not the one the record has now. Its own id is
        // left out, so choosing its present type again does not count as a duplicate.
        auto rows = master.openRecordset(
            "SELECT 河川マスターテーブル.レコード情報, 距離標 FROM 河川マスターテーブル INNER JOIN 河川構造物テーブル ON "
            "河川構造物テーブル.レコード情報 = 河川マスターテーブル.レコード情報 WHERE 支流名 = ? AND 情報管理フラグ = 6 "
            "AND 構造物フラグ = ? AND 河川マスターテーブル.レコード情報 <> ?",
            jet::RecordsetType::Snapshot, {riverName_, type, id});
        for (; !rows.isEOF(); rows.MoveNext())
            if (rows.field(1).toSingle() == distance)
                return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は変更できません。");
        InWorkspaceTransaction(state_, [&] {
            // Only the flag changes; the item values stay in their columns, where the new type's
            // item list decides which of them are shown.
            master.execute("UPDATE 河川構造物テーブル SET 構造物フラグ = ? WHERE レコード情報 = ?", {type, id});
        });
        // Noted after the transaction, so an exception there leaves the displayed type as it was.
        retyped_[id] = type;
        return true;
    });
}

} // namespace pellock
