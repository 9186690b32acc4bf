#pragma once
// The plan levee file: per record a section line (range and low-water roughness), the
// left-bank line with the berm lines of faces 1 and 2, the right-bank line with those of
// faces 3 and 4, two berms to a berm line. Its import kind, its writer and the record
// operations the levee editors share.
#include "pellock/rules/registration/kindsupport.h"

#include <array>
#include <optional>

namespace pellock {

// The faces of a levee, 小段位置 1 to 4.
inline const std::array<const char*, 4> kLeveeFaces = {"左岸川表", "左岸川裏", "右岸川表", "右岸川裏"};
// A face of 法勾配 0 stands upright, a concrete wall; the import has always stopped on one on
// the right bank's land side (小段位置 4), and the berm editor keeps that face to the same, so
// that what it stores is read back.
inline bool MayStandUpright(int face) { return face != 4; }

// One record of the file, its fields as read, with the numbers of its lines.
struct LeveeFileBerm {
    riverfile::NumberField slope, height, width;
};
struct LeveeFileBank {
    long lineNo = 0;
    riverfile::NumberField presentPlain, plannedPlain, crown, freeboard;
    riverfile::NumberField counts[2]; // 川表, 川裏
};
struct LeveeFileRecord {
    long lineNo = 0;
    std::string division, river;
    riverfile::NumberField start, end, presentLow, plannedLow;
    LeveeFileBank banks[2];
    std::vector<LeveeFileBerm> berms[4];
    std::vector<long> bermLineNos[4];
};

class PlanLeveeImport : public RecordImport<LeveeFileRecord> {
public:
    PlanLeveeImport();
    std::string LogKindText() const override { return "計画堤防断面  "; }
    // Besides the logged faults, a berm value that cannot be stored (and a 法勾配 of face
    // 4 not above 0, see MayStandUpright) stops the check with its box: nothing is stored.
    [[nodiscard]] bool CheckLines(const std::vector<std::string>& lines, ImportLog& log) override;

protected:
    std::vector<LeveeFileRecord> Records(const std::vector<std::string>& lines) override;
    // A levee record has neither a distance nor a survey year.
    RecordPlace Where(const LeveeFileRecord& r) const override { return {r.river, {}, {}}; }
    void AddRows(jet::Database& master, std::int32_t id, const LeveeFileRecord& r) override;
    // Keyed by the range (区間始点, 区間終点 as singles): a match gets the file's values and
    // berms, keeping its master row.
    std::optional<std::int32_t> Match(jet::Database& master, const std::string& river, const LeveeFileRecord& r) override;
    void Update(jet::Database& master, std::int32_t id, const LeveeFileRecord& r) override;
};

// The values of a plan levee record as the levee row holds them.
struct LeveeValues {
    float start = 0, end = 0;
    // Empty leaves a rewritten row's Null as it is (the editor's untouched empty box).
    std::optional<float> presentLow = 0, plannedLow = 0;
    std::optional<float> presentPlain[2] = {0, 0}, plannedPlain[2] = {0, 0}; // left, right
    std::optional<float> crown[2] = {0, 0}, freeboard[2] = {0, 0};
    std::int16_t counts[4] = {0, 0, 0, 0}; // faces 1 to 4
};
struct Berm {
    float slope = 0, height = 0, width = 0; // 法勾配, 小段高, 小段幅
};

// Adds a levee row for a new record (its master row is the caller's).
void InsertLeveeRow(jet::Database& master, std::int32_t id, const LeveeValues& values);
// Rewrites the levee row of a record.
void UpdateLeveeRow(jet::Database& master, std::int32_t id, const LeveeValues& values, const jet::Recordset* shown = nullptr);
// Deletes a record's master row, levee row and berms.
void DeleteLeveeRecord(jet::Database& master, std::int32_t id);

// The writer of the export dialog.
[[nodiscard]] bool WritePlanTeibou(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText);
// The berm lines of one face: at most `count` berms in 順序 order, two to a line. `written`
// is the number of berms the lines hold, which the bank line announces.
struct BermLines {
    int written = 0;
    std::vector<std::string> lines;
};
BermLines WriteSyoudan(jet::Database& master, std::int32_t id, int count, int face, const riverfile::FieldPlace& place);

} // namespace pellock
