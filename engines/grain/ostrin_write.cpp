/*
 * Writes the model as fixed-column text: one line of class diameters, then two lines for each
 * sample.
 */
#include "engines/grain/ostrin.h"

namespace ostrin {

void OUTPUT(const OstrinModel& m, eng::LineWriter& out)
{
    eng::Formatted classes = eng::fmtI(m.GrainClassCount, 2);
    for (float d : m.ClassDiameter)
        classes += eng::fmtE(d, 10, 4);
    out.line(classes);
    for (std::size_t s = 0; s < static_cast<std::size_t>(m.SampleCount); ++s) {
        eng::Formatted fractions =
            eng::fmtI(m.SampleCode[s], 1) + eng::fmtA(m.SampleRiver[s], 19) + eng::fmtF(m.SampleKm[s], 10, 3);
        for (float f : m.ClassFraction[s])
            fractions += eng::fmtF(f, 10, 3);
        out.line(fractions);
        // Three zero fields fill the first 30 columns, so the porosity ends at column 40 and the
        // layer thickness at column 50.
        out.line(eng::fmtF(0.0, 10, 3) + eng::fmtF(0.0, 10, 3) + eng::fmtF(0.0, 10, 3) +
                 eng::fmtF(m.Porosity[s], 10, 3) + eng::fmtF(m.ExchangeLayerThickness[s], 10, 3));
    }
}

} // namespace ostrin
