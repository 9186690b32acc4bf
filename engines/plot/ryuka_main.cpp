/*
 * Gives ryuka::run a new RyukaModel inside the callback handed to eng::runEngine.
 */
#include "ryuka.h"

int main()
{
    return eng::runEngine({"RYUKA.INP", "", "", true}, [](eng::RunFrame& frame) {
        ryuka::RyukaModel m;
        ryuka::run(m, frame);
    });
}
