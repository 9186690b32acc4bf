#include "valmora/calc/document/editvalues.h"

#include "shared/common/numbers.h"
#include "shared/common/storedvalue.h"

#include <charconv>
#include <cmath>

namespace editvalues {

namespace {

// A box may hold thousands commas ("1,200"); the number reads through them.
std::string withoutCommas(std::string text)
{
    std::erase(text, ',');
    return text;
}

} // namespace

std::string ShortestText(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool ReadSingle(const std::string& text, float& out)
{
    if (!numbers::IsNumeric(text))
        return false;
    const double value = numbers::Val(withoutCommas(text));
    if (storedvalue::Check(value, storedvalue::Column::Single) != storedvalue::Fault::None)
        return false;
    out = float(value);
    return true;
}

bool ReadWhole(const std::string& text, std::int32_t& out, std::int32_t lowest, std::int32_t highest)
{
    if (!numbers::IsNumeric(text))
        return false;
    // A fraction is refused, not rounded: 9.6 years is not a count of years.
    const double value = numbers::Val(withoutCommas(text));
    if (value != std::trunc(value) || !(value >= double(lowest) && value <= double(highest)))
        return false;
    out = std::int32_t(value);
    return true;
}

} // namespace editvalues
