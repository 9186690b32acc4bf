// Durnel: riverbed variation. Runs in the folder that holds DURNEL.INP.
#include "engines/riverbed/durnel.h"

#include "engines/common/runframe.h"

int main()
{
    // A stop ends with status 0 too, so that the batch goes on.
    const int status = eng::runEngine(durnel::kTraits, durnel::RunDurnel);
    return status == eng::kExitStopped ? eng::kExitNormal : status;
}
