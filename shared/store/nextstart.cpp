#include "shared/store/nextstart.h"

#include "shared/common/runoutcome.h"
#include "shared/store/casejournal.h"

#include "platform/jet/cutcommit.h"

namespace nextstart {

const std::vector<Finish>& Kinds()
{
    static const std::vector<Finish> kinds = {
        // A commit another program holds a file of is finished by that program, unshown.
        [](const Root& root) {
            for (const std::string& database : root.databases)
                jet::finishCommitCutShort(database);
            return std::vector<std::string>();
        },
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
