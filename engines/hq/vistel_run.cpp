#include "engines/hq/vistel.h"

namespace vistel {

void RunVistel(eng::RunFrame& frame)
{
    VistelModel m;
    DREAD(m, frame);
    // Both results are created before the fit, so that a stopped run leaves none of an
    // earlier one behind.
    eng::LineWriter hq(m.HqPath), ryuka(m.RyukaPath);
    CheckCases(m, frame);
    KEISAN(m, frame);
    QSET(m);
    PRINT(m, ryuka);
    OUTDSK(m, hq);
    ryuka.close();
    hq.close();
}

} // namespace vistel
