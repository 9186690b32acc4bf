#include "engines/hq/vistel.h"

namespace vistel {

namespace {

// A section without a curve shows its B as asterisks, the mark the list has always had.
eng::Formatted curveB(float b)
{
    return b == kNoFit ? eng::Formatted(std::string(8, '*')) : eng::fmtF(b, 8, 2);
}

// After the correlation of a section without a curve, why it has none; of a section with one
// whose bank has no capacity, which input its level lacks.
std::string noCapacity(const VistelModel& m, std::size_t j)
{
    if (j < m.CurveFit.size() && m.CurveFit[j] != SectionFit::Fits)
        return std::string("  H-Q 曲線なし: ") + noCurveReason(m.CurveFit[j]);
    if (j < m.LevelsMissing.size() && m.LevelsMissing[j])
        return "  流下能力なし: " + noCapacityReason(m.LevelsMissing[j]);
    return {};
}

// After the correlation of a section with a curve, its coefficients to every digit they hold:
// the result list computes a lowered level's capacity from the curve the run fitted, not from
// the rounded A and B printed before.
eng::Formatted exactCurve(const VistelModel& m, std::size_t j)
{
    if (j < m.CurveFit.size() && m.CurveFit[j] != SectionFit::Fits)
        return {};
    if (m.CurveB[j] == kNoFit)
        return {};
    return eng::fmtE(m.CurveA[j], 16, 9) + eng::fmtE(m.CurveB[j], 16, 9);
}

} // namespace

void PRINT(const VistelModel& m, eng::LineWriter& out)
{
    for (const std::string& title : m.CaseTitle)
        out.line(" " + title);
    out.line(" ");
    out.line(std::string(" ") + "距離標     流下能力   流下能力     " + "        係数                 相関係数");
    out.line(std::string(" ") + "   (KM)     左岸 M3/S 右岸 M3/S    " + "       A             B           R    ");
    for (std::size_t j = 0; j < static_cast<std::size_t>(m.SectionCount); ++j) {
        if (j % 20 == 0)
            out.line(" ");
        out.line(" " + eng::fmtA(m.KmLabel[j], 10) + eng::fmtF(m.CapacityLeft[j], 10, 0) +
                 eng::fmtF(m.CapacityRight[j], 10, 0) + eng::fmtX(5) + "Q=" + eng::fmtF(m.CurveA[j], 10, 1) +
                 "*( H " + (m.CurveB[j] > 0.0f ? "+" : " ") + curveB(m.CurveB[j]) + ")**2" +
                 eng::fmtF(m.CurveR[j], 9, 3) + exactCurve(m, j) + noCapacity(m, j));
    }
}

void OUTDSK(const VistelModel& m, eng::LineWriter& out)
{
    out.line(eng::fmtI(m.SectionTotal, 5) + eng::fmtI(m.RiverCount, 5));
    for (std::size_t r = 0; r < static_cast<std::size_t>(m.RiverCount); ++r)
        out.line(eng::fmtA(m.RiverName[r], 19) + eng::fmtI(m.RiverFirstSection[r], 5) +
                 eng::fmtI(m.RiverLastSection[r], 5));
    for (std::size_t j = 0; j < static_cast<std::size_t>(m.SectionCount); ++j)
        out.line(eng::fmtA(m.KmLabel[j], 10) + eng::fmtF(m.CapacityLeft[j], 10, 0) +
                 eng::fmtF(m.CapacityRight[j], 10, 0));
}

} // namespace vistel
