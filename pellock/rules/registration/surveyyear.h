#pragma once
// The survey year 9999 met by the store pass of an import (plan sections, present
// sections, vegetation): asked once per import, the answer kept for its later records.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pellock {

// NendoForm's rules: the year typed, checked against the current year.
struct NendoFormRules {
    // OK: the year, or nothing after the refusal box (the form stays).
    static std::optional<std::int16_t> cmdOK_Click(const std::string& text, int currentYear);
    // Cancel: asks whether 9999 stays; true when the form closes keeping it.
    static bool cmdCancel_Click();
    static int CurrentYear();
};

class SurveyYearChoice {
public:
    // `showNendoForm` runs the form: the year entered, or nothing when 9999 was kept.
    // `title` is the question's title, given by the kind.
    SurveyYearChoice(std::string title, std::function<std::optional<std::int16_t>()> showNendoForm);

    // The year to store for a record's year text: the text itself unless it is 9999.
    std::string YearFor(const std::string& yearText);

private:
    enum class Choice { NotAsked, Entered, Kept };
    std::string title_;
    std::function<std::optional<std::int16_t>()> showNendoForm_;
    Choice choice_ = Choice::NotAsked;
    std::int16_t entered_ = 0;
};

} // namespace pellock
