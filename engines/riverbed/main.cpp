// Durnel: riverbed variation. Runs in the folder that holds DURNEL.INP.
#include "engines/riverbed/durnel.h"

#include "engines/common/runframe.h"

int main()
{
    // A stop leaves no result, so it is no success: the batch goes on whatever the status.
    return eng::runEngine(durnel::kTraits, durnel::RunDurnel);
}
