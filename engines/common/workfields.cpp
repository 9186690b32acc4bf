/*
 * Judges a value by the text its field would hold.
 */
#include "engines/common/workfields.h"

namespace eng {

bool carries(const WorkField& field, double value)
{
    const Formatted text = write(field, value);
    if (text.overflowed())
        return false;
    // 0.0004 written as 0.000 has no digit 1-9, so is lost.
    return value == 0 || text.text().find_first_not_of(" -+.0") != std::string::npos;
}

} // namespace eng
