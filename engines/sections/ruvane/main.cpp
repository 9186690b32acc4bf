// Ruvane: the cross-section table builder of the flow run.
#include "engines/sections/ruvane/ruvane.h"

int main()
{
    eng::EngineTraits traits{"RUVANE.INP", "Ruvane.err", "Ruvane.log", true};
    return eng::runEngine(traits, [](eng::RunFrame& f) {
        ruvane::Model m;
        ruvane::RunRuvane(f, m);
    });
}
