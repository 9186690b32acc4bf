/*
 * Hands RunYarlow to eng::runEngine, whose result becomes the exit code.
 */
#include "engines/plot/yarlow.h"

int main()
{
    return eng::runEngine({"YARLOW.INP", "", "", true}, yarlow::RunYarlow);
}
