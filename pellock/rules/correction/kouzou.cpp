/*
 * Edits stored river structures of four types through one table-driven editor, and lets a
 * structure of unknown type be given one. KouzouTypeOf supplies the query, messages and boxes of a
 * type, and the item index kept with each box leads to the same column in loading, checking and
 * storing. The boxes become values in checked, taken looks for a rival at the distance, and add or
 * store writes the master row before the structure row. FumeiEditor changes only the type flag and
 * shares the duplicate search.
 */
#include "pellock/rules/correction/kouzou.h"

#include "pellock/rules/correction/boxchecks.h"
#include "shared/common/messages.h"
#include "shared/common/quantities.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"

#include <iterator>
#include <stdexcept>

namespace pellock {

namespace {

// Whether a structure of the river and type other than `except` stands at the distance.
bool typeAt(jet::Database& master, const std::string& river, int type, float distance, std::optional<std::int32_t> except)
{
    // The distance is compared as a float, the width it is read in, so a typed 9.0 meets a stored
    // 9. `except` lets a record keep its own distance when it is modified or retyped; without it a
    // 修正 that does not move the structure would be refused.
    auto rows = master.openCursor(
        "SELECT 河川マスターテーブル.レコード情報, 距離標 FROM 河川マスターテーブル INNER JOIN 河川構造物テーブル ON "
        "河川構造物テーブル.レコード情報 = 河川マスターテーブル.レコード情報 WHERE 支流名 = ? AND 情報管理フラグ = 6 AND 構造物フラグ = ?",
        {river, type});
    while (rows.next())
        if ((!except || rows.value(0).toLong() != *except) && rows.value(1).toSingle() == distance)
            return true;
    return false;
}

} // namespace

namespace {

// A box of a type's editor over item n of the type.
KouzouItem Box(int type, int item, const char* unit, const char* message)
{
    const structureitems::Item* entry = structureitems::ItemOf(type, item);
    // Stops a box table that names an item the shared item list does not have; the throw comes
    // when KouzouTypeOf first builds its table. Item numbers count from 1 and the stored index
    // from 0, so item 7, the number of piers, becomes index 6.
    if (!entry)
        throw std::logic_error("no item " + std::to_string(item) + " of structure type " + std::to_string(type));
    return {*entry, entry->name, unit, std::size_t(item - 1), message};
}

} // namespace

const KouzouType& KouzouTypeOf(int type)
{
    // Entries must stay in type order: type n is found at index n - 1, and a type outside 1 to 4
    // makes at() throw. The order of the boxes is that of KouzouBoxes::items, so a weir's third
    // box, item 5, goes from items[2] to column index 4.
    static const std::vector<KouzouType> types = {
        {1, "河川構造物（堰）修正", "河川構造物　堰", "Q_河川構造物堰", "入力項目が不足しています。",
         {Box(1, 1, "m", "堰天端高が数値ではありません"), Box(1, 2, "m", "堰天端幅が数値ではありません"),
          Box(1, 5, "m", "堰幅が数値ではありません"), Box(1, 3, "", "上流側勾配が数値ではありません"),
          Box(1, 4, "", "下流側勾配が数値ではありません")}},
        {2, "河川構造物（橋脚）修正", "河川構造物　橋脚", "Q_河川構造物橋脚", "入力項目が不足しています。",
         {Box(2, 1, "", "効力係数が数値ではありません"), Box(2, 2, "m", "ピアの上流側の水路幅が数値ではありません"),
          Box(2, 3, "m", "全水路幅からピア幅の総計を削除した幅が数値ではありません"),
          Box(2, 4, "m", "ピア１基の幅が数値ではありません"), Box(2, 7, "本", "ピア本数が数値ではありません")}},
        {3, "河川構造物（潜水橋）修正", "河川構造物　潜水橋", "Q_河川構造物潜水橋", "入力項目が不足しています。",
         {Box(3, 1, "m", "橋脚１基の投影幅が数値ではありません"), Box(3, 2, "", "橋脚の効力係数が数値ではありません"),
          Box(3, 3, "m", "橋脚の長さが数値ではありません"), Box(3, 4, "m", "桁の厚さが数値ではありません"),
          Box(3, 5, "m", "桁の長さが数値ではありません"), Box(3, 6, "", "桁の効力係数が数値ではありません"),
          Box(3, 7, "", "橋脚基数が数値ではありません")}},
        {4, "河川構造物（落差工）修正", "河川構造物　落差工", "Q_河川構造物段差", "距離標が未入力です",
         {Box(4, 1, "m", "段差が数値ではありません"), Box(4, 2, "m", "幅が数値ではありません")}},
    };
    return types.at(std::size_t(type - 1));
}

std::optional<std::string> KouzouChooserOk(int structureKind)
{
    static const char* const names[] = {"（不明）", "（堰）", "（橋脚）", "（潜水橋）", "（落差工）"};
    // A bed sill (5) has no editor here.
    if (structureKind < 0 || structureKind >= int(std::size(names))) {
        ModuleMain::Refuse("この構造物は修正できません。");
        return std::nullopt;
    }
    return std::string(names[structureKind]) + "河川構造物データ";
}

// Asks KouzouTypeOf for the query and not type_, because the base is constructed before the
// members. removeAll goes by the ids alone and ignores the river name, so structures outside that
// list stay.
KouzouEditor::KouzouEditor(PellockState& state, int type, std::string river, std::string mainRiver)
    : KindEditor(state,
                 {.query = KouzouTypeOf(type).query, .flag = 6, .remove = DeleteStructureRecord,
                  .removeAll =
                      [](jet::Database& master, const std::string&, const std::vector<std::int32_t>& ids) {
                          for (std::int32_t id : ids)
                              DeleteStructureRecord(master, id);
                      }},
                 std::move(river), std::move(mainRiver)),
      type_(KouzouTypeOf(type))
{
}

KouzouBoxes KouzouEditor::Boxes() const
{
    KouzouBoxes b;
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

// Also fills gaps in the caller's boxes: a blank name becomes one space, and missing items become
// empty strings. The first failing check ends it with an empty result, the distance before the
// river code and that before the items.
std::optional<KouzouValues> KouzouEditor::checked(KouzouBoxes& b, Command command) const
{
    if (b.distance.empty())
        return ModuleMain::Refuse(type_.emptyDistance), std::nullopt;
    if (b.name.empty())
        b.name.assign(1, ' ');
    b.items.resize(type_.items.size());
    auto distance = NumberOrRefuse(b.distance, "距離標が数値ではありません", quantities::Distance);
    if (!distance)
        return std::nullopt;
    KouzouValues c{float(*distance), {}};
    const std::optional<int> division = riverCode();
    if (!division)
        return std::nullopt;
    c.row.division = *division;
    c.row.type = type_.type;
    c.row.name = b.name;
    for (std::size_t i = 0; i < type_.items.size(); ++i) {
        const std::size_t item = type_.items[i].item;
        const bool modify = command == Command::Modify;
        // The number of piers is a whole one: a fraction is refused, not rounded. Each item
        // is checked as its quantity, as the import and the other program's boxes check it.
        const quantities::Quantity& quantity = *type_.items[i].entry.quantity;
        // Two layers of optional: an empty outer one means the box was refused, an empty inner one
        // a Null that is kept. In a pier's fifth box "x" and "2.5" end the check, while "6" gives
        // 6.
        const auto value = NumberOrKeptNull(model_, modify, kItemColumns[item], b.items[i], type_.items[i].message, quantity);
        if (!value)
            return std::nullopt;
        if (item == 6)
            c.row.count = *value ? std::optional<int>(int(**value)) : std::nullopt;
        else
            c.row.items[item] = *value;
    }
    return c;
}

bool KouzouEditor::taken(const KouzouValues& values, std::optional<std::int32_t> except) const
{
    return typeAt(*state_.gdbMaster, riverName_, type_.type, values.distance, except);
}

void KouzouEditor::add(jet::Database& master, std::int32_t id, const KouzouValues& values)
{
    InsertMasterRow(master, masterRow(id, values.distance));
    InsertStructureRow(master, id, values.row);
}

void KouzouEditor::store(jet::Database& master, std::int32_t id, KouzouValues& values)
{
    // The items the type does not use keep what they hold, as do the Nulls and the values a
    // 修正 left alone.
    RowValues row = {{"構造物名", values.row.name}};
    for (const KouzouItem& item : type_.items)
        row.push_back({kItemColumns[item.item], item.item == 6 ? Given(values.row.count) : Given(values.row.items[item.item])});
    // Both writes are given the row as it was read, so the model must still stand on the record
    // that `id` names.
    MoveMasterRow(master, id, recordKind_.flag, riverName_, values.distance, &model_.Current());
    UpdateKindRow(master, "河川構造物テーブル", id, row, &model_.Current());
}

std::vector<std::int32_t> KouzouEditor::riverRecords() const
{
    std::vector<std::int32_t> ids;
    // The type filter keeps the river's structures of other types out of the ids.
    auto rows = state_.gdbMaster->openCursor(
        "SELECT 河川マスターテーブル.レコード情報 FROM 河川マスターテーブル INNER JOIN 河川構造物テーブル ON "
        "河川構造物テーブル.レコード情報 = 河川マスターテーブル.レコード情報 WHERE 河川マスターテーブル.支流名 = ? "
        "AND 河川マスターテーブル.情報管理フラグ = 6 AND 河川構造物テーブル.構造物フラグ = ?",
        {riverName_, type_.type});
    while (rows.next())
        ids.push_back(std::int32_t(rows.value(0).toLong()));
    return ids;
}

// The list has 落差工 (type 4) before 潜水橋 (type 3), so the last two places swap. A position outside 0
// to 4 gives 0, which Ok refuses.
int TypeOfListPosition(int position)
{
    static const int types[] = {0, 1, 2, 4, 3};
    return position >= 0 && position <= 4 ? types[position] : 0;
}

// The same table serves the way back, since the swap undoes itself. Type 0 and a type without a
// place in the list give position 0.
int ListPositionOfType(int type)
{
    static const int positions[] = {0, 1, 2, 4, 3};
    return type >= 1 && type <= 4 ? positions[type] : 0;
}

FumeiEditor::FumeiEditor(PellockState& state, std::string river) : RecordBrowser(state, "Q_河川構造物不明", std::move(river)) {}

std::string FumeiEditor::Distance() const { return model_.HasCurrent() ? SingleText(model_.Current()["距離標"]) : ""; }

std::string FumeiEditor::Name() const { return model_.HasCurrent() ? model_.Current()["構造物名"].toString() : ""; }

int FumeiEditor::TypePosition() const
{
    if (!model_.HasCurrent())
        return 0;
    // model_ keeps the flag it read with the list, so a type stored by Ok is looked up in retyped_
    // first.
    auto it = retyped_.find(model_.CurrentId());
    return ListPositionOfType(it != retyped_.end() ? it->second : int(model_.Current()["構造物フラグ"].toLong()));
}

bool FumeiEditor::Ok(int position)
{
    return mdlMsgBox::Trapped("cmdOk_Click", "警告", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("該当するデータがありません。");
        const int type = TypeOfListPosition(position);
        if (type == 0)
            return ModuleMain::Refuse("この構造物種別は存在しません");
        const std::int32_t id = model_.CurrentId();
        const float distance = model_.Current()["距離標"].toSingle();
        if (typeAt(*state_.gdbMaster, riverName_, type, distance, id))
            return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は変更できません。");
        {
            jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster});
            state_.gdbMaster->execute("UPDATE 河川構造物テーブル SET 構造物フラグ = ? WHERE レコード情報 = ?", {type, id});
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        // Set only after the block has committed: a throw from the update or the commit skips this
        // line, and TypePosition goes on giving the earlier type.
        retyped_[id] = type;
        return true;
    });
}

} // namespace pellock
