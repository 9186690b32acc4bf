/*
 * Starts RunOudan through the shared runner and returns its exit code.
 */
#include "engines/plot/oudan.h"

int main()
{
    return eng::runEngine({"oudan.inp", "", "", true}, oudan::RunOudan);
}
