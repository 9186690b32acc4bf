/*
 * Copies a file by resolving the source name, stopping on a missing source before the target is
 * touched, then streaming it through filewrite::replace.
 */
#include "filecopy.h"

#include "errors.h"
#include "files.h"
#include "filewrite.h"
#include "replace.h"
#include "zvcommon.h"

namespace filecopy {

void copyOver(const std::string& from, const std::string& to)
{
    const std::string source = files::resolve(from);
    if (!mdlZvCommon::FileExists(source))
        throw msg::error(msg::ErrFileNotFound, " " + from);
    filewrite::replace(to, [&](std::ostream& out) { files::copyInto(out, source); });
}

} // namespace filecopy
