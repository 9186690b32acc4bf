// Result files Kasyores01.Dat .. Kasyores05.Dat: one block per output point.
#include "engines/riverbed/durnel.h"

#include "platform/text/cp932.h"

#include <cmath>

namespace durnel {

using eng::fmtE;
using eng::fmtF;

namespace {

// The values index m.io.res, so their order has to stay that of the files Kasyores01 to
// Kasyores05.
enum File { Bed = 0, Grading = 1, Volume = 2, Concentration = 3, Budget = 4 };

// Each header line is a five-character label and a field of 12, so a new count label must also
// have five characters to keep the columns.
void Header(Model& m, File f, const char* countLabel, int count)
{
    eng::LineWriter& w = m.io.res[f];
    w.line("Loop=" + eng::fmtI(m.LOOP, 12));
    w.line(" Sec=" + fmtE(m.TSEC, 12, 5));
    w.line(countLabel + eng::fmtI(count, 12));
}

// The first four bytes of the segment label; a double-byte character cut by them is
// written as a blank, never as half a character.
std::string Label(const Model& m, int I)
{
    return eng::fmtA(cp932::toUtf8(m.SEGCLS(I)), 4);
}

// Label, distance mark and one value per grain class.
void ClassBlock(Model& m, File f, const R2<MXK>& values, bool fixed)
{
    // A line is 4 + 10 + 10 * NK characters, 44 for three grain classes.
    Header(m, f, " Num=", m.NSEC);
    for (int I = 1; I <= m.NSEC; ++I) {
        eng::Formatted line = Label(m, I) + fmtF(m.XKM(I), 10, 3);
        for (int K = 1; K <= m.NK; ++K)
            line += fixed ? fmtF(values(K, I), 10, 3) : fmtE(values(K, I), 10, 5);
        m.io.res[f].line(line);
    }
}

eng::Formatted BudgetLine(const std::string& label, float bi, float bo, float si, float so, float dv, float in,
                       float out, float net)
{
    // Only the closing error and its percentage are written, not in, out and net themselves. With
    // in 10, out 7 and net 2 the error is 1, or 10 %.
    const float err = in - out - net;
    // Without inflow there is nothing to relate the error to, so the percentage is 0 and no
    // division by zero occurs.
    const float pct = in > 0 ? std::fabs(err / in * 100) : 0.0f;
    return label + fmtE(bi, 10, 3) + fmtE(bo, 10, 3) + fmtE(si, 10, 3) + fmtE(so, 10, 3) + fmtE(dv, 10, 3) +
           fmtE(err, 10, 3) + fmtF(pct, 10, 3);
}

} // namespace

void WTSOL5(Model& m)
{
    Header(m, Bed, " Num=", m.NSEC);
    for (int I = 1; I <= m.NSEC; ++I) {
        const float total = m.VBSUM(I) + m.VSSUM(I);
        m.io.res[Bed].line(Label(m, I) + fmtF(m.XKM(I), 10, 3) + fmtF(m.ZBINI(I), 10, 3) +
                           fmtF(m.ZBNEW(I), 10, 3) + fmtF(m.DZSUM(I), 10, 3) + fmtE(m.USTMX(I), 10, 5) +
                           fmtE(m.TAUMX(I), 10, 5) + fmtE(m.VBSUM(I), 10, 5) + fmtE(m.VSSUM(I), 10, 5) +
                           fmtE(total, 10, 5) + fmtE(m.BTOT(I), 10, 5));
    }
}

void WTSOL6(Model& m)
{
    ClassBlock(m, Grading, m.FNEW, true);
}

void WTSOL2(Model& m)
{
    ClassBlock(m, Volume, m.VK, false);
}

void WTSOL3(Model& m)
{
    ClassBlock(m, Concentration, m.CKOUT, false);
}

void WTSOL4(Model& m)
{
    // The count covers the segments only. The ALL line follows as one more, so a reader of the
    // block has to take NSEG + 1 lines.
    Header(m, Budget, "SNum=", m.NSEG);
    // A segment takes its label from its last section, ISEG(S).
    for (int S = 1; S <= m.NSEG; ++S)
        m.io.res[Budget].line(BudgetLine(Label(m, m.ISEG(S)), m.SEGBI(S), m.SEGBO(S), m.SEGSI(S), m.SEGSO(S),
                                         m.SEGDV(S), m.SEGIN(S), m.SEGOUT(S), m.SEGNET(S)));
    // The leading blank makes the label four characters wide, like the segment labels, which keeps
    // the columns aligned.
    m.io.res[Budget].line(BudgetLine(" ALL", m.TOTBI, m.TOTBO, m.TOTSI, m.TOTSO, m.TOTDV, m.TOTIN, m.TOTOUT,
                                     m.TOTNET));
}

} // namespace durnel
