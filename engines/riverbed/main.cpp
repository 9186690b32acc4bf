// Durnel: riverbed variation. Runs in the folder that holds DURNEL.INP.
#include "durnel.h"

#include "runframe.h"

int main()
{
    const eng::EngineTraits traits{"DURNEL.INP", "Durnel.err", "Durnel.log", false};
    // A stop ends with status 0 too, so that the batch goes on.
    const int status = eng::runEngine(traits, durnel::RunDurnel);
    return status == eng::kExitStopped ? eng::kExitNormal : status;
}
