#include "shared/store/nextstart.h"

#include "shared/common/runoutcome.h"
#include "shared/store/casejournal.h"

namespace nextstart {

const std::vector<Finish>& Kinds()
{
    static const std::vector<Finish> kinds = {
        [](const Root& root) { return casejournal::sweepLeftovers(root.index(), root.dir); },
        // A clean-up the start cannot finish keeps its record for the start after, unshown.
        [](const Root& root) {
            runoutcome::SweepEarlier(root.simulateDir);
            return std::vector<std::string>();
        },
    };
    return kinds;
}

} // namespace nextstart
