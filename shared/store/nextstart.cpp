#include "shared/store/nextstart.h"

#include "shared/common/apppaths.h"
#include "shared/common/runoutcome.h"
#include "shared/store/casejournal.h"

#include "platform/files/replace.h"
#include "platform/jet/cutcommit.h"

#include <filesystem>

namespace fs = std::filesystem;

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
        // A folder made in a case folder that a cut left before it took its name (a new
        // riverbed condition set) holds nothing anyone saved: it goes, unshown.
        [](const Root& root) {
            const fs::path cases = fs::path(apppaths::GetCaseDirPrefix(root.dir)).parent_path();
            std::error_code ec;
            for (fs::directory_iterator it(cases, ec), end; !ec && it != end; it.increment(ec))
                if (apppaths::CaseNumberOf(it->path().string()) > 0)
                    files::sweepTreesBeingMade(it->path().string());
            return std::vector<std::string>();
        },
    };
    return kinds;
}

} // namespace nextstart
