#include "shared/store/casefolder.h"

#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/msg/trapped.h"

#include <cerrno>
#include <filesystem>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace casefolder {

void RequireRemovable(const std::string& folder)
{
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(folder, ec)) || !fs::is_directory(folder, ec))
        return; // a link or a file goes as itself
    const auto refuse = [](const std::string& path) {
        throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(path, errno));
    };
    if (::access(folder.c_str(), W_OK) != 0)
        refuse(folder);
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string path = it->path().string();
        if (!files::mayChange(files::Change::Removed, path))
            refuse(path);
        if (it->is_directory(ec) && !it->is_symlink(ec) && ::access(path.c_str(), W_OK) != 0)
            refuse(path);
    }
    if (ec)
        throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(folder, ec.value()));
}

Stage::Stage(std::string folder) : folder_(files::resolve(folder))
{
    if (!files::isDirectory(folder_))
        return;
    for (int i = 1;; ++i) {
        aside_ = folder_ + ".save" + std::to_string(i);
        if (!fs::exists(aside_))
            break;
    }
}

Stage::Stage(std::string folder, const std::string& asideName) : folder_(files::resolve(folder))
{
    if (!asideName.empty())
        aside_ = (fs::path(folder_).parent_path() / asideName).string();
}

std::string Stage::AsideName() const
{
    return aside_.empty() ? std::string() : fs::path(aside_).filename().string();
}

void Stage::Begin()
{
    // A folder that cannot be written could be set aside but never cleared, nor could a
    // condition set's folder that cannot be written be moved into the new folder: the save
    // is refused before anything moves.
    if (!aside_.empty()) {
        std::vector<std::string> folders{folder_};
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder_, ec))
            if (entry.is_directory(ec))
                folders.push_back(entry.path().string());
        for (const std::string& folder : folders)
            if (::access(folder.c_str(), W_OK) != 0)
                throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(folder, errno));
    }
    if (!aside_.empty() && !files::rename(folder_, aside_))
        throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(folder_, errno));
    if (!files::makeDirectories(folder_))
    {
        const int err = errno;
        throw msg::NumberedError(err == EIO                       ? msg::ErrDeviceIO
                                 : err == ENOENT || err == ENOTDIR ? msg::ErrPathNotFound
                                                                   : msg::ErrPathFileAccess,
                                 files::notWrittenText(folder_, err));
    }
    // The folder set aside and the new one are on the disk before the record says the new
    // one is whole.
    if (!files::flushNameOf(folder_))
        throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(folder_, errno));
}

void Stage::SetAside()
{
    if (!aside_.empty() && !files::rename(folder_, aside_))
        throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(folder_, errno));
    if (!files::flushNameOf(folder_))
        throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(folder_, errno));
}

files::Removal Stage::Commit()
{
    std::error_code ec;
    if (aside_.empty() || !fs::exists(aside_, ec))
        return {};
    // The first failure is the one told; the other condition sets are moved all the same.
    files::Removal left;
    const auto failed = [&](const std::string& entry, int error) {
        if (left)
            left = files::Removal{entry, error};
    };
    for (const auto& entry : fs::directory_iterator(aside_, ec)) {
        if (!entry.is_directory())
            continue;
        const fs::path target = fs::path(folder_) / entry.path().filename();
        if (fs::exists(target))
            failed(entry.path().string(), EEXIST);
        else if (!files::rename(entry.path().string(), target.string()))
            failed(entry.path().string(), errno);
    }
    if (!left)
        return left;
    // The condition sets are in the new folder on the disk before the folder that held them
    // goes, and that is gone on the disk before the record that names it.
    if (!files::flushFolder(folder_))
        return {folder_, errno};
    if (files::Removal removed = files::removeAll(aside_); !removed)
        return removed;
    if (!files::flushNameOf(aside_))
        return {fs::path(aside_).parent_path().string(), errno};
    return {};
}

bool Stage::DropAside()
{
    return aside_.empty() || (files::removeAll(aside_) && files::flushNameOf(aside_));
}

void Stage::Rollback()
{
    std::error_code ec;
    if (!aside_.empty() && !fs::exists(aside_, ec))
        return;
    discard(files::removeAll(folder_), DiscardReason::FinishedLater);
    if (!aside_.empty())
        discard(files::rename(aside_, folder_), DiscardReason::FinishedLater);
    discard(files::flushNameOf(folder_), DiscardReason::FinishedLater);
}

} // namespace casefolder
