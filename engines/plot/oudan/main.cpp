/*
 * Hands RunOudan and oudan.inp to the shared runner, returning its result.
 */
#include "engines/plot/oudan/oudan.h"

int main()
{
    return eng::runEngine({"oudan.inp", "", "", true}, oudan::RunOudan);
}
