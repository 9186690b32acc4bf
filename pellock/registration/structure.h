#pragma once
// The structure file: two lines per structure, line 1 the identity cut by bytes (the name
// may hold double-byte characters), line 2 the seven items, of which the reader takes
// those the structure type uses. Its import kind, its writer and the record operations the
// structure editors share.
#include "importer.h"

#include <array>
#include <optional>

namespace pellock {

class StructureImport : public ImportKind {
public:
    std::string LogKindText() const override { return "河川構造物  "; }
    // Types outside 0 to 5 are logged and their structures are not stored.
    bool CheckLines(const std::vector<std::string>& lines, ImportLog& log) override;
    void DeleteRiver(jet::Database& master, const std::string& storedRiver) override;
    std::string MaxQuery() const override { return "Q_構造レコ情MAX"; }
    void StoreLines(jet::Database& master, const std::vector<std::string>& lines,
                    const std::function<std::string(const std::string&)>& storedName, std::int32_t lastId) override;
    // Keyed by the distance alone, whatever the type.
    void UpdateLines(jet::Database& master, const std::vector<std::string>& lines,
                     const std::function<std::string(const std::string&)>& storedName, std::int32_t lastId) override;
};

// Which of 項目１ to 項目７ a type uses; none for a type without a layout.
std::array<bool, 7> ItemsOfType(long type);

// One structure as 河川構造物テーブル holds it.
struct StructureRow {
    std::optional<int> division; // 本支流区分; the editors leave it empty
    int type = 0;                // 構造物フラグ
    std::string name;
    std::array<float, 6> items{}; // 項目１ to 項目６
    int count = 0;                // 項目７
};
inline const std::array<const char*, 7> kItemColumns = {"項目１", "項目２", "項目３", "項目４", "項目５", "項目６", "項目７"};

void InsertStructureRow(jet::Database& master, std::int32_t id, const StructureRow& row);
void UpdateStructureRow(jet::Database& master, std::int32_t id, const StructureRow& row);
void DeleteStructureRecord(jet::Database& master, std::int32_t id);

bool WriteKouzou(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText);

} // namespace pellock
