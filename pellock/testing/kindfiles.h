#pragma once
// A data root with the shared river system for the tests of the river data files: writing
// a file, importing it through the import frame, exporting through a writer.
#include "pellock/rules/registration/importer.h"
#include "pellock/testing/pellockroot.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace pellocktest {

class KindFiles {
public:
    explicit KindFiles(bool withRiverSystem = true);
    PellockRoot r;
    pellock::PellockState& state() { return r.state; }
    jet::Database& master() { return *r.state.gdbMaster; }

    // The lines (UTF-8) as a CP932 file with CR LF endings; its path.
    std::string Write(const std::string& name, const std::vector<std::string>& lines);
    // The import of a file in replace mode (with the river) or update mode (river "");
    // whether it stored. Boxes go to the scripted message service of the caller.
    bool Import(pellock::ImportKind& kind, const std::string& path, const std::string& river);
    // Export through a writer; the file's lines (UTF-8), none when no file was written.
    using Writer = std::function<bool(pellock::PellockState&, const std::string&, const std::string&, const std::string&)>;
    std::vector<std::string> Export(const Writer& writer, const std::string& river, const std::string& year = "");
    // The exported file's bytes, "" when none.
    std::string ExportBytes(const Writer& writer, const std::string& river, const std::string& year = "");
    // Lines of ErrMsg.txt appended so far (UTF-8).
    std::string Log();
    // Every row of a table, as PellockRoot::dump.
    std::string Dump(const std::string& table) { return PellockRoot::dump(master(), table); }

private:
    int exports_ = 0;
};

// One of the nine kinds: its number of the Read menu, its import (in replace or update
// mode) and its writer, and a file of two records of river "AOBA" without faults.
struct Kind {
    int number;
    const char* name;
    std::function<std::unique_ptr<pellock::ImportKind>(bool replace)> make;
    KindFiles::Writer write;
    std::vector<std::string> lines;
};
std::vector<Kind> EveryKind();
inline void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// The main river's two plan levees, which the shared river system lacks: 0-2 without
// berms, 12.4-13.6 with three berms on face 1 and a face 4 whose stored count (3) exceeds
// its one berm row.
void AddPlanLevees(jet::Database& master);

} // namespace pellocktest
