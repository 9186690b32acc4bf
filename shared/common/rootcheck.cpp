#include "shared/common/rootcheck.h"

#include "shared/common/apppaths.h"
#include "platform/files/files.h"

namespace rootcheck {

namespace {

// The command as a user would type it in a shell.
std::string quotedForShell(const std::string& path)
{
    if (path.find_first_of(" \t'\"$`\\") == std::string::npos)
        return path;
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::optional<Refusal> Check(const std::string& rootDir)
{
    const std::string root = files::resolve(rootDir);
    if (!files::isDirectory(root))
        return Refusal{"指定ディレクトリ：" + rootDir + " が存在しません",
                       "データディレクトリは次のコマンドで作成できます： valmora-setup " + quotedForShell(rootDir)};
    // A root that set-up has not finished is not whole, and its next run sets it aside with
    // whatever a program stored into it.
    if (files::exists(root + "/" + apppaths::kUnfinishedRootMark))
        return Refusal{"データディレクトリ：" + rootDir + " は作成の途中です",
                       "次のコマンドで作成を終えられます： valmora-setup --sample " + quotedForShell(rootDir)};
    const std::string master = files::resolve(apppaths::GetMasterMdbPath(rootDir));
    if (!files::exists(master))
        return Refusal{"マスターＤ／Ｂが存在しません", master};
    return std::nullopt;
}

} // namespace rootcheck
