#pragma once
// The record of a case save, archive import or delete in progress, kept beside the case
// folders as "data_NN.saving": a record the next start finishes (nextstart.h). A save writes it before it sets the previous case aside, marks it
// written once the new folder is complete, then registers the case; a save that a kill
// cut short is finished or undone at the next start from this record, so that the case
// list and the case folders always agree and no saved case is lost. An import does the
// same with the folder it extracted in place of the new folder.
#include "shared/store/casefolder.h"
#include "platform/jet/jet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace casejournal {

// The registry row of バックアップテーブル that the save writes.
struct RegistryRow {
    std::int16_t caseNo = 0;
    std::string date;
    std::int64_t surveyYear = 0;
    std::string river;
    float begin = 0;
    float end = 0;
    std::int64_t kind = 0;
    std::string memo;
};

struct Entry {
    enum class Phase { Building, Written };
    // A save registers the case in the calculation ranges as well and keeps the previous
    // folder's condition sets; an import registers the row alone and drops the previous
    // folder whole; a delete (always written) deletes the row and drops the folder set aside.
    enum class Kind { Save, Import, Delete };
    Phase phase = Phase::Building;
    std::string asideName; // the previous save's folder while set aside; empty when none
    RegistryRow row;
    Kind kind = Kind::Save;
};

// "<case folder>.saving".
std::string PathOf(const std::string& rootDir, std::int16_t caseNo);
// Replaces the record whole; throws when it cannot be written.
void Write(const std::string& rootDir, const Entry& entry);
void Remove(const std::string& rootDir, std::int16_t caseNo);

// Registers a saved case in one transaction: its registry row, and (for a save) its number
// in the main river's calculation ranges. Applying it twice changes nothing more.
[[nodiscard]] jet::StoredCommit Register(jet::Database& index, const RegistryRow& row,
                                       Entry::Kind kind = Entry::Kind::Save);

// Deletes a case as one step: its folder set aside in one rename under a record, its
// registry row deleted, the folder removed, the record removed, each on the disk before the
// next. Throws with the case as it was when the record cannot be written, the folder set
// aside or the row deleted (or, naming the record, when a record that could not be flushed
// cannot be taken back either: the next start finishes the delete); after that the case is
// deleted, and what a kill leaves of it is finished by sweepLeftovers. Returns the set-aside
// folder and the cause when it could not be removed (its record stays for the next start), and
// the outcome of the row's deletion: stored, and NotDurable with what the disk reported when it
// could not be made durable.
struct Deleted {
    files::Removal left;
    jet::StoredCommit stored = jet::StoredCommit::committed();
};
[[nodiscard]] Deleted Delete(jet::Database& index, const std::string& rootDir, std::int16_t caseNo);

// Finishes every save and import recorded as written and every delete, and undoes every other one, then
// removes what killed imports left beside the case folders (their extraction folders and
// archive copies, previous folders set aside that no record names) and clears a save's
// previous folder that no record names as the save would have. A record it cannot act on
// stays for the next start; returns one text for each, naming the case, the step, the file
// and the cause, and one for each step finished whose registry change the index kept but the
// disk did not make durable, naming the file and what the disk reported.
[[nodiscard]] std::vector<std::string> sweepLeftovers(jet::Database& index, const std::string& rootDir);

} // namespace casejournal
