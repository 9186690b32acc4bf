#include "yarlow.h"

int main()
{
    return eng::runEngine({"YARLOW.INP", "", "", true}, [](eng::RunFrame& frame) {
        yarlow::YarlowModel m;
        yarlow::run(m, frame);
    });
}
