/*
 * Cuts the caller's choice of blanks off both ends; blanks alone give an empty string.
 */
#include "platform/text/trim.h"

namespace text {

std::string Trim(std::string_view s, std::string_view blanks)
{
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(blanks) - first + 1));
}

} // namespace text
