#pragma once
// The vegetation file: one 120-column line per patch, the bank and the distance from it
// standing for the signed 横断位置, the survey year last (9999 asks for a year at import).
// Its import kind, its writer and the record operations the vegetation editor shares.
#include "pellock/rules/registration/kindsupport.h"

#include <optional>

namespace pellock {

// A line of the file with the survey year its patch is stored under.
struct PatchLine {
    riverfile::FieldCutter line;
    int year = 0;
};

class VegetationImport : public RecordImport<PatchLine> {
public:
    // `showNendoForm` runs NendoForm when the store pass meets 9999 and the user asks to
    // change it: the year entered, or nothing when 9999 stays.
    explicit VegetationImport(std::function<std::optional<std::int16_t>()> showNendoForm);

    // "測量年度" of the dialog: the year whose patches replace mode deletes, "" for all
    // years; checked before the import runs.
    void SetDeleteYear(const std::string& year) { deleteYear_ = year; }
    // The dialog's check of the year: "" or numeric, without ".", 1900 or later.
    static bool YearAcceptable(const std::string& year);

    std::string LogKindText() const override { return "植生  "; }
    [[nodiscard]] bool CheckLines(const std::vector<std::string>& lines, ImportLog& log) override;
    void DeleteRiver(jet::Database& master, const std::string& storedRiver) override;

protected:
    std::vector<PatchLine> Records(const std::vector<std::string>& lines) override;
    RecordPlace Where(const PatchLine& p) const override;
    void AddRows(jet::Database& master, std::int32_t id, const PatchLine& p) override;
    // A patch stored with every value equal for its river and year is the line's record and
    // stays as it is; any other line is added.
    std::optional<std::int32_t> Match(jet::Database& master, const std::string& river, const PatchLine& p) override;

private:
    std::function<std::optional<std::int16_t>()> showNendoForm_;
    std::string deleteYear_;
};

// The distinct survey years of the river's lines, in order of first appearance (the
// chooser fills the dialog's year list with them).
std::vector<std::string> FileYears(const std::vector<std::string>& lines, const std::string& river);

// One patch as 植生テーブル holds it.
struct Patch {
    std::optional<int> division; // 本支流区分; the editor leaves it empty
    // Empty leaves a rewritten row's Null as it is (the editor's untouched empty box).
    std::optional<float> position = 0; // 横断位置, negative from the right bank
    std::optional<float> width = 0, length = 0, height = 0, branches = 0;
    int density = 0, tree = 0; // 繁茂タイプ, 樹タイプ; 0 unset
};
void InsertPatch(jet::Database& master, std::int32_t id, const Patch& patch);
void UpdatePatch(jet::Database& master, std::int32_t id, const Patch& patch, const jet::Recordset* shown = nullptr);
void DeletePatchRecord(jet::Database& master, std::int32_t id);

[[nodiscard]] bool WriteSyokusei(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText);

} // namespace pellock
