// The order of a run.
#include "engines/flow/pavlek/pavlek.h"

namespace pavlek {

void RunPavlek(eng::RunFrame& frame)
{
    frame.OpenRunFiles();
    PavlekModel m;
    m.frame = &frame;
    FILSET(m);
    eng::FixedFile table = eng::FixedFile::read(m.paths.table);
    eng::FixedFile sections = eng::FixedFile::read(m.paths.sections);
    eng::FixedFile structures = eng::FixedFile::read(m.paths.structures);
    eng::FixedFile flags = eng::FixedFile::read(m.paths.supercritical);
    REDTBL(m, table);
    // Must come before RSHARYU, which stores its flags in the sections, and before
    // checkReachTable, which compares the reaches with the rivers and sections.
    DREAD(m, sections);
    REDSTR(m, structures);
    RSHARYU(m, flags);
    checkReachTable(m);

    CALC(m);
    CALH03(m);

    // Opened here only once the computation is through, so a stop in the readers or in CALC comes
    // before these writers exist.
    eng::LineWriter flowDsk(m.paths.flowDsk), results(m.paths.results), bends(m.paths.bends),
        bankVelocities(m.paths.bankVelocities);
    OUTDSK(m, flowDsk);
    PRINT1(m, results);
    PRINT2(m, bends);
    PRINT3(m, bankVelocities);
    for (eng::LineWriter* out : {&flowDsk, &results, &bends, &bankVelocities})
        out->close();
}

} // namespace pavlek
