// Selmar or Tobrin, as the build defines NETWORK_BUILD.
#include "engines/network/network.h"
#include "engines/common/runframe.h"

int main()
{
    constexpr network::Build build = network::Build::NETWORK_BUILD;
    return eng::runEngine(network::traitsOf(build), [](eng::RunFrame& frame) { network::RunNetwork(frame, build); });
}
