#pragma once
// The dead-water setting view ("死水域設定") without its window: one chosen point in plan
// with up to five sections on each side, its bank lines, the zone's ray at the point's pile,
// and the on/off choice of the zone.
#include "valmora/ground/surface/displaylist.h"
#include "valmora/interp/rules/shisuilist.h"

#include <optional>
#include <string>
#include <vector>

// A section as the dead-water setting view draws it.
struct ShisuiSetSection {
    double Kyori = 0, RightPileX = 0, RightPileY = 0, LeftPileX = 0, LeftPileY = 0;
    double PicRightX = 0, PicRightY = 0, PicLeftX = 0, PicLeftY = 0;
};

// The dead-water point setting without widgets.
class FormShisuiSetRules {
public:
    // Picture1's outer size in twips, its drawing unit.
    static constexpr double kPicWidth = 7815, kPicHeight = 7935;

    explicit FormShisuiSetRules(FormShisuiListRules& list);

    // Display: loads, fits and draws the point. False when the point's section is missing:
    // the caller shows kShisuiNoSectionText and brings the list back.
    [[nodiscard]] bool Display(const shisui::ChosenPoint& point);

    shisui::ChosenPoint point; // sKasenMei, dKyori (rounded), sLR, sKakuSyuku, bShisui
    ShisuiSetSection Point;
    std::vector<ShisuiSetSection> JyoryuList; // above the point, farthest first (at most 5)
    std::vector<ShisuiSetSection> KaryuList;  // below the point, nearest first (at most 5)
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    double ShisuiSetScale = 0; // world units per twip

    surface::DisplayList picture;
    std::string shownRiver, shownDistance, shownBank;

    // The two frames, each with a dead zone's option and its opposite: 上流側 for a
    // contraction, 下流側 for an expansion; only the point's own frame is enabled.
    struct Options {
        bool upstreamSide = false, downstreamSide = false;
        bool upstreamDeadZone = false, upstreamNoDeadZone = false;
        bool downstreamDeadZone = false, downstreamNoDeadZone = false;
    } options;

    // 設定 with the chosen state (a dead zone's option selected): false when it equals the
    // point's, and nothing happens; else the zone is switched and the list refilled.
    bool Apply(bool newState);

    // The red ray's end in picture units, none when it has no direction.
    std::optional<surface::Point> RayEnd() const;

private:
    void load();
    void fit();
    void draw();
    void setOptions();
    FormShisuiListRules& list_;
};
