/*
 * Keeps two views of the folders' entries over numbered nodes: current_, as last read from the
 * disk, and durable_, as flushed. take() walks the root and matches what it finds to known nodes
 * by device and inode; note() compares that tree with current_ and queues the differences in
 * pending_. A flush moves bytes or queued entries to the durable side. record() then picks which
 * queued entries and unflushed bytes survive, and addState() builds the tree of each choice and
 * stores it if its key is new.
 */
#include "platform/testing/crashstates.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Indexed by the value of FsChange in note(), so the words must follow the order of that enum.
const char* const kNames[] = {"made", "written", "flushed", "renamed", "removed"};

// The flushed bytes of a file not flushed yet. Being empty but never null, they let record()
// dereference durable of any file node.
std::shared_ptr<const std::string> nothing()
{
    static const auto empty = std::make_shared<const std::string>();
    return empty;
}

// Unflushed bytes kept in part: the first half of the new file's blocks, the old file's
// bytes (or zeros) in the rest.
std::string inPart(const std::string& durable, const std::string& current)
{
    const std::size_t block = 4096;
    // Rounded down to whole blocks: 10000 bytes give 5000, then 4096. Content under 8192 bytes
    // rounds to zero and is cut at its middle instead, so "old" overwritten by "new" gives "nld".
    std::size_t half = current.size() / 2 / block * block;
    if (half == 0)
        half = current.size() / 2;
    std::string bytes = current.substr(0, half);
    if (durable.size() > half)
        bytes.append(durable, half, std::min(durable.size(), current.size()) - half);
    bytes.resize(current.size(), '\0');
    return bytes;
}

std::string parentOf(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

} // namespace

void CrashStates::State::writeTo(const std::string& folder) const
{
    for (const std::string& f : folders)
        fs::create_directories(fs::path(folder) / f);
    for (const auto& [path, bytes] : files) {
        fs::create_directories((fs::path(folder) / path).parent_path());
        std::ofstream out(fs::path(folder) / path, std::ios::binary);
        out << *bytes;
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }
}

CrashStates::CrashStates(std::string root) : root_(fs::path(std::move(root)).lexically_normal().string())
{
    // A root given as /tmp/x/ keeps its slash through lexically_normal(); left there, relative()
    // would look for another slash after it and place /tmp/x/a outside.
    if (root_.size() > 1 && root_.back() == '/')
        root_.pop_back();
    current_ = take();
    durable_ = current_;
    for (Node& node : nodes_)
        node.durable = node.current;
    record("at the start");
}

std::string CrashStates::relative(const std::string& path) const
{
    const std::string normal = fs::path(path).lexically_normal().string();
    if (normal == root_)
        return ".";
    // The slash test keeps /tmp/crash2/a from passing as a path inside /tmp/crash. An empty result
    // means outside, while the root itself is a dot, which nodeAt() skips to stay on node 0.
    if (normal.size() > root_.size() && normal.compare(0, root_.size(), root_) == 0 && normal[root_.size()] == '/')
        return normal.substr(root_.size() + 1);
    return {};
}

int CrashStates::nodeAt(const std::string& path) const
{
    const std::string rel = relative(path);
    if (rel.empty())
        return -1;
    int id = live_.empty() ? -1 : 0;
    for (const auto& part : fs::path(rel)) {
        if (part == ".")
            continue;
        const auto folder = current_.find(id);
        if (folder == current_.end())
            return -1;
        const auto entry = folder->second.find(part.string());
        if (entry == folder->second.end())
            return -1;
        id = entry->second;
    }
    return id;
}

// Refreshes the current bytes of each file it meets but leaves current_ to the caller, who still
// needs the old entries to compare. Replacing live_ at the end forgets inodes no longer in the
// tree, so a later file given such a number gets its own node.
std::map<int, CrashStates::Entries> CrashStates::take()
{
    std::map<int, Entries> tree;
    std::map<std::pair<unsigned long, unsigned long>, int> live;
    std::function<int(const std::string&)> visit = [&](const std::string& path) -> int {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return -1;
        const auto key = std::make_pair(static_cast<unsigned long>(st.st_dev), static_cast<unsigned long>(st.st_ino));
        const bool folder = S_ISDIR(st.st_mode);
        int id;
        // A renamed file keeps its device and inode, hence its node, so a rename shows as one node
        // under another name. The kind must match too: a number freed by a file and taken by a
        // folder starts a new node.
        if (const auto known = live_.find(key); known != live_.end() && nodes_[std::size_t(known->second)].folder == folder) {
            id = known->second;
        } else if (const auto seen = live.find(key); seen != live.end()) {
            id = seen->second; // a second name of one file
        } else {
            id = int(nodes_.size());
            nodes_.push_back(Node{folder, folder ? nullptr : nothing(), nullptr});
        }
        live[key] = id;
        if (folder) {
            Entries& entries = tree[id];
            std::vector<std::string> names;
            std::error_code ec;
            for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
                names.push_back(it->path().filename().string());
            for (const std::string& name : names)
                if (const int child = visit(path + "/" + name); child >= 0)
                    entries[name] = child;
        } else {
            // A file with the same path, inode, size and modification time is served from read_,
            // not read again. After a rename the path differs, so equal bytes get a second
            // Content; record() therefore compares bytes as well as pointers.
            const auto stamp = std::make_tuple(path, static_cast<unsigned long>(st.st_ino), long(st.st_size),
                                               long(st.st_mtim.tv_sec) * 1000000000L + st.st_mtim.tv_nsec);
            auto cached = read_.find(stamp);
            if (cached == read_.end()) {
                std::string bytes;
                if (S_ISLNK(st.st_mode)) {
                    bytes = "link: " + fs::read_symlink(path).string();
                } else {
                    std::ifstream in(path, std::ios::binary);
                    bytes.resize(std::size_t(st.st_size));
                    in.read(bytes.data(), std::streamsize(bytes.size()));
                    bytes.resize(std::size_t(in.gcount()));
                }
                cached = read_.emplace(stamp, std::make_shared<const std::string>(std::move(bytes))).first;
            }
            nodes_[std::size_t(id)].current = cached->second;
        }
        return id;
    };
    // The root is node 0, taken first.
    visit(root_);
    live_ = std::move(live);
    return tree;
}

void CrashStates::note(FsChange what, const std::string& path, const std::string& to)
{
    ++noted_;
    const std::string how = std::string(kNames[int(what)]) + " " + relative(path) + (to.empty() ? "" : " -> " + relative(to));
    std::pair<int, std::string> from{-1, {}};
    // The source folder is looked up in the tree before the change, and the target folder, further
    // down, in the tree after it; nodeAt() answers from current_, so these lines cannot be moved
    // across its replacement.
    if (what == FsChange::Renamed)
        from = {nodeAt(parentOf(path)), fs::path(path).filename().string()};
    std::map<int, Entries> tree = take();

    // What changed in each folder since the last change told of.
    std::vector<std::tuple<int, std::string, int>> changes;
    const Entries none;
    std::set<int> folders;
    for (const auto& [id, entries] : current_)
        folders.insert(id);
    for (const auto& [id, entries] : tree)
        folders.insert(id);
    for (const int folder : folders) {
        const auto was = current_.find(folder), is = tree.find(folder);
        if (is == tree.end())
            continue; // a folder gone: what was in it stays as its folder does
        const Entries& before = was == current_.end() ? none : was->second;
        const Entries& after = is->second;
        for (const auto& [name, node] : before)
            if (!after.count(name))
                changes.emplace_back(folder, name, -1);
        // A name now leading to another node is one change, not a removal and an addition.
        // Replacing a.dat by renaming a.dat.tmp gives two: a.dat.tmp with -1, and a.dat with the
        // temporary file's node.
        for (const auto& [name, node] : after)
            if (const auto old = before.find(name); old == before.end() || old->second != node)
                changes.emplace_back(folder, name, node);
    }
    current_ = std::move(tree);
    std::pair<int, std::string> into{-1, {}};
    if (what == FsChange::Renamed)
        into = {nodeAt(parentOf(to)), fs::path(to).filename().string()};
    Group renamed{into.first, {}};
    for (const auto& change : changes) {
        const std::pair<int, std::string> at{std::get<0>(change), std::get<1>(change)};
        // Both names share a group, so no state holds half a rename. With the target outside the
        // root, the vanished source is queued alone under its own folder.
        if (into.first >= 0 && (at == from || at == into))
            renamed.changes.push_back(change);
        else
            pending_.push_back(Group{std::get<0>(change), {change}});
    }
    if (!renamed.changes.empty())
        pending_.push_back(std::move(renamed));
    // Recorded before a flush takes effect below, which covers a crash while it was still under
    // way; the second record() covers the time after it.
    record("after " + how);

    if (what != FsChange::Flushed)
        return;
    // An empty path flushes all files and folders. A file's path makes only its bytes durable, not
    // its name; a folder's path settles only the groups homed there.
    const int id = path.empty() ? -1 : nodeAt(path);
    if (id < 0 && !path.empty())
        return;
    if (id < 0 || !nodes_[std::size_t(id)].folder)
        for (std::size_t n = 0; n < nodes_.size(); ++n)
            if (!nodes_[n].folder && (id < 0 || int(n) == id))
                nodes_[n].durable = nodes_[n].current;
    if (id < 0 || nodes_[std::size_t(id)].folder) {
        // Groups are applied, and those left are kept, in the order queued: a name changed twice
        // must end at its later node, and record() reads a lower index as an earlier change.
        std::vector<Group> still;
        for (Group& group : pending_) {
            if (id >= 0 && group.home != id) {
                still.push_back(std::move(group));
                continue;
            }
            for (const auto& [folder, name, child] : group.changes)
                if (child < 0)
                    durable_[folder].erase(name);
                else
                    durable_[folder][name] = child;
        }
        pending_ = std::move(still);
    }
    record("once " + how);
}

void CrashStates::end()
{
    // Told as a change of nothing outside the root: the tree is taken as for any other.
    note(FsChange::Written, "/");
    --noted_;
}

std::vector<CrashStates::State> CrashStates::statesNow()
{
    // Recorded apart from the others, so that a state found before as well is one of now.
    std::map<std::string, State> before;
    std::vector<std::string> order;
    // With states_ emptied, a tree met earlier counts as new again, so end() collects just the
    // states possible now. Afterwards the earlier ones return, with those not met before added
    // behind them.
    before.swap(states_);
    order.swap(order_);
    end();
    std::vector<State> now = states();
    for (const std::string& key : order_)
        if (before.emplace(key, states_.at(key)).second)
            order.push_back(key);
    states_.swap(before);
    order_.swap(order);
    return now;
}

// Tries a fixed pattern of choices, since all subsets would double with each pending group. Three
// groups homed in one folder and two dirty files give 2 + 6 + 2 = 10 entry choices, each with data
// kept and all lost, and 4 single-file choices, each with no and every folder change: 20 + 8 = 28
// calls of addState().
void CrashStates::record(const std::string& how)
{
    // The files whose bytes on the disk differ from what the program wrote.
    std::set<int> named;
    for (const auto* tree : {&current_, &durable_})
        for (const auto& [folder, entries] : *tree)
            for (const auto& [name, node] : entries)
                named.insert(node);
    for (const Group& group : pending_)
        for (const auto& change : group.changes)
            named.insert(std::get<2>(change));
    std::vector<int> dirty;
    for (const int id : named)
        if (id >= 0) {
            const Node& node = nodes_[std::size_t(id)];
            if (!node.folder && node.current && node.durable != node.current && *node.durable != *node.current)
                dirty.push_back(id);
        }

    // Which changes of folders' entries reached the disk: none; all; every one but one
    // (and those after it on the same names); one alone (with those before it on its names);
    // one folder's all or none, every other folder's the other way.
    std::vector<std::pair<std::set<std::size_t>, std::string>> entryChoices;
    const std::size_t count = pending_.size();
    std::vector<std::set<std::pair<int, std::string>>> names(count);
    std::set<std::size_t> all;
    std::map<int, std::set<std::size_t>> byFolder;
    for (std::size_t i = 0; i < count; ++i) {
        all.insert(i);
        byFolder[pending_[i].home].insert(i);
        for (const auto& change : pending_[i].changes)
            names[i].insert({std::get<0>(change), std::get<1>(change)});
    }
    const auto share = [&](std::size_t i, std::size_t j) {
        return std::any_of(names[i].begin(), names[i].end(), [&](const auto& n) { return names[j].count(n) > 0; });
    };
    entryChoices.push_back({{}, "no folder change"});
    entryChoices.push_back({all, "every folder change"});
    for (std::size_t i = 0; i < count; ++i) {
        // Say 0 renames a to b, 1 makes a new a and 2 makes c. Dropping 0 drops 1 too and leaves
        // {2}; taking 1 alone brings in 0 and gives {0, 1}. The sets grow during the scan, so a
        // change tied to i only through another one is caught as well.
        std::set<std::size_t> dropped{i}, only{i};
        for (std::size_t j = i + 1; j < count; ++j)
            if (std::any_of(dropped.begin(), dropped.end(), [&](std::size_t k) { return share(k, j); }))
                dropped.insert(j);
        for (std::size_t j = i; j-- > 0;)
            if (std::any_of(only.begin(), only.end(), [&](std::size_t k) { return share(k, j); }))
                only.insert(j);
        std::set<std::size_t> without;
        std::set_difference(all.begin(), all.end(), dropped.begin(), dropped.end(), std::inserter(without, without.end()));
        entryChoices.push_back({without, "folder changes but " + std::to_string(i)});
        entryChoices.push_back({only, "folder change " + std::to_string(i) + " alone"});
    }
    for (const auto& [folder, groups] : byFolder) {
        std::set<std::size_t> othersAll;
        std::set_difference(all.begin(), all.end(), groups.begin(), groups.end(), std::inserter(othersAll, othersAll.end()));
        entryChoices.push_back({othersAll, "no change of folder node " + std::to_string(folder)});
        entryChoices.push_back({groups, "the changes of folder node " + std::to_string(folder) + " alone"});
    }

    // Which unflushed bytes reached it.
    std::vector<std::pair<std::map<int, Content>, std::string>> dataChoices;
    std::map<int, Content> lost;
    for (const int id : dirty)
        lost[id] = nodes_[std::size_t(id)].durable;
    const std::pair<std::map<int, Content>, std::string> kept{{}, "data kept"}, allLost{lost, "data lost"};
    for (const int id : dirty) {
        const Node& node = nodes_[std::size_t(id)];
        dataChoices.push_back({{{id, node.durable}}, "node " + std::to_string(id) + " lost"});
        // Made once for each pair of contents: a file stays dirty over many changes.
        Content& part = partly_[{node.durable, node.current}];
        if (!part)
            part = std::make_shared<const std::string>(inPart(*node.durable, *node.current));
        dataChoices.push_back({{{id, part}}, "node " + std::to_string(id) + " in part"});
    }
    for (const auto& [applied, entryHow] : entryChoices)
        for (const auto* data : {&kept, &allLost})
            addState(applied, data->first, how + "; " + entryHow + ", " + data->second);
    for (const auto* entries : {&entryChoices[0], &entryChoices[1]})
        for (const auto& [data, dataHow] : dataChoices)
            addState(entries->first, data, how + "; " + entries->second + ", " + dataHow);
}

// Starts from a copy of durable_ and applies the groups by ascending index, so the latest change
// of a name wins. The walk begins at node 0, so whatever no surviving name leads to drops out.
void CrashStates::addState(const std::set<std::size_t>& applied, const std::map<int, Content>& data, const std::string& how)
{
    std::map<int, Entries> tree = durable_;
    for (const std::size_t i : applied)
        for (const auto& [folder, name, child] : pending_[i].changes)
            if (child < 0)
                tree[folder].erase(name);
            else
                tree[folder][name] = child;
    State state;
    state.how = how;
    std::string key;
    std::vector<int> path{0};
    std::function<void(int, const std::string&)> walk = [&](int folder, const std::string& at) {
        for (const auto& [name, child] : tree[folder]) {
            const std::string rel = at.empty() ? name : at + "/" + name;
            const Node& node = nodes_[std::size_t(child)];
            if (node.folder) {
                // A folder cannot hold itself, even where a crash keeps it under two names.
                if (std::find(path.begin(), path.end(), child) != path.end() || path.size() > 64)
                    continue;
                state.folders.insert(rel);
                key += rel + "/\n";
                path.push_back(child);
                walk(child, rel);
                path.pop_back();
            } else {
                const auto chosen = data.find(child);
                Content bytes = chosen != data.end() ? chosen->second : node.current ? node.current : node.durable;
                // Keyed by address, which works only because the entry holds the Content too: a
                // freed string's address could come back with other bytes.
                auto hashed = hashes_.find(bytes.get());
                if (hashed == hashes_.end())
                    hashed = hashes_.emplace(bytes.get(), std::make_pair(bytes, std::hash<std::string>()(*bytes))).first;
                // Folders are in the key as well, so trees differing by an empty folder stay
                // apart. The size must be read here, before bytes is moved away.
                key += rel + "\n" + std::to_string(hashed->second.second) + ":" + std::to_string(bytes->size()) + "\n";
                state.files[rel] = std::move(bytes);
            }
        }
    };
    walk(0, "");
    // A tree reached by several choices is stored once, with the message of the first.
    if (states_.emplace(key, std::move(state)).second)
        order_.push_back(key);
}

std::vector<CrashStates::State> CrashStates::states() const
{
    std::vector<State> out;
    for (const std::string& key : order_)
        out.push_back(states_.at(key));
    return out;
}

} // namespace testsupport
