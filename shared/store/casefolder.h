#pragma once
// A case folder being saved anew. The folder that held the previous save is set aside
// whole rather than emptied, so a save that cannot finish puts it back untouched; a save
// that finishes keeps only its subfolders (the riverbed condition sets) and drops the
// rest (run results, run options, archive information of the previous save).
#include "platform/files/files.h"

#include <string>

namespace casefolder {

// Throws, naming the folder or file and why, when the tree of `folder` could not be removed
// whole (a folder in it that cannot be written): a delete is refused before anything moves,
// since one cut short halfway would leave neither the case nor nothing.
void RequireRemovable(const std::string& folder);

class Stage {
public:
    // Chooses the name the existing folder will be set aside under (none when there is no
    // folder yet), so that it can be recorded before anything moves.
    explicit Stage(std::string folder);
    // A stage recorded by a save that a kill interrupted; `asideName` is empty when there
    // was no folder before that save.
    Stage(std::string folder, const std::string& asideName);

    // The file name of the set-aside folder; empty when there was no folder.
    std::string AsideName() const;
    // Sets an existing folder aside and makes the folder anew, empty. Throws when neither
    // can be done, or when the existing folder cannot be written (it could not be cleared).
    void Begin();
    // Sets an existing folder aside alone (a case being deleted), on the disk before it
    // returns. Throws when it cannot.
    void SetAside();
    // Moves the set-aside subfolders into the new folder and deletes the set-aside folder;
    // what could not be moved, deleted or flushed and why (what remains stays aside).
    [[nodiscard]] files::Removal Commit();
    // Deletes the set-aside folder whole, its subfolders too (a folder replaced by another
    // one made elsewhere); false when it could not be deleted.
    [[nodiscard]] bool DropAside();
    // Deletes the new folder and puts the set-aside one back. A recorded folder that was
    // never set aside is the previous save itself and stays.
    void Rollback();

private:
    std::string folder_;
    std::string aside_; // empty when there was no folder before
};

} // namespace casefolder
