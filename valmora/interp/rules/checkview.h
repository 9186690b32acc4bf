#pragma once
// The insertion check views without their windows: the selection of a river and a
// vegetation distance ("植生選択画面", frmSelectSyokusei) and the plan of the sections
// inserted behind that vegetation ("計画内挿断面確認" frmKeiSyokuHeimen, "現況内挿断面確認"
// frmGenSyokuHeimen), drawn from the insertion work tables.
#include "valmora/interp/rules/autodanmen.h"
#include "valmora/interp/rules/plan.h"
#include "shared/store/sectionkind.h"

#include "platform/jet/jet.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace checkview {

struct CheckSection : plan::PlanSection {
    float IntervalM = 0; // metres to the next listed section upstream, 0 for the last
};
struct CheckVegetation : plan::PlanVegetation {
    double SyokuStart = 0, SyokuEnd = 0, ShisuiEnd = 0; // km
};

constexpr int kMaxCheckSections = 129;
constexpr int kMaxCheckVegetation = 10;

struct Databases {
    std::function<jet::Database&()> work;
    std::function<jet::Database&()> result;
};

// One check view over the planned or the present work tables.
class CheckView {
public:
    CheckView(SectionKind kind, Databases db);

    static constexpr double kPicWidth = 10000, kPicHeight = 8000; // twips

    SectionKind kind() const { return kind_; }
    const char* Caption() const { return kind_ == SectionKind::Planned ? "計画内挿断面確認" : "現況内挿断面確認"; }
    const char* FormName() const { return kind_ == SectionKind::Planned ? "frmKeiSyokuHeimen" : "frmGenSyokuHeimen"; }

    std::vector<CheckSection> CheckSectionList;
    std::vector<CheckVegetation> CheckVegetationList;
    plan::PlanViewTransform transform;
    double PlanRatio = 0;

    // App_KeiDataRead / App_GenDataRead: false after its message, or silently when the
    // stretch has fewer than two sections.
    [[nodiscard]] bool DataRead(const std::string& sKasen, const std::string& sKyori);
    // App_KeiDataDisp / App_GenDataDisp.
    surface::DisplayList picture;
    std::string txtRiver, txtKyori;
    [[nodiscard]] bool DataDisp();

    // The drawing steps, each into the picture.
    void DanDraw(surface::DisplayList& out) const;
    void SyoDraw(surface::DisplayList& out) const;

private:
    std::string label(const char* procedure) const;
    [[nodiscard]] bool read(const std::string& sKasen, const std::string& sKyori);
    SectionKind kind_;
    Databases db_;
    std::string river_, kyori_;
};

// The selection form's rules.
class SelectSyokusei {
public:
    // `kind` gives the current section kind (1 planned, 2 present), `insertMode` the
    // insertion mode (1 fully inserted saved sections, 3 preview sections).
    SelectSyokusei(Databases db, std::function<jet::Database&()> index, std::function<std::optional<SectionKind>()> kind,
                   std::function<int()> insertMode);

    // Form_Load: with a saved case open, the vegetation ranges and the work tables are rebuilt.
    void Form_Load(bool savedCaseOpen);
    // The rivers of the calculation range.
    std::vector<std::string> Rivers() const;

    // dblstRiver_Click: fills lstKyori; it stays empty after the message when the river has
    // no inserted sections.
    std::vector<std::string> lstKyori;
    void dblstRiver_Click(const std::string& river);

    // cmdOk_Click: reads and draws the view of the current kind; that view when it is to be
    // shown (and the selection form hidden), else null.
    double dSyokuKyori = 0;
    CheckView* cmdOk_Click(const std::string& river, const std::string& kyori, CheckView& planned, CheckView& present);

private:
    std::string saveTable() const;
    Databases db_;
    std::function<jet::Database&()> index_;
    std::function<std::optional<SectionKind>()> kind_;
    std::function<int()> insertMode_;
};

} // namespace checkview
