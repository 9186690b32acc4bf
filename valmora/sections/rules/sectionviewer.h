#pragma once
// The rules of a section viewer without its window: it reads a section of the work
// database read-only into the kind's open state and panel, and steps up and down the river.
#include "valmora/sections/rules/sectioneditor.h"

namespace sections {

class SectionViewer {
public:
    SectionViewer(SectionKind kind, SectionsState& sections, std::function<jet::Database&()> work);

    SectionKind Kind() const { return kind_; }
    OpenSection& Section() { return sections_.of(kind_); }
    const OpenSection& Section() const { return sections_.of(kind_); }
    Panel panel;

    // Fm38_Read / Fm37_Read: the section with the greatest 距離標 in [km - 0.999, km + 0.001].
    // Database failures are thrown; the state then stays as it was.
    void Read(const std::string& river, const std::string& distanceText);
    // 上流 / 下流, by record id; true when another section was loaded.
    bool Step(Direction direction);
    // The cursor read-out of a picture position: distance and height, "#####0.000".
    std::pair<std::string, std::string> CursorText(double x, double y) const;
    // The viewer's picture, square, in twips.
    double PictureSize() const { return kind_ == SectionKind::Planned ? 7455 : 8055; }

private:
    void load(std::int32_t id);

    SectionKind kind_;
    SectionsState& sections_;
    std::function<jet::Database&()> work_;
};

} // namespace sections
