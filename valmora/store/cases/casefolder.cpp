/*
 * Replaces a case folder by renaming the old one aside, and either merges its subfolders into the
 * new one or puts it back. Begin comes first; then Commit or Rollback ends the save.
 */
#include "casefolder.h"

#include "errors.h"
#include "files.h"
#include "trapped.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace casefolder {

Stage::Stage(std::string folder) : folder_(files::resolve(folder)) {}

void Stage::Begin()
{
    if (files::isDirectory(folder_)) {
        // Takes the first free name: with .save1 and .save2 present, the folder becomes .save3.
        for (int i = 1;; ++i) {
            aside_ = folder_ + ".save" + std::to_string(i);
            if (!fs::exists(aside_))
                break;
        }
        if (!files::rename(folder_, aside_)) {
            aside_.clear();
            throw msg::error(msg::ErrPathFileAccess, " " + folder_);
        }
    }
    // Set before the folder is made, so Rollback also restores after a failed creation. After a
    // failed rename it stays false, and Rollback leaves the original alone.
    begun_ = true;
    if (!files::makeDirectories(folder_))
        throw msg::error(msg::ErrPathNotFound, " " + folder_);
}

bool Stage::Commit()
{
    if (aside_.empty())
        return true;
    std::error_code ec;
    bool complete = true;
    for (const auto& entry : fs::directory_iterator(aside_, ec)) {
        if (!entry.is_directory())
            continue;
        const fs::path target = fs::path(folder_) / entry.path().filename();
        if (fs::exists(target) || !files::rename(entry.path().string(), target.string()))
            complete = false;
    }
    if (complete && fs::remove_all(aside_, ec) == static_cast<std::uintmax_t>(-1))
        complete = false;
    if (complete)
        aside_.clear();
    return complete;
}

void Stage::Rollback()
{
    if (!begun_)
        return;
    std::error_code ec;
    // The new folder must go first, or the old one could not take its name back.
    fs::remove_all(folder_, ec);
    if (!aside_.empty() && files::rename(aside_, folder_))
        aside_.clear();
    begun_ = false;
}

} // namespace casefolder
