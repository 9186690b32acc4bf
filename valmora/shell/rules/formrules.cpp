/*
 * Holds the decisions of the small dialogs and the page and window arithmetic as functions without
 * widgets, so they can be tested alone. Only the Accept with a refusal shows anything: a warning
 * box.
 */
#include "valmora/shell/rules/formrules.h"

#include "shared/common/basString2.h"
#include "shared/common/numbers.h"
#include "platform/msg/msg.h"
#include "platform/text/trim.h"

#include <algorithm>
#include <cmath>

namespace basControlTool {

std::int16_t IsRecordsetEmpty(const jet::Recordset& rs)
{
    return rs.isBOF() && rs.isEOF() && rs.RecordCount() == 0 ? 1 : 0;
}

} // namespace basControlTool

namespace fdlgDblRules {

// Three decimals with the padding trimmed: 0.5 becomes "0.500".
std::string ValueText(double value) { return text::Trim(basString2::Format10Col3(value)); }
std::optional<double> Accept(const std::string& text) { return numbers::Convert(text); }

std::optional<double> Accept(const std::string& text, const Refusal& refusal)
{
    const auto value = Accept(text);
    // A text that is no number returns without a box, and an empty refusal function accepts each
    // number.
    if (!value || !refusal)
        return value;
    if (const std::string refused = refusal(*value); !refused.empty()) {
        msg::box(refused, msg::Exclamation, std::string("警告"));
        return std::nullopt;
    }
    return value;
}

} // namespace fdlgDblRules

namespace frmPitchRules {

int OptionOf(std::int16_t pitch)
{
    switch (pitch) {
    case 2:
        return 1;
    case 3:
        return 2;
    case 5:
        return 3;
    case 10:
        return 4;
    default:
        return 0;
    }
}

std::int16_t PitchOf(int option)
{
    static const std::int16_t captions[] = {1, 2, 3, 5, 10};
    // An index outside 0 to 4, such as -1 for no choice, gives pitch 1.
    return option >= 0 && option < 5 ? captions[option] : captions[0];
}

} // namespace frmPitchRules

namespace ListEditRules {
bool WritesColumn(std::int16_t col) { return col == 3 || col == 4; }
} // namespace ListEditRules

// Compares the proportions of page and picture. 1024x768 on 1000x700 gives 1.07, so height limits:
// 700 high, 933 wide. 1920x1080 gives 0.80, so width limits: 1000 wide, 562.5 rounded to 563 high.
// No size may be 0.
PrintSize FitOnPage(double pageWidth, double pageHeight, double pictureWidth, double pictureHeight)
{
    if ((pageWidth / pageHeight) * (pictureHeight / pictureWidth) >= 1)
        return {std::lround(pageHeight * pictureWidth / pictureHeight), std::lround(pageHeight)};
    return {std::lround(pageWidth), std::lround(pageWidth * pictureHeight / pictureWidth)};
}

int TwipsToPixels(double twips) { return int(std::lround(twips / TwipsPerPixel)); }

// Each margin is rounded by itself. At 15 twips per pixel, 10, 20 and 370 twips become 1, 1 and 25
// pixels.
ScreenRect MainWindowPlacement(const ScreenRect& available)
{
    return {available.x + TwipsToPixels(10), available.y + TwipsToPixels(10), available.width - TwipsToPixels(20),
            available.height - TwipsToPixels(370)};
}
