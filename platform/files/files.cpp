#include "platform/files/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace files {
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
    std::error_code ec;
    fs::remove(resolve(path), ec);
    return !exists(path);
}

bool rename(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::rename(resolve(from), resolve(to), ec);
    return !ec;
}

bool makeDirectories(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(resolve(path), ec);
    return isDirectory(path);
}

} // namespace files
