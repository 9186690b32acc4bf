/*
 * Fills the position search's lists and checks its fields before a target window is opened.
 * Preparing a kind reads the river list from the index database, then a proposed river from the
 * work database, and ends in the river choice, which loads that river's distances. The steps share
 * the public texts and lists, so DispKind and riverText must be set before the distances are read.
 * A refused read stops the chain with false.
 */
#include "valmora/positionsearch/rules/form7rules.h"

#include "shared/common/messages.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "valmora/shell/rules/screens.h"

namespace {

const char* captionOf(int kind)
{
    switch (kind) {
    case 0:
    case 8:
        return "計画河道断面";
    case 1:
    case 9:
        return "現況河道断面";
    case 2:
    case 10:
        return "河床材料";
    case 3:
    case 11:
        return "植生";
    case 6:
        return "計画平面図";
    case 7:
        return "現況平面図";
    default:
        return nullptr;
    }
}

} // namespace

// Gives 0 for kinds outside 0 to 11 as well as for 4 and 5. Kind 9 gives 3, as do 1 and 7, so
// these three list the same distances for a river.
int Form7Rules::FlagOf(int kind)
{
    static const int flags[] = {2, 3, 4, 5, 0, 0, 2, 3, 2, 3, 4, 5};
    return kind >= 0 && kind < 12 ? flags[kind] : 0;
}

bool Form7Rules::Fm7_Disp(int kind)
{
    // A kind without a caption, such as 4, keeps the one set before.
    if (const char* text = captionOf(kind))
        caption = text;
    DispKind = kind;
    // A refused read ends the search with its one box: the next read would only wait again.
    if (!mdlMsgBox::Trapped("ComboAddItem2", msg::programTitle(), [&] {
        riverItems.clear();
        // The reach's main river comes first.
        for (auto c = index_().openCursor("SELECT 支流河川名 FROM 計算区間測量年度テーブル ORDER BY rowid"); c.next();)
            riverItems.push_back(c.value(0).toString());
        if (!riverItems.empty())
            riverText = riverItems.front();
    }))
        return false;
    if (!mdlMsgBox::Trapped("Combo2_Change", msg::programTitle(), [&] {
        // The open reach's river is proposed when it has rows, else the first river that has.
        const jet::Value first = work_().scalar(
            "SELECT 支流名 FROM 河川マスターテーブル GROUP BY 支流名 ORDER BY 支流名 <> ?, 支流名",
            {riverItems.empty() ? std::string() : riverItems.front()});
        // Null means the table has no river at all; the text taken from the reach's list then
        // stays.
        if (!first.isNull())
            riverText = first.toString();
    }))
        return false;
    return RiverChosen();
}

bool Form7Rules::RiverChosen()
{
    distanceText = "0.0";
    return ComboAddItem();
}

bool Form7Rules::ComboAddItem()
{
    if (riverText.empty()) {
        msg::box("河川名を選択してください。");
        return true;
    }
    // Cleared before the flag is tested, so a kind with flag 0 ends with an empty list, not the
    // previous kind's.
    distanceItems.clear();
    const int flag = FlagOf(DispKind);
    if (flag == 0)
        return true;
    if (!mdlMsgBox::Trapped("ComboAddItem", msg::programTitle(), [&] {
        for (auto c = work_().openCursor("SELECT 距離標 FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = ? "
                                         "ORDER BY 距離標",
                                         {riverText, flag});
             c.next();)
            distanceItems.push_back(numbers::SingleText(c.value(0).toSingle()));
    }))
        return false;
    distanceText = "0.0";
    return true;
}

bool Form7Rules::Ok(PositionTargets& targets)
{
    if (riverText.empty()) {
        msg::box("表示河川名が選択されていません。", msg::OkOnly, std::string(10, ' '));
        return false;
    }
    if (distanceText.empty()) {
        msg::box("表示位置距離が入力されていません。", msg::OkOnly, std::string(" "));
        return false;
    }
    if (!numbers::IsNumeric(distanceText)) {
        msg::box("表示位置距離 数値チェックエラー", msg::OkOnly, std::string(10, ' '));
        return false;
    }
    // Set before Open, so the target already finds -1; a failed check above leaves the mode
    // untouched.
    state_.SectionEditMode = -1;
    switch (targets.Open(DispKind, riverText, distanceText)) {
    case PositionTargets::Outcome::Opened:
        return true;
    case PositionTargets::Outcome::NotFound:
        msg::box("該当データがありません。");
        return false;
    case PositionTargets::Outcome::NotAvailable:
    case PositionTargets::Outcome::Failed:
        return false;
    }
    return false;
}
