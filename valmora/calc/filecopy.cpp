#include "filecopy.h"

#include "files.h"
#include "trapped.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace casefiles {

void copyOver(const std::string& from, const std::string& to)
{
    const std::string source = files::resolve(from);
    if (!FileExists(source))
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

bool FileExists(std::string path)
{
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    const std::string resolved = files::resolve(path);
    if (files::isDirectory(resolved))
        return false;
    std::ifstream in(resolved, std::ios::binary);
    return bool(in);
}

} // namespace casefiles
