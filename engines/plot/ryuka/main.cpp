/*
 * Hands RunRyuka to eng::runEngine together with the name RYUKA.INP.
 */
#include "engines/plot/ryuka/ryuka.h"

int main()
{
    return eng::runEngine({"RYUKA.INP", "", "", true}, ryuka::RunRyuka);
}
