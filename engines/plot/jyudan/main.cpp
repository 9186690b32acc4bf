/*
 * Hands RunJyudan and JYUDAN.INP to the shared runner, returning its result.
 */
#include "engines/plot/jyudan/jyudan.h"

int main()
{
    return eng::runEngine({"JYUDAN.INP", "", "", true}, jyudan::RunJyudan);
}
