#pragma once
// The eleven case data files through which the engines and the plot engines receive the
// reach: fixed-column CP932 text with CR LF, written into a case folder at a case save.
// A failing writer reports in its box, removes what it had written and returns false.
#include "platform/jet/jet.h"
#include "shared/casefields/sectionlines.h"
#include "shared/store/sectionkind.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace casefiles {

class CaseFiles {
public:
    // `work`: the work database; `root`: the data root whose case folders receive the files.
    CaseFiles(jet::Database& work, std::string root) : work_(work), root_(std::move(root)) {}

    // Supercritical-interpolation flags of the sections of the document's kind, read from
    // the document's database.
    [[nodiscard]] bool Put71WithCase(std::int16_t caseNo, jet::Database& docDb, SectionKind danmenKind);
    [[nodiscard]] bool Put711WithCase(std::int16_t caseNo);
    // The section writers rebuild the interpolation output tables first; `appKind` is the
    // application's section kind.
    [[nodiscard]] bool Put712WithCase(std::int16_t caseNo, Progress* progress, SectionKind appKind);
    [[nodiscard]] bool Put713WithCase(std::int16_t caseNo, Progress* progress, SectionKind appKind);
    // The two halves of a section writer, for a caller that does something between them:
    // the rebuild of the output tables of `kinds` (false after its box), and the file
    // written from them.
    [[nodiscard]] bool RebuildSections(std::initializer_list<SectionKind> kinds, SectionKind appKind);
    [[nodiscard]] bool WriteSections(std::int16_t caseNo, Progress* progress, SectionKind kind);
    [[nodiscard]] bool Put714(std::int16_t caseNo);
    [[nodiscard]] bool Put715(std::int16_t caseNo);
    [[nodiscard]] bool Put716(std::int16_t caseNo);
    [[nodiscard]] bool Put717(std::int16_t caseNo);
    [[nodiscard]] bool Put718(std::int16_t caseNo);
    [[nodiscard]] bool Put721(std::int16_t caseNo);
    [[nodiscard]] bool Put722(std::int16_t caseNo);

    // The full save's order: Data711 to Data722, then data71.
    [[nodiscard]] bool PutAll(std::int16_t caseNo, jet::Database& docDb, SectionKind danmenKind, Progress* progress);

private:
    void PutKindRows(std::int16_t caseNo, int flag);
    std::string in(std::int16_t caseNo, const char* name) const;

    jet::Database& work_;
    std::string root_;
};

// The tributary conditions and discharge distributions (data721.dat) of the work database
// at `path`, every discharge multiplied by `ratio` in single precision: 1 for the case's
// own file, a sample's ratio for a flow-capacity run. A river without distribution rows
// stops the file: the warning names it and the file is removed. False when not written;
// `label` names the writer in its error box.
[[nodiscard]] bool WriteData721(jet::Database& work, const std::string& path, float ratio, const std::string& label);
// Why a flow-capacity run with the samples of `ratios` (1 from the first) cannot compute: the
// first discharge of the work database's distributions that a sample's ratio takes out of what
// the flow engine computes, named by river, range, sample and value; empty when none does.
std::string CapacitySampleRefusal(jet::Database& work, const std::vector<float>& ratios);

// Elements 1 to 8: <case folder>/Data711.dat .. Data718.dat; returns 8.
int GetData71xPaths(std::array<std::string, 9>& paths, const std::string& root, std::int16_t caseNo);

} // namespace casefiles
