#pragma once
// The structure file: two lines per structure, line 1 the identity cut by bytes (the name
// may hold double-byte characters), line 2 the seven items, of which the reader takes
// those the structure type uses. Its import kind, its writer and the record operations the
// structure editors share.
#include "pellock/rules/registration/kindsupport.h"
#include "shared/common/quantities.h"

#include <array>
#include <cmath>
#include <optional>

namespace pellock {

// One structure of the file: its line pair.
struct StructurePair {
    long lineNo = 0; // line 1; line 2 follows it
    std::string division, river, name;
    riverfile::NumberField distance, type;
    std::array<riverfile::NumberField, 7> items; // those the type does not use read 0
    // The fault of the kind: as its column stores it, rounded, but below 0 as the file gives it
    // (-0.3 is negative, not kind 0); none for a kind the import stores.
    storedvalue::Fault typeFault() const
    {
        const double kind = type.value < 0 ? std::floor(type.value) : double(RoundedInt(type.value));
        return quantities::Check(quantities::StructureKind, kind, storedvalue::Column::Double);
    }
    bool typeStored() const { return type.numeric && typeFault() == storedvalue::Fault::None; }
};

class StructureImport : public RecordImport<StructurePair> {
public:
    StructureImport();
    std::string LogKindText() const override { return "河川構造物  "; }
    // Types outside 0 to 5 are logged and their structures are not stored; each item is held
    // to its quantity (`structureitems::ItemsOf`). Which survey a structure stands on is the
    // run's: the import holds it to no section, so that the order of the imports decides nothing.
    [[nodiscard]] bool CheckLines(const std::vector<std::string>& lines, ImportLog& log) override;

protected:
    std::vector<StructurePair> Records(const std::vector<std::string>& lines) override;
    RecordPlace Where(const StructurePair& p) const override { return {p.river, p.distance.single(), std::nullopt}; }
    void AddRows(jet::Database& master, std::int32_t id, const StructurePair& p) override;
    // Keyed by the distance alone, whatever the type.
    void Update(jet::Database& master, std::int32_t id, const StructurePair& p) override;
};

// Which of 項目１ to 項目７ a type uses; none for a type without a layout.
std::array<bool, 7> ItemsOfType(long type);

// One structure as 河川構造物テーブル holds it.
struct StructureRow {
    std::optional<int> division; // 本支流区分; the editors leave it empty
    int type = 0;                // 構造物フラグ
    std::string name;
    // Empty leaves a rewritten row's Null as it is (the editor's untouched empty box).
    std::array<std::optional<float>, 6> items = {0, 0, 0, 0, 0, 0}; // 項目１ to 項目６
    std::optional<int> count = 0;                                    // 項目７
};
inline const std::array<const char*, 7> kItemColumns = {"項目１", "項目２", "項目３", "項目４", "項目５", "項目６", "項目７"};

void InsertStructureRow(jet::Database& master, std::int32_t id, const StructureRow& row);
void UpdateStructureRow(jet::Database& master, std::int32_t id, const StructureRow& row);
void DeleteStructureRecord(jet::Database& master, std::int32_t id);

[[nodiscard]] bool WriteKouzou(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText);

} // namespace pellock
