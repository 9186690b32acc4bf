/*
 * Hands RunYarlow to eng::runEngine together with the name YARLOW.INP.
 */
#include "engines/plot/yarlow/yarlow.h"

int main()
{
    return eng::runEngine({"YARLOW.INP", "", "", true}, yarlow::RunYarlow);
}
