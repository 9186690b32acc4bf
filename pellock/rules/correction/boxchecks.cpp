#include "pellock/rules/correction/boxchecks.h"

#include "shared/common/messages.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"
#include "shared/store/distance.h"

namespace pellock {

void ZeroIfEmpty(std::initializer_list<std::string*> boxes)
{
    for (std::string* box : boxes)
        if (box->empty())
            box->assign(1, '0');
}

std::optional<double> NumberOrRefuse(const std::string& text, const std::string& notNumber,
                                     const storedvalue::Range& range, storedvalue::Column column)
{
    if (!numbers::IsNumeric(text)) {
        ModuleMain::Refuse(notNumber);
        return std::nullopt;
    }
    const double value = numbers::Val(text);
    const storedvalue::Fault fault = storedvalue::Check(value, column, range);
    if (fault == storedvalue::Fault::None)
        return value;
    if (fault == storedvalue::Fault::NotNumber)
        ModuleMain::Refuse(notNumber);
    else {
        const std::string suffix = "が数値ではありません";
        const std::string field =
            notNumber.ends_with(suffix) ? notNumber.substr(0, notNumber.size() - suffix.size()) : notNumber;
        ModuleMain::Refuse(storedvalue::Message(storedvalue::Style::Pellock, field, fault));
    }
    return std::nullopt;
}

int RiverCode(jet::Database& master, const std::string& river, const std::string& chosenMainRiver)
{
    const jet::Value settings = master.scalar("SELECT 本流名 FROM 河川情報テーブル WHERE 支流名 = ? ORDER BY rowid", {river});
    const std::string main = settings.isNull() || settings.toString().empty() ? chosenMainRiver : settings.toString();
    return main == river ? 0 : 1;
}

bool ConfirmDelete()
{
    return msg::box("このデータを削除しますか？", msg::YesNo | msg::Question, std::string("確認")) == msg::Yes;
}

bool ConfirmDeleteAll(const std::string& river)
{
    return msg::box(river + "のデータを一括削除しますか？", msg::YesNo | msg::Question, std::string("確認")) == msg::Yes;
}

} // namespace pellock
