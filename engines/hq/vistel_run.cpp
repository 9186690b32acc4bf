#include "engines/hq/vistel.h"

namespace vistel {

void RunVistel(eng::RunFrame& frame)
{
    VistelModel m;
    DREAD(m, frame);
    // Both results are created before the fit: a fit that stops leaves them empty.
    eng::LineWriter hq(m.HqPath), ryuka(m.RyukaPath);
    CheckCases(m, frame);
    KEISAN(m, frame);
    QSET(m);
    LeaveOutFarExtrapolations(m);
    ReportNoCapacity(m, frame);
    PRINT(m, ryuka);
    OUTDSK(m, hq);
    ryuka.close();
    hq.close();
}

} // namespace vistel
