/*
 * Checks a typed survey year and settles what an import stores where a record says 9999. YearFor
 * hands other years back as they are; at the first 9999 it asks whether to change the year and, on
 * Yes, runs the form callback. The outcome stays in choice_ and entered_, so one SurveyYearChoice
 * has to serve the whole import.
 */
#include "pellock/rules/registration/surveyyear.h"
#include "shared/common/quantities.h"

#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"

#include <ctime>

namespace pellock {

std::optional<std::int16_t> NendoFormRules::cmdOK_Click(const std::string& text, int currentYear)
{
    const auto typed = numbers::Convert(text);
    if (!typed)
        return ModuleMain::Refuse("数値を入力してください。"), std::nullopt;
    const double year = *typed;
    // Tested before the stored range, so 40000 is refused as a future year, and so is 9999 typed
    // into the form while the current year is below it.
    if (year > currentYear)
        return ModuleMain::Refuse("現在より未来の数値は無効です。"), std::nullopt;
    const storedvalue::Fault fault = quantities::Check(quantities::Year, year, storedvalue::Column::Integer);
    // A fraction would be stored as another year.
    if (fault == storedvalue::Fault::NotWhole)
        return ModuleMain::Refuse(storedvalue::Message(storedvalue::Style::Pellock, "測量年度", fault)), std::nullopt;
    if (fault != storedvalue::Fault::None)
        return ModuleMain::Refuse("1900年以前は有効範囲外です。"), std::nullopt;
    // The checks above leave a whole year within the quantity's range, so the cast to 16 bits
    // loses nothing.
    return std::int16_t(year);
}

bool NendoFormRules::cmdCancel_Click()
{
    return msg::box("測量年度は9999年のままでよろしいですか？", msg::YesNo | msg::Question, std::string("確認")) == msg::Yes;
}

int NendoFormRules::CurrentYear()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

SurveyYearChoice::SurveyYearChoice(std::string title, std::function<std::optional<std::int16_t>()> showNendoForm)
    : title_(std::move(title)), showNendoForm_(std::move(showNendoForm))
{
}

std::string SurveyYearChoice::YearFor(const std::string& yearText)
{
    if (ModuleMain::Trimmed(yearText) != "9999")
        return yearText;
    if (choice_ == Choice::NotAsked) {
        // Set before the question, so that No and a form closed without a year both end as Kept;
        // an entered year replaces it below.
        choice_ = Choice::Kept;
        if (msg::box("測量年度に9999年がありました。\r測量年度を変更しますか？", msg::YesNo | msg::Question, title_) == msg::Yes)
            if (auto year = showNendoForm_()) {
                choice_ = Choice::Entered;
                entered_ = *year;
            }
    }
    return choice_ == Choice::Entered ? std::to_string(entered_) : "9999";
}

} // namespace pellock
