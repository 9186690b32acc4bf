// Vistel: H-Q curves and flow capacity over several flow runs.
#include "engines/hq/vistel.h"

int main()
{
    return eng::runEngine(vistel::kTraits, vistel::RunVistel);
}
