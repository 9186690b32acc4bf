// Ostrin: bed-material fractions per grain class for the riverbed run.
#include "engines/grain/ostrin.h"

int main()
{
    return eng::runEngine(ostrin::kTraits, ostrin::RunOstrin);
}
