// Pavlek: the flow engine of the flow batch.
#include "engines/flow/pavlek/pavlek.h"

int main()
{
    return eng::runEngine({"PAVLEK.INP", "Pavlek.err", "Pavlek.log", true}, pavlek::RunPavlek);
}
