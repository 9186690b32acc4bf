#pragma once
// What a power cut during an action could leave on the disk, rebuilt from the changes and
// flushes the action made (the method of SQLite's crash tests). The model: a file's data
// written since its last flush is lost, kept or kept in part; a new entry, a rename or a
// removal in a folder is on the disk only once that folder has been flushed; until then
// any of them may have reached it, but a change of a name never without those made before
// it to the same name (a rename counts in both folders, and is on the disk with the flush
// of the folder it goes into). A file layer tells note() of each change and flush as it makes it;
// the tree below the root is taken then, so a change made without telling shows at the next
// one told of.
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace testsupport {

// The kinds a file layer tells of (this library sits below the file layer).
enum class FsChange { Made, Written, Flushed, Renamed, Removed };

class CrashStates {
public:
    struct State {
        std::map<std::string, std::shared_ptr<const std::string>> files; // relative path: bytes
        std::set<std::string> folders;                                     // relative paths
        std::string how;                                                   // the change and the choice, for a message
        // Lays the tree out below `folder`, which must be empty.
        void writeTo(const std::string& folder) const;
    };

    // The tree below `root` as it is now, taken as on the disk.
    explicit CrashStates(std::string root);
    // Told after each change or flush (paths as the file layer has them; `to` of a rename).
    // A flush of an empty path is one of the whole file system.
    void note(FsChange what, const std::string& path, const std::string& to = {});

    // Takes the tree at the end of the action, for what was changed after the last change
    // told of.
    void end();
    // Every distinct tree a power cut from the start until now could leave, the tree at the
    // start first.
    std::vector<State> states() const;
    // Every distinct tree a power cut now, or at any moment after it while nothing changes,
    // could leave: what a program that said "stored" must find its data in. Noted as end()
    // notes; recording goes on.
    std::vector<State> statesNow();
    std::size_t changesNoted() const { return noted_; }

private:
    using Content = std::shared_ptr<const std::string>;
    using Entries = std::map<std::string, int>; // name: node
    struct Node {
        bool folder = false;
        Content durable; // a file's bytes on the disk (empty for a new file)
        Content current;
    };
    // Changes of folders' entries made together (a rename's two names) and reaching the disk
    // once the folder `home` has been flushed.
    struct Group {
        int home;
        std::vector<std::tuple<int, std::string, int>> changes; // folder, name, node (-1: gone)
    };

    std::map<int, Entries> take(); // the tree now: every folder's entries
    void record(const std::string& how);
    void addState(const std::set<std::size_t>& applied, const std::map<int, Content>& data, const std::string& how);
    int nodeAt(const std::string& path) const; // -1 outside the root or missing
    std::string relative(const std::string& path) const;

    std::string root_;
    std::vector<Node> nodes_;
    std::map<std::pair<unsigned long, unsigned long>, int> live_; // device, inode: node
    std::map<std::tuple<std::string, unsigned long, long, long>, Content> read_;
    std::map<int, Entries> current_, durable_;
    std::vector<Group> pending_;
    std::map<const std::string*, std::pair<Content, std::size_t>> hashes_; // bytes kept alive: their hash
    std::map<std::pair<Content, Content>, Content> partly_;                // durable, current: kept in part
    std::map<std::string, State> states_; // by the tree's key
    std::vector<std::string> order_;      // keys in the order found
    std::size_t noted_ = 0;
};

} // namespace testsupport
