#include "platform/files/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace files {

namespace {
std::mutex observerMutex;
ChangeObserver observer;
} // namespace

void observeChanges(ChangeObserver o)
{
    const std::lock_guard<std::mutex> lock(observerMutex);
    observer = std::move(o);
}

void changed(Change what, const std::string& path, const std::string& to)
{
    const std::lock_guard<std::mutex> lock(observerMutex);
    if (observer.after)
        observer.after(ChangeEvent{what, path, to});
}

bool mayChange(Change what, const std::string& path, const std::string& to)
{
    const std::lock_guard<std::mutex> lock(observerMutex);
    const int fault = observer.before ? observer.before(ChangeEvent{what, path, to}) : 0;
    if (fault != 0)
        errno = fault;
    return fault == 0;
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string resolve(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || fs::exists(path, ec))
        return path;
    fs::path given(path);
    fs::path current = given.has_root_path() ? given.root_path() : fs::path(".");
    fs::path out = given.has_root_path() ? given.root_path() : fs::path();
    bool matching = true;
    for (const auto& part : given.relative_path()) {
        std::string name = part.string();
        fs::path next;
        if (matching && name != "." && name != "..") {
            if (fs::exists(current / name, ec)) {
                next = name;
            } else {
                for (const auto& entry : fs::directory_iterator(current, ec)) {
                    std::string candidate = entry.path().filename().string();
                    if (sameIgnoringCase(candidate, name)) {
                        next = candidate;
                        break;
                    }
                }
            }
        }
        if (next.empty()) {
            next = name;
            if (name != "." && name != "..")
                matching = false;
        }
        current /= next;
        out /= next;
    }
    return out.string();
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(resolve(path), ec);
}

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(resolve(path), ec);
}

bool remove(const std::string& path)
{
    const std::string name = resolve(path);
    std::error_code ec;
    if (mayChange(Change::Removed, name) && fs::remove(name, ec))
        changed(Change::Removed, name);
    return !exists(path);
}

bool removeAll(const std::string& path)
{
    const std::string name = resolve(path);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(name, ec);
    if (!fs::exists(status))
        return true;
    if (fs::is_directory(status)) {
        std::vector<std::string> inside;
        for (fs::directory_iterator it(name, ec), end; !ec && it != end; it.increment(ec))
            inside.push_back(it->path().string());
        for (const std::string& entry : inside)
            if (!removeAll(entry))
                return false;
    }
    if (!mayChange(Change::Removed, name))
        return false;
    if (!fs::remove(name, ec) || ec) {
        errno = ec ? ec.value() : ENOENT;
        return false;
    }
    changed(Change::Removed, name);
    return true;
}

bool rename(const std::string& from, const std::string& to)
{
    const std::string source = resolve(from), target = resolve(to);
    if (!mayChange(Change::Renamed, source, target))
        return false;
    std::error_code ec;
    fs::rename(source, target, ec);
    if (ec) {
        errno = ec.value();
        return false;
    }
    changed(Change::Renamed, source, target);
    return true;
}

bool makeDirectories(const std::string& path)
{
    // Made one folder at a time, so that each is told of.
    const fs::path name(resolve(path));
    fs::path at;
    for (const auto& part : name) {
        at /= part;
        std::error_code ec;
        if (part.empty() || part == "." || part == ".." || fs::exists(at, ec))
            continue;
        if (mayChange(Change::Made, at.string()) && fs::create_directory(at, ec))
            changed(Change::Made, at.string());
    }
    return isDirectory(path);
}

} // namespace files
