#pragma once
// The bed material file: one 180-column line per sample, the bank and the distance from it
// standing for the signed 採取位置 (negative from the right bank). Its import kind, its
// writer and the record operations the bed material editor shares.
#include "pellock/rules/registration/kindsupport.h"

#include <array>
#include <optional>

namespace pellock {

class BedMaterialImport : public LineImport {
public:
    BedMaterialImport();
    std::string LogKindText() const override { return "河床材料  "; }
    [[nodiscard]] bool CheckLines(const std::vector<std::string>& lines, ImportLog& log) override;

protected:
    void AddRows(jet::Database& master, std::int32_t id, const riverfile::FieldCutter& line) override;
    // Keyed by the distance alone: a left- and a right-bank sample at one distance end as
    // one record holding the later line.
    void Update(jet::Database& master, std::int32_t id, const riverfile::FieldCutter& line) override;
};

// The grain size columns, d10 to d100.
inline const std::array<const char*, 10> kGrainColumns = {"粒径加積(d10)", "粒径加積(d20)", "粒径加積(d30)", "粒径加積(d40)",
                                                          "粒径加積(d50)", "粒径加積(d60)", "粒径加積(d70)", "粒径加積(d80)",
                                                          "粒径加積(d90)", "粒径加積(d100)"};

// One sample as 河床材料テーブル holds it.
struct BedSample {
    std::optional<int> division; // 本支流区分; the editor leaves it empty
    std::optional<float> position = 0; // 採取位置, signed by the bank; empty leaves a rewritten row's Null
    // An empty value leaves a rewritten row's column as it is (a box the editor left alone).
    std::array<std::optional<float>, 10> grains{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::optional<float> mean = 0, representative = 0, density = 0;
};
// The signed 採取位置 of a bank (0 left, anything else right) and a distance from it.
float SignedPosition(long bank, float distance);

void InsertBedSample(jet::Database& master, std::int32_t id, const BedSample& sample);
// Rewrites the sample row of a record (本支流区分 only when the sample has one).
void UpdateBedSample(jet::Database& master, std::int32_t id, const BedSample& sample, const jet::Recordset* shown = nullptr);
void DeleteBedRecord(jet::Database& master, std::int32_t id);

[[nodiscard]] bool WriteMaterial(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText);

} // namespace pellock
