#pragma once
// The plan and present section imports: the checking pass over whole records, replace by
// year or by all years, update keyed by river, distance (single precision) and year, and
// the 9999 question once per import. The dialog's own checks of OK are here too.
#include "pellock/rules/sections/sectionfile.h"
#include "pellock/rules/registration/surveyyear.h"

#include <functional>
#include <memory>

namespace pellock::sections {

class SectionImport : public ImportKind {
public:
    // `showNendoForm` runs NendoForm after a Yes to the 9999 question.
    SectionImport(SectionKind kind, std::function<std::optional<std::int16_t>()> showNendoForm);

    // Set by the dialog for each import: Check1, and Combo1 (empty for every year).
    bool replace = false;
    std::string replaceYear;

    std::string LogKindText() const override { return Layout(kind_).logKindText; }
    bool ReplaceMode() const override { return replace; }
    [[nodiscard]] bool CheckLines(const std::vector<std::string>& lines, ImportLog& log) override;
    bool StoresFromLines() const override { return false; } // the records the check read are stored
    void DeleteRiver(jet::Database& master, const std::string& storedRiver) override;
    void StoreLines(jet::Database& master, const std::vector<std::string>& lines,
                    const std::function<std::string(const std::string&)>& storedName, std::int32_t lastId) override;

private:
    SectionKind kind_;
    std::function<std::optional<std::int16_t>()> showNendoForm_;
    std::vector<SectionRecord> records_; // read once by the checking pass
};

// The import dialog's OK for a section kind: its checks, the question, then the frame.
class SectionImportDialogRules {
public:
    SectionImportDialogRules(PellockState& state, SectionKind kind, std::function<void(const std::string&)> openLog,
                             std::function<std::optional<std::int16_t>()> showNendoForm);

    // The chosen file: its river and its years for Combo1.
    ImportDialogRules::RiverAndYears FileChosen(const std::string& path) const { return frame_.GetShisenYears(path); }
    // OK with Text1, Text2, Check1 and Combo1.
    void cmdOK_Click(const std::string& path, const std::string& river, bool replace, const std::string& year);
    ImportDialogRules& Frame() { return frame_; }

private:
    SectionKind kind_;
    SectionImport import_;
    ImportDialogRules frame_;
};

} // namespace pellock::sections
