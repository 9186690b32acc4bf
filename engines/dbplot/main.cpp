// Wendar: plot work files of the case's database sections, without a flow run.
#include "engines/dbplot/wendar.h"

int main()
{
    return eng::runEngine(wendar::kTraits, wendar::RunWendar);
}
