#pragma once
// A case folder being saved anew. The folder that held the previous save is set aside
// whole rather than emptied, so a save that cannot finish puts it back untouched; a save
// that finishes keeps only its subfolders (the riverbed condition sets) and drops the
// rest (run results, run options, archive information of the previous save).
#include <string>

namespace casefolder {

class Stage {
public:
    explicit Stage(std::string folder);
    // Sets an existing folder aside and makes the folder anew, empty. Throws when neither
    // can be done.
    void Begin();
    // Moves the set-aside subfolders into the new folder and deletes the set-aside folder;
    // false when something could not be moved or deleted (what remains stays aside).
    bool Commit();
    // Deletes the new folder and puts the set-aside one back.
    void Rollback();

private:
    std::string folder_;
    std::string aside_; // empty when there was no folder before
    bool begun_ = false;
};

} // namespace casefolder
