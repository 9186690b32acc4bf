#include "valmora/shell/rules/formrules.h"

#include "valmora/ground/common/basString2.h"
#include "valmora/ground/common/numbers.h"
#include "platform/text/trim.h"

#include <algorithm>
#include <cmath>

namespace {

// The old runtime's conversion of a text to a number: whole-text numbers only (thousands
// commas allowed); none otherwise.
std::optional<double> convert(const std::string& text)
{
    if (!numbers::IsNumeric(text))
        return std::nullopt;
    std::string plain;
    std::copy_if(text.begin(), text.end(), std::back_inserter(plain), [](char c) { return c != ','; });
    return numbers::Val(plain);
}

} // namespace

std::string clsZvSpbInt::Up()
{
    const float next = float(std::nearbyint(gintValue + 1));
    if (next <= gintMax)
        gintValue = next;
    return numbers::Text(gintValue);
}

std::string clsZvSpbInt::Down()
{
    if (gintValue - 1 >= gintMin)
        gintValue = gintValue - 1;
    return numbers::Text(gintValue);
}

bool clsZvSpbInt::InRange(const std::string& value, std::int16_t& converted) const
{
    auto number = convert(value);
    if (!number)
        return false;
    const double rounded = std::nearbyint(*number); // halves to even, as the conversion did
    if (rounded < -32768 || rounded > 32767)
        return false;
    converted = std::int16_t(rounded);
    return converted >= gintMin && converted <= gintMax;
}

std::int16_t clsZvSpbInt::SetValue(const std::string& value)
{
    std::int16_t converted = 0;
    if (!InRange(value, converted))
        return 0;
    gintValue = converted;
    return -1;
}

std::string clsZvSpbSng::Up()
{
    if (psngValue + 1 <= psngMax)
        psngValue = psngValue + 1;
    return numbers::Text(psngValue);
}

std::string clsZvSpbSng::Down()
{
    if (psngValue - 1 >= psngMin)
        psngValue = psngValue - 1;
    return numbers::Text(psngValue);
}

bool clsZvSpbSng::InRange(const std::string& value, float& converted) const
{
    auto number = convert(value);
    if (!number || std::fabs(*number) > 3.402823e38)
        return false;
    converted = float(*number);
    return converted >= psngMin && converted <= psngMax;
}

std::int16_t clsZvSpbSng::SetValue(const std::string& value)
{
    float converted = 0;
    if (!InRange(value, converted))
        return 0;
    psngValue = converted;
    return -1;
}

namespace basControlTool {

std::int16_t IsRecordsetEmpty(const jet::Recordset& rs)
{
    return rs.isBOF() && rs.isEOF() && rs.RecordCount() == 0 ? 1 : 0;
}

} // namespace basControlTool

namespace fdlgDblRules {

std::string ValueText(double value) { return text::Trim(basString2::Format10Col3(value)); }
std::optional<double> Accept(const std::string& text) { return convert(text); }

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
    return option >= 0 && option < 5 ? captions[option] : captions[0];
}

} // namespace frmPitchRules

namespace ListEditRules {
bool WritesColumn(std::int16_t col) { return col == 3 || col == 4; }
} // namespace ListEditRules

PrintSize FitOnPage(double pageWidth, double pageHeight, double pictureWidth, double pictureHeight)
{
    if ((pageWidth / pageHeight) * (pictureHeight / pictureWidth) >= 1)
        return {std::lround(pageHeight * pictureWidth / pictureHeight), std::lround(pageHeight)};
    return {std::lround(pageWidth), std::lround(pageWidth * pictureHeight / pictureWidth)};
}

int TwipsToPixels(double twips) { return int(std::lround(twips / TwipsPerPixel)); }

ScreenRect MainWindowPlacement(const ScreenRect& available)
{
    return {available.x + TwipsToPixels(10), available.y + TwipsToPixels(10), available.width - TwipsToPixels(20),
            available.height - TwipsToPixels(370)};
}
