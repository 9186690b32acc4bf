/*
 * Decides which points a section drops and adds the riverbed run's own limit on buried weirs to
 * the common structure check.
 */
#include "engines/riverbed/structurefit.h"

#include "engines/common/fixed.h"

#include <cmath>

namespace durnel {

bool CloseToThePointBefore(const SectionPointYZ& before, const SectionPointYZ& point)
{
    return std::fabs(point.y - before.y) < 1.0f && std::fabs(point.z - before.z) < 1.0f && point.code == 0;
}

eng::StructureFault RiverbedStructureFault(int kind, const std::array<float, 7>& PSTR, float base)
{
    eng::StructureFault fault = eng::StructureFaultOf(kind, PSTR, base);
    // A common fault takes precedence. With base 25 a crest at 15 fails, and the negated test also
    // catches a NaN.
    if (fault.parameter == 0 && kind == 1 && !(PSTR[0] + kWeirChannelFull > base))
        fault = {1, "堰天端高=" + eng::fmtPlain(PSTR[0]) + " 最深河床高=" + eng::fmtPlain(base) +
                        " 下限=" + eng::fmtPlain(base - kWeirChannelFull)};
    return fault;
}

} // namespace durnel
