/*
 * Turns box text into numbers, writing the output only on success, so a refused text leaves the
 * caller's value as it was.
 */
#include "valmora/calc/document/editvalues.h"

#include "shared/common/numbers.h"
#include "shared/common/storedvalue.h"

#include <cmath>

namespace editvalues {

bool ReadSingle(const std::string& text, float& out)
{
    const auto value = numbers::Convert(text);
    if (!value || storedvalue::Check(*value, storedvalue::Column::Single) != storedvalue::Fault::None)
        return false;
    out = float(*value);
    return true;
}

bool ReadWhole(const std::string& text, std::int32_t& out, std::int32_t lowest, std::int32_t highest)
{
    // A fraction is refused, not rounded: 9.6 years is not a count of years.
    const auto value = numbers::Convert(text);
    // The range is tested on the double because casting one outside int32 is undefined: with the
    // default limits, 2147483648 is refused here.
    if (!value || *value != std::trunc(*value) || !(*value >= double(lowest) && *value <= double(highest)))
        return false;
    out = std::int32_t(*value);
    return true;
}

} // namespace editvalues
