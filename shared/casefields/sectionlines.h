#pragma once
// The section files' lines (data712.dat planned, data713.dat present): what the case save
// and the section export tool write alike.
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <functional>
#include <string>

namespace casefiles {

// What the section writers report their progress to (the save dialog's status text).
class Progress {
public:
    virtual ~Progress() = default;
    virtual std::string StatusGet() = 0;
    virtual void StatusSet(const std::string& text) = 0;
};

// The planned (data712) or present (data713) section file of the output
// tables and river conditions in `db`, line by line (UTF-8, without line end): main river
// first, by river and distance, each section's points four to a line. Errors (a missing
// table, a value too wide for its field) are thrown.
void WriteSectionLines(jet::Database& db, SectionKind kind, const std::function<void(const std::string&)>& line,
                       Progress* progress);

} // namespace casefiles
