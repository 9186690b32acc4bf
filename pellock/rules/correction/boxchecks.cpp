#include "pellock/rules/correction/boxchecks.h"

#include "valmora/ground/common/messages.h"
#include "pellock/rules/registration/modulemain.h"
#include "valmora/ground/common/numbers.h"

namespace pellock {

void ZeroIfEmpty(std::initializer_list<std::string*> boxes)
{
    for (std::string* box : boxes)
        if (box->empty())
            box->assign(1, '0');
}

std::optional<double> NumberOrRefuse(const std::string& text, const std::string& message)
{
    if (!numbers::IsNumeric(text)) {
        ModuleMain::Refuse(message);
        return std::nullopt;
    }
    return numbers::Val(text);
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
