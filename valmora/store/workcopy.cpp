/*
 * Keeps a private copy of the work database beside the original and later clears away such copies.
 * Both functions build the name from the same suffix, which is how leftovers are recognised.
 */
#include "workcopy.h"

#include "errors.h"
#include "files.h"
#include "replace.h"
#include "trapped.h"

#include <filesystem>

namespace fs = std::filesystem;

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
        // The reserved file would otherwise remain as a partial copy. Its removal may fail without
        // hiding the copy error.
        std::error_code ec;
        fs::remove(kept, ec);
        throw msg::error(msg::ErrDeviceIO, " " + kept);
    }
    return kept;
}

void RemoveLeftovers(const std::string& workPath)
{
    const fs::path work(files::resolve(workPath));
    const std::string prefix = work.filename().string() + kSuffix;
    std::error_code ec;
    for (fs::directory_iterator it(work.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code e;
        // The name must be the prefix plus exactly six characters: for a.db that is 13 + 6 = 19.
        // symlink_status does not follow links, so a link is left alone.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            it->symlink_status(e).type() == fs::file_type::regular)
            fs::remove(it->path(), e);
    }
}

} // namespace workcopy
