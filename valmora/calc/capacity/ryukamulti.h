#pragma once
// Flow capacity over several saved cases: the result set (folder rm<NNNNN> with its set
// file "rm"), the stored sets, and the rules of the case picker and of the set dialog.
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The H-Q engine reads at most this many cases or samples.
constexpr int RyukaMaxRuns = 10;

// Flow capacity (流下能力) over several cases: the H-Q run.
class clsRyukaMulti {
public:
    explicit clsRyukaMulti(std::string root = {}) : root_(std::move(root)) {}

    std::string gstrTitle;
    std::vector<std::int16_t> gcolCaseSel; // case numbers, in the order of the backup list
    std::string gstrDir;
    SectionKind gintDanmenKind = SectionKind::Planned;
    std::int16_t gintHyouka = 0;
    float gsngDistBegin = 0;
    float gsngDistEnd = 0;

    void AddCase(std::int16_t caseNo) { gcolCaseSel.push_back(caseNo); }
    void SetParam(SectionKind danmenKind, std::int16_t hyouka);
    // One saved-case line per case, each ended by CR LF; none after the reader's one box
    // (a memo short of a case would misname the set).
    std::optional<std::string> Memo(jet::Database& index) const;
    std::string HqDskFileName() const { return gstrDir + "/hq.dsk"; }
    std::string RyukaDatFileName() const { return gstrDir + "/ryuka.dat"; }
    std::string Path_Fig3Plt() const { return gstrDir + "/fig3.plt"; }
    std::string Path_Hyouka() const { return gstrDir + "/hyouka"; }
    std::string PathSirialize() const { return gstrDir + "/rm"; }
    // data716.dat of the first case, in set order, that has one; "" when none has.
    std::string Path_Data716Dat() const;
    // Appends the cases to `destination` and copies the other fields.
    void Clone(clsRyukaMulti& destination) const;
    // A new set folder below the case data folder; "" when none can be made.
    std::string MakeDir();
    // 0, or 1 after the error box; the set file is read or written whole.
    [[nodiscard]] std::int16_t SerializeIn();
    [[nodiscard]] std::int16_t SerializeOut() const;
    // Removes the set's folder with its files; a folder already gone is no error.
    [[nodiscard]] std::int16_t Del() const;

    const std::string& Root() const { return root_; }

private:
    std::string root_;
    std::int32_t dirCounter_ = 0;
};

// The stored sets: each entry of the case data folder named rm... whose set file reads.
std::vector<clsRyukaMulti> ListRyukaMulti(const std::string& root);
// A stored set has this title, character for character.
bool ExistsRyukaMultiTitle(const std::string& root, const std::string& title);

// A saved case as the picker lists it.
struct RyukaPickerRow {
    std::int16_t caseNo = 0;
    SectionKind danmenKind = SectionKind::Planned;
    std::string line;
};

// The case picker FormBkupSelRyuka without its widgets.
class RyukaCasePicker {
public:
    RyukaCasePicker(jet::Database& index, std::string root);

    std::vector<RyukaPickerRow> rows;
    std::vector<bool> selected;
    std::int16_t hyouka = 0; // the level option that is on

    void FormInit();
    // The cases as they now are (a save added one or removed its results), the chosen ones
    // that are still listed kept chosen.
    void Refill();
    // A click toggles the line; a line of another section kind than the first selected one
    // stays unselected.
    void Click(int index);

    enum class Outcome { Refused, Cancelled, Started, Failed };
    // OK: the selection checks, the title (`askTitle` returns "" when cancelled), the set
    // and its folder, then `start` with the set (0 when started).
    Outcome Ok(const std::function<std::string()>& askTitle, const std::function<std::int16_t(clsRyukaMulti&)>& start);

private:
    jet::Database& index_;
    std::string root_;
};

// The set dialog fdlgRyukaResultSel without its widgets.
class RyukaResultSel {
public:
    explicit RyukaResultSel(std::string root);

    std::vector<clsRyukaMulti> sets; // the stored sets, in listed order
    int current = -1;                // the set last clicked

    // The set's cases, one line each (shown in the detail box); empty after the reader's box.
    std::string Click(int index, jet::Database& index_db);
    // A new title for a set: false (nothing changes) after the warning when another set
    // holds it or it cannot be stored.
    [[nodiscard]] bool Rename(int index, const std::string& title);
    // After "削除しますか？" answered Yes: the set is deleted and leaves the list.
    [[nodiscard]] bool Delete();
    // The chosen set cloned into `set`; false with the box when none is chosen.
    [[nodiscard]] bool Ok(clsRyukaMulti& set) const;

private:
    std::string root_;
};

// Every case has flow results the H-Q engine can read; false after the warning naming the
// case that has none. The engine fits a curve at each section it can and lists the others
// without one, with the reason.
[[nodiscard]] bool RyukaFlowResultsPresent(const std::string& root, const std::vector<std::int16_t>& cases);

// A title the set file can hold: "" when it can, else the message.
std::string RyukaTitleCheck(const std::string& root, const std::string& title);
