/*
 * Runs one table build in fixed order: FILSET supplies the paths the readers open, then set-up and
 * output work on the same model.
 */
#include "engines/sections/ruvane/ruvane.h"
#include "engines/sections/files/section_read.h"

namespace ruvane {

void RunRuvane(eng::RunFrame& frame, Model& m)
{
    frame.OpenRunFiles();
    FILSET(frame, m);
    sect::DREAD(frame, m.data, m.SectionPath, m.SectionKind);
    TREAD(frame, m);
    PREAD(m);
    SISUI(m);
    T_DAN(frame, m);
    DANSET(frame, m);
    TBLSET(frame, m);
    TBLOUT(m);
    AROUT(m);
}

} // namespace ruvane
