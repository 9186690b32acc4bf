#include "filecopy.h"

#include "files.h"
#include "trapped.h"
#include "zvcommon.h"

#include <filesystem>
#include <unistd.h>

namespace filecopy {

void copyOver(const std::string& from, const std::string& to)
{
    const std::string source = files::resolve(from);
    if (!mdlZvCommon::FileExists(source))
        throw msg::NumberedError(53, "ファイルが見つかりません。 " + from);
    const std::string target = files::resolve(to);
    const std::string part = target + ".part" + std::to_string(::getpid());
    std::error_code ec;
    std::filesystem::copy_file(source, part, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec || !files::rename(part, target)) {
        std::filesystem::remove(part, ec);
        throw msg::NumberedError(75, "パス名が無効です。 " + to);
    }
}

} // namespace filecopy
