// Vistel: H-Q curves and flow capacity over several flow runs.
#include "vistel.h"

int main()
{
    return eng::runEngine(vistel::kTraits, vistel::RunVistel);
}
