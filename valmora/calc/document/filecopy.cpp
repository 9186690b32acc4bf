/*
 * Copies one file over another through filewrite::replace, checking first that the source exists,
 * so a missing source raises its error before the target is touched.
 */
#include "valmora/calc/document/filecopy.h"

#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "shared/common/filewrite.h"
#include "platform/files/replace.h"
#include "valmora/calc/document/zvcommon.h"

namespace filecopy {

namespace {

// The source, resolved; error 53 when it is not there.
std::string existingSource(const std::string& from)
{
    const std::string source = files::resolve(from);
    // The error names the path as the caller gave it, not the resolved one.
    if (!mdlZvCommon::FileExists(source))
        throw msg::error(msg::ErrFileNotFound, " " + from);
    return source;
}

} // namespace

void copyOver(const std::string& from, const std::string& to)
{
    const std::string source = existingSource(from);
    filewrite::replace(to, [&](std::ostream& out) { files::copyInto(out, source); });
}

// Same copy, but the flushes are left to the caller's batch.
void copyOver(const std::string& from, const std::string& to, files::BatchedFlushes& batch)
{
    const std::string source = existingSource(from);
    filewrite::replace(to, [&](std::ostream& out) { files::copyInto(out, source); }, batch);
}

} // namespace filecopy
