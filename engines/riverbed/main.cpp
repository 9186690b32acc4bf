// Durnel: riverbed variation. Runs in the folder that holds DURNEL.INP.
#include "engines/riverbed/durnel.h"

#include "engines/common/runframe.h"

int main()
{
    // Every end has status 0, so that the batch goes on; the error marker tells a stop.
    static_cast<void>(eng::runEngine(durnel::kTraits, durnel::RunDurnel));
    return eng::kExitNormal;
}
