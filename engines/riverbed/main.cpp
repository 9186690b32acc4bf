// Durnel: riverbed variation. Runs in the folder that holds DURNEL.INP.
#include "engines/riverbed/durnel.h"

#include "engines/common/runframe.h"
#include "platform/files/discard.h"

int main()
{
    discard(eng::runEngine(durnel::kTraits, durnel::RunDurnel), "Every end has status 0, so that the batch goes on; "
                                                                "the error marker tells a stop.");
    return eng::kExitNormal;
}
