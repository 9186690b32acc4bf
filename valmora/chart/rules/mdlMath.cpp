/*
 * Rounding goes through text: the value is printed with n decimals, none when n is zero or below,
 * and parsed back.
 */
#include "valmora/chart/rules/mdlMath.h"

#include "shared/common/numbers.h"

#include <cmath>
#include <string>

namespace mdlMath {

double Log10(double x) { return std::log(x) / std::log(10.0); }

double ToDigits(double x, int n)
{
    const std::string picture = n > 0 ? "0." + std::string(static_cast<std::size_t>(n), '0') : "0";
    return numbers::Val(numbers::Format(x, picture));
}

} // namespace mdlMath
