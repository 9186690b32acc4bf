#pragma once
// The one check of a data root that every program opening it makes first: the root is
// there, whole (no set-up was cut short in it) and holds its master database.
#include <optional>
#include <string>

namespace rootcheck {

// Why a root cannot be opened: the first line of the program's ending box, and what the
// user can do about it (a command to type, or the file that is missing).
struct Refusal {
    std::string reason;
    std::string hint;
};

std::optional<Refusal> Check(const std::string& rootDir);

} // namespace rootcheck
