#pragma once
// Case archives: a saved case written to an LZH archive with its description info.dat,
// read back into any case number, or deleted (the rules of FormBkupDb and
// FormInpCaseNo). An import extracts into a staging folder and checks it before the case
// folder is swapped, so a bad archive leaves the case as it was; a delete stays inside
// the case's own folder and drops the registry row only once the folder is gone.
#include "valmora/shell/rules/shellstate.h"
#include "shared/store/casefolder.h"
#include "shared/store/casejournal.h"
#include "shared/store/dbaccess.h"
#include "platform/jet/jet.h"
#include "platform/lzh/lzh.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The archiver calls of the old LHA_MODULE, the current directory given as a folder.
namespace LHA_MODULE {

// True when the archiver may be used; a version below 40 says so in a box.
[[nodiscard]] bool UnlhaReady(lzh::Archiver& archiver);
// -1 when the archive was written, 0 after "ファイルの圧縮に失敗しました。".
[[nodiscard]] int UnlhaArchive(lzh::Archiver& archiver, const std::string& archive, const std::string& folder);
// -1 when the archive was extracted into `folder`, 0 after "ファイルの解凍に失敗しました。".
[[nodiscard]] int UnlhaExtract(lzh::Archiver& archiver, const std::string& archive, const std::string& folder);

} // namespace LHA_MODULE

namespace bkupdb {

// The content of info.dat: the registry row of the case without its number.
struct CaseInfo {
    std::string created; // as stored, "yyyy/mm/dd"
    std::int32_t surveyYear = 0;
    std::string mainRiver;
    float start = 0;
    float end = 0;
    std::int16_t kind = 0; // 0 planned, 1 present
    std::string memo;      // no line when empty
};

// CP932 text, one value a line, CR LF; numbers as the old runtime printed them.
std::string WriteInfo(const CaseInfo& info);
// Throws msg::NumberedError naming info.dat and the line when a line is missing or a
// number is not one.
CaseInfo ReadInfo(const std::string& bytes);

} // namespace bkupdb

// The case archive: saved cases written to and read from LZH archives.
class FormBkupDbRules {
public:
    // `state` tells which case is open: that one is neither deleted nor imported over.
    FormBkupDbRules(jet::Database& index, std::string rootDir, lzh::Archiver& archiver, const ShellState& state,
                    Module3::TextWidth width = {});

    // List1: one case list line per registered case, in the registry's order.
    std::vector<std::string> lines;
    // The archive chosen by the import's open dialog (CommonDialog1's file name).
    std::string chosenArchive;

    void FormInit();
    // ファイルに書く with the selected line (-1 none) and the saved file name ("" when the
    // dialog was cancelled); true when the archive was written.
    [[nodiscard]] bool WriteFile_Click(int selected, const std::string& archive);
    // 削除 with the selected line; true when the case was deleted.
    [[nodiscard]] bool Delete_Click(int selected);

    // What the import of FormInpCaseNo ended with.
    enum class ImportOutcome { Imported, Failed, Error };
    // Reads chosenArchive into case `caseNo` (1..30) through a staging folder; on any
    // failure the case folder and its row stay as they were.
    ImportOutcome Import(std::int16_t caseNo);

    // Registers the case from info.dat's values (bound, columns named) in one commit: its
    // outcome; throws when nothing was stored.
    [[nodiscard]] jet::StoredCommit UpdateBkupDb(std::int16_t caseNo, const bkupdb::CaseInfo& info);

private:
    std::string kadoDataDir() const;
    // Puts the folder an import set aside back after a failure and clears its record.
    void PutBack(casefolder::Stage& folder, casejournal::Entry& journal);
    // True after a box naming the open case `caseNo` and `what` to do first.
    [[nodiscard]] bool RefusedAsOpen(std::int16_t caseNo, const char* what) const;
    // True after a box naming the run going over case `caseNo`, to wait for and `then` do.
    [[nodiscard]] bool RefusedAsRunning(std::int16_t caseNo, const char* then) const;

    jet::Database& index_;
    std::string rootDir_;
    lzh::Archiver& archiver_;
    const ShellState& state_;
    Module3::TextWidth width_;
    std::vector<std::int16_t> cases_;
};

// The case number dialog of an import: kept as a real number, stepped by the spin button
// within 1..30, and kept for the next import.
class FormInpCaseNoRules {
public:
    double CaseNo = 1;
    std::string caseNumber = "1";

    void CaseNumberChanged(const std::string& text);
    void SpinUp();
    void SpinDown();

    // Imported: hidden, the list refilled; Hides: hidden after the failure's box.
    enum class Outcome { StaysOpen, Imported, Hides, HidesAndUnloadsList };
    // OK: checks the number, then imports the archive chosen in the list form.
    Outcome Ok(FormBkupDbRules& list);
};
