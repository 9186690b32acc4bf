#include "jyudan.h"

int main()
{
    return eng::runEngine({"JYUDAN.INP", "", "", true}, [](eng::RunFrame& frame) {
        jyudan::JyudanModel m;
        jyudan::run(m, frame);
    });
}
