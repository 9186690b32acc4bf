#pragma once
// Blanks cut from both ends of a text. The old runtime's Trim cut spaces only (a tab in a
// cell stays), so that is the default; readers of free-form files pass the blanks they allow.
#include <string>
#include <string_view>

namespace text {

inline constexpr std::string_view Spaces = " ";
inline constexpr std::string_view SpacesAndTabs = " \t";
inline constexpr std::string_view Whitespace = " \t\r\n";

std::string Trim(std::string_view s, std::string_view blanks = Spaces);

} // namespace text
