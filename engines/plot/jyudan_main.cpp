/*
 * Starts RunJyudan through the shared runner and returns its exit code.
 */
#include "engines/plot/jyudan.h"

int main()
{
    return eng::runEngine({"JYUDAN.INP", "", "", true}, jyudan::RunJyudan);
}
