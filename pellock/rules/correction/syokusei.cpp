/*
 * Moves one vegetation patch between its database record and the texts of the edit boxes. Boxes
 * turns the model's current row into SyokuseiBoxes, and checked turns edited boxes into
 * SyokuseiValues or refuses them; taken, add and store work on those values. Distance and survey
 * year belong to the row in 河川マスターテーブル and the rest to the patch row, the two tied by レコード情報. An
 * empty optional stands for a Null throughout, so it must not be mixed up with 0.
 */
#include "pellock/rules/correction/syokusei.h"
#include "shared/common/quantities.h"

#include "pellock/rules/registration/bedmaterial.h"
#include "pellock/rules/correction/boxchecks.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/modulemain.h"

#include <cmath>

namespace pellock {

SyokuseiEditor::SyokuseiEditor(PellockState& state, std::string river, std::string mainRiver, int year)
    : KindEditor(state,
                 // 一括削除 takes the river's patches of every year.
                 {.query = "Q_植生", .flag = 5, .sameness = "同じ情報が存在します。",
                  .remove = DeletePatchRecord, .removeAll = DeletingRiver<VegetationImport>(nullptr)},
                 std::move(river), std::move(mainRiver), year)
{
}

SyokuseiBoxes SyokuseiEditor::Boxes() const
{
    SyokuseiBoxes b;
    if (!model_.HasCurrent())
        return b;
    const auto& row = model_.Current();
    b.distance = SingleText(row["距離標"]);
    // A Null year shows as an empty box, which checked then refuses as missing input.
    b.year = row["測量年度"].isNull() ? "" : row["測量年度"].toString();
    // One rule wherever a patch is shown: 0 is on the left bank, as the files have it.
    const jet::Value position = row["横断位置"];
    // The stored sign is split off into the bank: -12.5 gives bank 1 and distance 12.5, while 12.5
    // gives bank 0 and the same distance. A Null gives bank 0 and an empty box.
    b.bank = !position.isNull() && position.toSingle() < 0 ? 1 : 0;
    b.position = position.isNull() ? "" : SingleText(std::fabs(position.toSingle()));
    b.width = SingleText(row["植生幅"]);
    b.length = SingleText(row["植生長さ"]);
    b.height = SingleText(row["植生高さ"]);
    b.branches = SingleText(row["枝下高さ"]);
    b.density = row["繁茂タイプ"].toInt();
    b.tree = row["樹タイプ"].toInt();
    return b;
}

std::optional<SyokuseiValues> SyokuseiEditor::checked(SyokuseiBoxes& b, Command command) const
{
    if (b.distance.empty() || b.year.empty())
        return ModuleMain::Refuse("入力項目が不足しています。"), std::nullopt;
    struct Field {
        std::string* box;
        // This is the name put into the message and need not be the column: 繁茂範囲 is stored in
        // 横断位置.
        const char* name;
        const char* column; // of a value that may be Null; none for the record's key
        const quantities::Quantity& quantity;
    };
    // A patch at its bank's pile is at 0; its sizes are above 0.
    const Field fields[] = {{&b.distance, "距離標", nullptr, quantities::Distance},
                            {&b.position, "繁茂範囲", "横断位置", quantities::PatchPosition},
                            {&b.year, "測量年度", nullptr, quantities::Year},
                            {&b.width, "植生幅", "植生幅", quantities::Size},
                            {&b.length, "植生長さ", "植生長さ", quantities::Size},
                            {&b.height, "植生高さ", "植生高さ", quantities::TreeHeight},
                            {&b.branches, "枝下長さ", "枝下高さ", quantities::Offset}};
    // Empty where a 修正 leaves a Null as it is.
    std::optional<double> v[std::size(fields)];
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const Field& field = fields[i];
        const std::string notNumber = std::string(field.name) + "が数値ではありません";
        if (field.column) {
            // Two levels of optional: an empty outer one means the box was refused, an empty inner
            // one means the stored Null is kept and is passed on to v.
            const auto value = NumberOrKeptNull(model_, command == Command::Modify, field.column, *field.box, notNumber,
                                                field.quantity);
            if (!value)
                return std::nullopt;
            v[i] = *value;
        } else if (!(v[i] = NumberOrRefuse(*field.box, notNumber, field.quantity)))
            return std::nullopt;
    }
    // Distance and year have no column, so the loop has already returned if either is empty and
    // both can be dereferenced here.
    SyokuseiValues c{float(*v[0]), int(RoundedInt(*v[2])), {}};
    if (v[1])
        c.patch.position = SignedPosition(b.bank, float(*v[1]));
    else
        c.patch.position.reset();
    // An empty optional stays empty in the assignment, so a kept Null reaches taken and store as
    // such.
    c.patch.width = v[3], c.patch.length = v[4], c.patch.height = v[5], c.patch.branches = v[6];
    c.patch.density = b.density, c.patch.tree = b.tree;
    c.patch.division = riverCode();
    if (!c.patch.division)
        return std::nullopt;
    return c;
}

bool SyokuseiEditor::taken(const SyokuseiValues& c, std::optional<std::int32_t> except) const
{
    // Null matches only an empty value: a stored Null against 0 is different, and so is a stored
    // 3.5 against an empty value.
    const auto same = [](const jet::Value& stored, const std::optional<float>& value) {
        return stored.isNull() ? !value : value && stored.toSingle() == *value;
    };
    auto rows = state_.gdbMaster->openRecordset(
        "SELECT * FROM 河川マスターテーブル INNER JOIN 植生テーブル ON 植生テーブル.レコード情報 = 河川マスターテーブル.レコード情報 "
        "WHERE 支流名 = ? AND 情報管理フラグ = 5",
        jet::RecordsetType::Snapshot, {riverName_});
    // Compared as singles, the precision checked narrows to, so a typed 0.1 can equal a stored
    // single 0.1. The record named by except is passed over, or an unchanged record would count as
    // its own duplicate.
    for (; !rows.isEOF(); rows.MoveNext())
        if ((!except || rows["レコード情報"].toLong() != *except) && rows["距離標"].toSingle() == c.distance &&
            rows["測量年度"].toSingle() == float(c.year) && same(rows["横断位置"], c.patch.position) &&
            same(rows["植生幅"], c.patch.width) && same(rows["植生長さ"], c.patch.length) &&
            same(rows["植生高さ"], c.patch.height) && same(rows["枝下高さ"], c.patch.branches) &&
            rows["繁茂タイプ"].toInt() == c.patch.density && rows["樹タイプ"].toInt() == c.patch.tree)
            return true;
    return false;
}

void SyokuseiEditor::add(jet::Database& master, std::int32_t id, const SyokuseiValues& values)
{
    // Both rows get the same id, which the join in taken relies on; a master row without its patch
    // row would not be found there.
    InsertMasterRow(master, masterRow(id, values.distance, values.year));
    InsertPatch(master, id, values.patch);
}

void SyokuseiEditor::store(jet::Database& master, std::int32_t id, SyokuseiValues& values)
{
    // Needs a current record: its row is what the new values are set against in both tables. The
    // flag in the condition keeps the first update off a master row of another kind.
    const jet::Recordset& shown = model_.Current();
    ChangedFromShown(shown, {{"支流名", riverName_}, {"距離標", values.distance}, {"測量年度", values.year}})
        .Update(master, "河川マスターテーブル", "レコード情報 = ? AND 情報管理フラグ = ?", {id, recordKind_.flag});
    UpdatePatch(master, id, values.patch, &shown);
}

} // namespace pellock
