// What a kill leaves beside a database: compaction temporaries, stale super-journals and
// journals SQLite ignores.
#include "platform/jet/jet.h"

#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/jet/internal/jet_internal.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace jet {
namespace detail {

// SQLite's super-journal of a commit over attached files, <file>-mj and nine hex digits,
// outlives a kill before its children's journals named it: SQLite removes one only while
// playing back a child that names it. Called with `file` held alone, so no commit of its connection is under
// way, and its own journal played back; one that a live child's journal (or its held copy)
// still names stays for that playback.
void sweepSuperJournals(const std::string& file)
{
    const files::DatabasesOwnWork own;
    const fs::path path(file);
    const std::string base = path.filename().string() + "-mj";
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code e;
        if (name.size() != base.size() + 9 || name.compare(0, base.size(), base) != 0 ||
            !std::all_of(name.begin() + long(base.size()), name.end(), [](unsigned char c) { return std::isxdigit(c); }) ||
            it->symlink_status(e).type() != fs::file_type::regular)
            continue;
        std::string children;
        bool named = !files::readWhole(it->path().string(), children);
        for (std::size_t from = 0; !named && from < children.size();) {
            std::size_t to = children.find('\0', from);
            if (to == std::string::npos)
                to = children.size();
            const std::string child = children.substr(from, to - from);
            from = to + 1;
            for (const std::string& journal : {child, child + ".held"}) {
                // A journal whose header starts blank was never synced whole: SQLite ignores it
                // and plays nothing back, so the super-journal it names is no one's.
                std::string bytes;
                named = named || (!child.empty() && files::readWhole(journal, bytes) && !bytes.empty() && bytes[0] != '\0' &&
                                  bytes.find(name) != std::string::npos);
            }
        }
        if (!named)
            discard(files::remove(it->path().string()), DiscardReason::FinishedLater);
    }
}

// SQLite leaves a journal that is not hot (empty, or its header blank: never synced whole)
// where a kill or a commit cut it off, and ignores it; nothing removes it but a later
// transaction of the file. Called with `file` held alone, so no transaction of it is under way.
void sweepColdJournal(const std::string& file)
{
    const files::DatabasesOwnWork own;
    const std::string journal = file + "-journal";
    std::error_code ec;
    if (fs::symlink_status(journal, ec).type() != fs::file_type::regular)
        return;
    std::ifstream in(journal, std::ios::binary);
    char first = '\0';
    if (in && (!in.get(first) || first == '\0'))
        discard(files::remove(journal), DiscardReason::FinishedLater);
}

// A compaction killed before its rename leaves <file>.replacing-XXXXXX (or, from earlier
// builds, <file>.compact~) beside the database, and the journal of that copy. Called with the
// file locked, so no compaction of it is running: a temporary of that exact name written
// before this open belongs to none.
void sweepTemporaries(const std::string& file, fs::file_time_type openedAt)
{
    const files::DatabasesOwnWork own;
    const fs::path path(file);
    const std::string base = path.filename().string() + files::kReplacingSuffix;
    auto isTemporary = [&](std::string name) {
        if (name == path.filename().string() + ".compact~")
            return true;
        static const std::string journal = "-journal";
        if (name.size() > journal.size() && name.compare(name.size() - journal.size(), journal.size(), journal) == 0)
            name.resize(name.size() - journal.size());
        return name.size() == base.size() + 6 && name.compare(0, base.size(), base) == 0 &&
               std::all_of(name.begin() + long(base.size()), name.end(), [](unsigned char c) { return std::isalnum(c); });
    };
    std::error_code ec;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (isTemporary(it->path().filename().string()) && it->symlink_status(e).type() == fs::file_type::regular &&
            fs::last_write_time(it->path(), e) < openedAt && !e)
            discard(files::remove(it->path().string()), DiscardReason::FinishedLater);
    }
}

} // namespace detail

void sweepLeftovers(const std::string& file)
{
    const files::DatabasesOwnWork own;
    detail::sweepTemporaries(files::resolve(file), fs::file_time_type::clock::now());
}

} // namespace jet
