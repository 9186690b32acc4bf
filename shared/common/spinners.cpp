/*
 * Steps a number up or down by one and takes typed text as its new value. Both spinners test text
 * in InRange and store it in SetValue, and the limits must be set before either is used. A step
 * that would cross a limit leaves the value alone instead of clamping to it.
 */
#include "shared/common/spinners.h"

#include "shared/common/numbers.h"

#include <cmath>
#include <optional>

namespace {

// The text as a single; none when it is not a number or overflows one.
std::optional<float> single(const std::string& text)
{
    auto number = numbers::Convert(text);
    if (!number || std::fabs(*number) > 3.402823e38)
        return std::nullopt;
    return float(*number);
}

} // namespace

std::string clsZvSpbInt::Up()
{
    // Rounding after the addition puts a fractional value on a whole number: 2.4 gives 3.4, then
    // 3.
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
    auto number = numbers::Convert(value);
    if (!number)
        return false;
    const double rounded = std::nearbyint(*number); // halves to even, as the conversion did
    // Must come before the cast, since converting a double that int16_t cannot hold is undefined.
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
    return numbers::SingleText(psngValue);
}

std::string clsZvSpbSng::Down()
{
    if (psngValue - 1 >= psngMin)
        psngValue = psngValue - 1;
    return numbers::SingleText(psngValue);
}

bool clsZvSpbSng::InRange(const std::string& value, float& converted) const
{
    auto number = single(value);
    if (!number)
        return false;
    // Written before the limits are tested, because SetValue may store it even when the answer is
    // false.
    converted = *number;
    return converted >= psngMin && converted <= psngMax;
}

std::int16_t clsZvSpbSng::SetValue(const std::string& value)
{
    float converted = 0;
    const bool within = InRange(value, converted);
    // The second reading tells a number outside the limits from text that is no number, where
    // converted is still 0.
    if (within || (outOfRange_ == OutOfRange::Taken && single(value)))
        psngValue = converted;
    return within ? -1 : 0;
}
