/*
 * Runs the routines in their fixed order: FILSET supplies the paths opened here, and DREAD fills
 * the model before the three writers read it.
 */
#include "engines/dbplot/wendar.h"

namespace wendar {

void RunWendar(eng::RunFrame& frame)
{
    WendarModel m;
    FILSET(m, frame);
    eng::FixedFile sections = eng::FixedFile::read(m.SectionPath);
    eng::LineWriter oudan(m.OudanPath), flow(m.FlowPath), list(m.ListPath);
    DREAD(m, sections, frame);
    O_OUT(m, oudan);
    J_OUT(m, flow);
    LIST(m, list);
    oudan.close();
    flow.close();
    list.close();
}

} // namespace wendar
