#pragma once
// Numbers in the text boxes and lists of the condition and sediment-input editors. A value
// shown for editing is numbers::ShortestText, so that a list's texts compare exactly with
// what is stored.
#include <cstdint>
#include <string>

namespace editvalues {

// The box as a 32-bit real; false when it is not a number.
[[nodiscard]] bool ReadSingle(const std::string& text, float& out);
// The box as a whole number within [lowest, highest]; false when it is not a number, has a
// fraction or does not fit.
[[nodiscard]] bool ReadWhole(const std::string& text, std::int32_t& out, std::int32_t lowest = INT32_MIN,
                             std::int32_t highest = INT32_MAX);

} // namespace editvalues
