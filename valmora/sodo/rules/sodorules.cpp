/*
 * Checks the input of a batch change and applies it to every section of one river within a range
 * of distance marks. Valid_Input has to accept the input for the same mode before ChangeSections
 * runs, because the run reads the converted texts without testing them again. The constructor
 * fixes the river, its limits, the section flag and the coordinate table for all later calls.
 * Changes are made in one transaction, while sections that cannot be changed are skipped and
 * listed in the returned rows.
 */
#include "valmora/sodo/rules/sodorules.h"
#include "shared/common/quantities.h"

#include "shared/store/dbaccess.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/storedvalue.h"
#include "shared/store/workmdb.h"

#include <cmath>
#include <optional>

namespace sodo {

namespace {

// Both lists follow the zone order of Input, so index z means the same zone in the texts, the
// switches and the messages.
const std::array<const char*, 3> RoughnessFields = {"左岸粗度係数", "低水路粗度係数", "右岸粗度係数"};
const std::array<const char*, 3> OffsetFields = {"左岸 高さ(m)", "低水路 高さ(m)", "右岸 高さ(m)"};

void warn(const std::string& text) { mdlMsgBox::MsgWarning(text, 0, msg::TrappedError{}); }

// The box's value as a Single; nothing when the text is not a number a Single holds.
std::optional<float> single(const std::string& text)
{
    const auto v = numbers::Convert(text);
    // A number can be valid as a double and still not fit a Single; such a value is treated like
    // text that is no number.
    if (!v || storedvalue::Check(*v, storedvalue::Column::Single) != storedvalue::Fault::None)
        return std::nullopt;
    return float(*v);
}

int Valid_SmallBig(const std::string& small, const std::string& big, const std::string& smallName,
                   const std::string& bigName, const std::string& group)
{
    const auto s = single(small), b = single(big);
    if (!s || !b) {
        warn(group + " が不正です。");
        return -1;
    }
    // The comparison is strict and made on Singles, so equal ends, or ends that round to the same
    // Single, are refused.
    if (!(*s < *b)) {
        warn(group + ": " + smallName + " < " + bigName + "を満たしていません。");
        return -1;
    }
    return 0;
}

int Valid_Single(const std::string& box, const std::string& field)
{
    if (!single(box)) {
        warn(field + " が不正です。");
        return -1;
    }
    return 0;
}

int Valid_Sodo0(const std::string& box, const std::string& field)
{
    if (Valid_Single(box, field) != 0)
        return -1;
    // Dereferencing is allowed because Valid_Single has just accepted the same text.
    if (!quantities::Accepts(quantities::ZoneRoughness, *single(box))) {
        warn(field + ": " + quantities::RangeText(quantities::ZoneRoughness) + "を満たしていません。");
        return -1;
    }
    return 0;
}

} // namespace

// The flag and the table name both come from danmenKind, which keeps the selected sections and the
// changed coordinates of one kind. The index database is needed only here, for the limits.
fdlgSodoRules::fdlgSodoRules(jet::Database& work, jet::Database& index, std::string mainRiver, std::string river,
                             SectionKind danmenKind)
    : work_(work), mainRiver_(std::move(mainRiver)), river_(std::move(river)), flag_(sectionkind::ToFlag(danmenKind)),
      table_(mdlWorkMdb::ZahyoTableName(danmenKind))
{
    lower = mdlIndexMdb::IdxDistBegin(index, river_);
    upper = mdlIndexMdb::IdxDistEnd(index, river_);
}

Input fdlgSodoRules::Initial() const
{
    Input input;
    input.from = lower ? numbers::SingleText(*lower) : "";
    input.to = upper ? numbers::SingleText(*upper) : "";
    return input;
}

std::string fdlgSodoRules::Note()
{
    return std::string(FromCaption) + " , " + ToCaption + " に設定した距離標位置は変更対象に含まれます。";
}

std::string fdlgSodoRules::HeightNote()
{
    return "現在の河床高を基準とした変位量を入力します。\n河床を上昇させるときは正数、掘削するときは負数を指定します。";
}

int fdlgSodoRules::Valid_Input(Mode mode, const Input& input) const
{
    // Has to come first: it guarantees that both texts convert, which the dereferences below rely
    // on.
    if (Valid_SmallBig(input.from, input.to, FromCaption, ToCaption, "区間") != 0)
        return -1;
    const float from = *single(input.from), to = *single(input.to);
    // A river without limits takes no range.
    if (!lower || !upper || !(*lower <= from && to <= *upper)) {
        warn(std::string("距離標最小(km): ≦ ") + FromCaption + " < " + ToCaption + " ≦ 距離標最大(km): を満たしていません。");
        return -1;
    }
    // Every zone's value is checked, also of a zone that is not changed.
    for (int z = 0; z < 3; ++z) {
        // Only the values of the chosen mode are looked at; a bad roughness does not stop a height
        // run.
        const int result = mode == Mode::Roughness ? Valid_Sodo0(input.roughness[z], RoughnessFields[z])
                                                   : Valid_Single(input.offset[z], OffsetFields[z]);
        if (result != 0)
            return -1;
    }
    return 0;
}

std::vector<ErrorRow> fdlgSodoRules::ChangeSections(Mode mode, const Input& input,
                                                    const std::function<void(int, int)>& progress)
{
    std::vector<ErrorRow> errors;
    const std::string table = jet::quoteName(table_);
    try {
        // The sections are read completely and the recordset is closed before the transaction
        // begins and the first row is changed.
        std::vector<std::pair<std::int32_t, float>> sections;
        auto rs = work_.openRecordset("SELECT レコード情報, 距離標 FROM 河川マスターテーブル WHERE 情報管理フラグ = ? AND "
                                      "支流名 = ? AND 距離標 >= ? AND 距離標 <= ? ORDER BY 距離標",
                                      jet::RecordsetType::Snapshot,
                                      {flag_, river_, *single(input.from), *single(input.to)});
        for (; !rs.isEOF(); rs.MoveNext())
            sections.emplace_back(std::int32_t(rs.field(0).toLong()), rs.field(1).toSingle());
        rs.Close();

        // Covers all sections. Leaving the block through an exception before commit() undoes the
        // sections already changed.
        jet::Transaction trans(work_);
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const auto [id, km] = sections[i];
            // Positions run from 0 to count - 1. The call is inside the try block, so an exception
            // thrown by the callback cancels the run as well.
            if (progress)
                progress(int(i), int(sections.size()));
            const auto zones = mdlWorkMdb::ZahyoCodeRanges(work_, table_, id);
            // A section whose zones cannot be determined is left out as a whole, and the run goes
            // on with the next one.
            if (!zones.message.empty()) {
                errors.push_back({numbers::SingleText(km), zones.message + "この断面への変更は行なわれませんでした。"});
                continue;
            }
            const std::array<std::pair<int, int>, 3> bounds = {
                {{zones.leftStart, zones.leftEnd}, {zones.lowStart, zones.lowEnd}, {zones.rightStart, zones.rightEnd}}};
            for (int z = 0; z < 3; ++z) {
                const auto [start, end] = bounds[z];
                // -1 marks a zone without a usable start or end; it is passed over without an
                // error row. Otherwise the end is exclusive: start 1 and end 5 change points 1 to
                // 4, so a boundary point is not changed twice.
                if (start == -1 || end == -1)
                    continue;
                if (mode == Mode::Roughness) {
                    if (input.roughnessOn[z])
                        work_.execute("UPDATE " + table + " SET 粗度係数 = ? WHERE レコード情報 = ? AND 順序 >= ? AND 順序 < ?",
                                      {*single(input.roughness[z]), id, start, end});
                    continue;
                }
                if (!input.offsetOn[z])
                    continue;
                // Kept as a double so that the sum below is rounded to Single only once.
                const double offset = *single(input.offset[z]);
                // Heights are changed point by point, unlike the roughness, since each new value
                // depends on the old one. The snapshot keeps the reading independent of the
                // updates made inside the loop.
                auto points = work_.openRecordset("SELECT 順序, 高さ FROM " + table +
                                                      " WHERE レコード情報 = ? AND 順序 >= ? AND 順序 < ? ORDER BY 順序",
                                                  jet::RecordsetType::Snapshot, {id, start, end});
                for (; !points.isEOF(); points.MoveNext()) {
                    const jet::Value height = points.field(1);
                    if (height.isNull()) // no height, nothing to raise
                        continue;
                    work_.execute("UPDATE " + table + " SET 高さ = ? WHERE レコード情報 = ? AND 順序 = ?",
                                  {float(height.toSingle() + offset), id, points.field(0)});
                }
            }
        }
        // Stays inside the try block so that a commit that throws is reported as a cancelled run.
        mdlMsgBox::NotDurableWarning(trans.commit());
    } catch (...) {
        mdlMsgBox::MsgWarning("一括変更に失敗しました。どの断面も変更されていません。");
        // Rows for skipped sections collected before the failure stay in the list ahead of this
        // one. The distance is empty because the row concerns the whole run.
        errors.push_back({"", "一括変更を取り消しました。"});
        return errors;
    }
    errors.push_back({"", "終了しました。"});
    return errors;
}

} // namespace sodo
