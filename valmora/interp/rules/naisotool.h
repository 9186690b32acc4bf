#pragma once
// The interpolated section tool ("内挿断面", Form12) without its window: the plan of the
// section shown in an editor with up to five neighbours on each side and the river's
// vegetation, and its ＯＫ, which creates one section by hand between the two listed
// sections that bracket the distance entered.
#include "valmora/interp/rules/plan.h"
#include "shared/store/sectionkind.h"

#include "platform/jet/jet.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The kind the tool is opened for: the section table, the kind and the caption.
struct NaisoKind {
    std::string table;
    SectionKind kind = SectionKind::Planned;
    std::string caption;
};

class NaisoTool {
public:
    struct Databases {
        std::function<jet::Database&()> work;
        std::function<jet::Database&()> result;
    };
    // `documentKind` gives the open document's section kind (0 none, 1 planned, 2 present).
    NaisoTool(Databases db, std::function<std::optional<SectionKind>()> documentKind);

    // The picture's size in twips.
    static constexpr double kPicWidth = 11175, kPicHeight = 8895;

    // menuNaiso_Make: fixes the kind, remembers the editor's river and distance, empties
    // the distance box and reads; shows the plan and answers true when the section was found.
    [[nodiscard]] bool Open(const NaisoKind& kind, const std::string& river, const std::string& distance);

    std::string caption;
    std::string gstrNaiTable;
    std::int16_t gintNaiFlag = 0;
    std::string gstrNaiKasen, gstrNaiKyori;
    int gintNaiInsIndex = -1;

    plan::PlanView view;
    // Fm12_Read: PlanTargetIndex is −1 when no section was found (or the read failed after
    // its error box); the lists are then left as they were.
    void Fm12_Read(const std::string& sKasen, const std::string& sKyori);
    bool HasSection() const { return view.PlanTargetIndex != -1; }

    // Fm12_Disp: the picture and the river and distance boxes.
    surface::DisplayList picture;
    std::string offset;             // the distance in metres, typed
    std::string direction = "上流"; // 上流 or 下流 of the shown section
    std::string shownRiver, shownDistance;
    void Fm12_Disp();
    // Called after every Fm12_Disp, so that an open window repaints. The tool outlives its
    // window: the window's callback ends with it.
    std::function<void()> shown;

    // World to picture and back on the tool's transform.
    double NaiCnvX(double x) const { return view.transform.HeiCnvX(x); }
    double NaiCnvY(double y) const { return view.transform.HeiCnvY(y); }
    double NaiXCnvDan(double px) const;
    double NaiYCnvDan(double py) const;

    // ＯＫ: creates the section in one transaction of the work database, refreshes the
    // result database's copies and re-reads the plan; true when a section was created.
    bool Command1_Click();

private:
    // kN the new mark, kTyped the place as typed; downstream when it lies below the shown
    // section, so that values and spacings are measured from the side of the shown section.
    [[nodiscard]] bool create(int up, float kN, double kTyped, bool downstream);
    // The result database's copies of the new section and of its upstream neighbour's master row.
    void refreshResultCopies(jet::Database& work, jet::Database& result, const std::string& points, std::int32_t id,
                             std::int32_t upper);
    Databases db_;
    std::function<std::optional<SectionKind>()> documentKind_;
    SectionKind kind_ = SectionKind::Planned;
    std::string sKasen_, sKyori_;
};

// Draws the tool's sections: each section 2 px wide when shown, else 1 px, and the bank lines.
void NaiZhyDraw(const plan::PlanView& view, surface::DisplayList& out);
