/*
 * Keep copies a working file to a reserved name beside it and returns that name, while
 * sweepLeftovers removes such copies. Both resolve the path and append kSuffix, so the sweep looks
 * under the prefix Keep reserved.
 */
#include "shared/store/workcopy.h"

#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/msg/trapped.h"

#include <cerrno>

namespace workcopy {

namespace {

const char* const kSuffix = ".opening-";

} // namespace

std::string Keep(const std::string& workPath)
{
    const std::string from = files::resolve(workPath);
    const std::string kept = files::reservePrivate(from + kSuffix);
    if (kept.empty())
        throw msg::error(msg::ErrPathFileAccess, " " + from + kSuffix);
    if (files::writeWhole(kept, [&](std::ostream& out) { files::copyInto(out, from); }) != files::Replaced::Done) {
        // Save errno before the cleanup below, which may overwrite it and lose the cause of the
        // failed write.
        const int err = errno;
        discard(files::remove(kept), DiscardReason::FinishedLater);
        throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(kept, err));
    }
    return kept;
}

void sweepLeftovers(const std::string& workPath)
{
    for (const std::string& left : files::reservedWith(files::resolve(workPath) + kSuffix))
        discard(files::remove(left), DiscardReason::FinishedLater);
}

} // namespace workcopy
