#include "valmora/features/rules/bedmaterial.h"

#include "valmora/features/rules/featurecommon.h"
#include "shared/store/dbaccess.h"
#include "shared/common/messages.h"
#include "platform/msg/msg.h"

#include <cmath>
#include <limits>

using features::BoxValue;

namespace {

constexpr std::int32_t kBedMaterialViewBit = 0x4;

// The material boxes' columns, which also name the boxes in a refusal.
const char* const kMaterialColumns[Form18Rules::kBoxes] = {
    "粒径加積(d10)", "粒径加積(d20)", "粒径加積(d30)", "粒径加積(d40)", "粒径加積(d50)",
    "粒径加積(d60)", "粒径加積(d70)", "粒径加積(d80)", "粒径加積(d90)", "粒径加積(d100)",
    "平均粒径",      "代表粒径",      "密度",
};

} // namespace

void Form18Rules::Fm18_Read(const std::string& riverName, const std::string& distanceText)
{
    const auto below = features::WithinOneKmBelow(BoxValue(distanceText));
    glngKasyoRecInfo = -1;
    try {
        // Fields 0 to 3: 距離標, レコード情報, 本支流区分, 採取位置; then the boxes in order.
        auto c = work().openCursor("SELECT TOP 1 m.距離標, b.* FROM 河川マスターテーブル AS m INNER JOIN "
                                  "河床材料テーブル AS b ON m.レコード情報 = b.レコード情報 WHERE m.支流名 = ? AND "
                                  "m.距離標 > ? AND m.距離標 < ? AND m.情報管理フラグ = 4 ORDER BY m.距離標 DESC",
                                  {riverName, below.low, below.high});
        if (!c.next())
            return;
        glngKasyoRecInfo = std::int32_t(c.value(1).toLong());
        river = riverName;
        distance = features::BoxText(c.value(0).toDouble());
        const double p = c.value(3).toDouble();
        bank = p >= 0 ? "左岸" : "右岸";
        position = features::BoxText(std::fabs(p));
        for (int i = 0; i < kBoxes; ++i)
            material[std::size_t(i)] = features::BoxText(c.value(4 + i).toDouble());
        changed = false;
    } catch (...) {
        mdlMsgBox::RunErrorBox("Fm18_Read", msg::programTitle());
    }
}

bool Form18Rules::ChkKasyo() const
{
    // Grain sizes are never negative; a sediment heavier than water has a density above 1.
    const storedvalue::Range size = storedvalue::Range::FromZero();
    const storedvalue::Range density{1.0, std::numeric_limits<double>::infinity(), true};
    if (!features::CheckBoxes({features::DistanceBox(distance, work(), river), {&position, "採取位置", size}}))
        return false;
    for (int i = 0; i < kBoxes; ++i) {
        const std::string& text = material[std::size_t(i)];
        // An emptied box is no size of 0: the grading curve the engines read would take it as one.
        if (text.find_first_not_of(' ') == std::string::npos) {
            msg::box(std::string(kMaterialColumns[i]) + "が入力されていません。", msg::OkOnly, std::string(10, ' '));
            return false;
        }
        const bool isDensity = i == kDensityBox;
        if (!features::CheckBoxes({{&text, kMaterialColumns[i], isDensity ? density : size,
                                    storedvalue::Column::Single, isDensity ? "\r\n\r\n入力できる範囲：1 を超える値" : ""}}))
            return false;
    }
    // The grading curve's sizes d10 .. d100 rise (or stay) with the share passing.
    for (int i = 1; i < kCurveBoxes; ++i)
        if (BoxValue(material[std::size_t(i)]) < BoxValue(material[std::size_t(i - 1)])) {
            msg::box(std::string(kMaterialColumns[i]) + "が" + kMaterialColumns[i - 1] + "より小さくなっています。",
                     msg::OkOnly, std::string(10, ' '));
            return false;
        }
    return true;
}

bool Form18Rules::Close()
{
    if (!changed)
        return true;
    if (!ChkKasyo())
        return false;
    if (features::RefuseBlankDistance(distance))
        return false;
    std::string sql = "UPDATE 河床材料テーブル SET 採取位置 = ?";
    std::vector<jet::Value> values{features::SignedPosition(bank, position)};
    for (int i = 0; i < kBoxes; ++i) {
        sql += ", " + jet::quoteName(kMaterialColumns[i]) + " = ?";
        values.emplace_back(float(BoxValue(material[std::size_t(i)])));
    }
    values.emplace_back(glngKasyoRecInfo);
    const bool saved = mdlDb::RunAction(ws(), "Fm18 Cmd1", [&] {
        work().execute(sql + " WHERE レコード情報 = ?", values);
        work().execute("UPDATE 河川マスターテーブル SET 距離標 = ? WHERE 情報管理フラグ = 4 AND レコード情報 = ?",
                      {float(BoxValue(distance)), glngKasyoRecInfo});
    });
    if (!saved)
        return false;
    state_.OpenViewFlags &= ~kBedMaterialViewBit;
    return true;
}

bool Form18Rules::Delete()
{
    if (!mdlMsgBox::Confirm("削除していいですか。"))
        return false;
    const bool deleted = mdlDb::RunAction(ws(), "Fm18 Cmd2", [&] {
        work().execute("DELETE FROM 河床材料テーブル WHERE レコード情報 = ?", {glngKasyoRecInfo});
        work().execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ = 4 AND レコード情報 = ?", {glngKasyoRecInfo});
    });
    if (!deleted)
        return false;
    state_.OpenViewFlags &= ~kBedMaterialViewBit;
    return true;
}
