#include "oudan.h"

int main()
{
    return eng::runEngine({"oudan.inp", "", "", true}, [](eng::RunFrame& frame) {
        oudan::OudanModel m;
        oudan::run(m, frame);
    });
}
