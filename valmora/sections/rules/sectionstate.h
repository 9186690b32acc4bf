#pragma once
// The open cross-section of each section kind: its points, vegetation patches, drawing
// transform, record id and change flags. The editor of a kind and its tools share one set;
// the program holds both kinds in one SectionsState and passes it by reference.
#include "valmora/ground/surface/displaylist.h"
#include "shared/store/sectionkind.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sections {

using ::SectionKind;

// What differs between the kinds at the tables and the shell's flags.
struct KindInfo {
    const char* sectionTable;
    const char* pointTable;
    const char* kindText;      // the pickers' kind label
    std::int32_t editorBit;    // OpenViewFlags
    std::int32_t screenCode;
    const char* editorForm;
    const char* errorTag;      // "Fm11" / "Fm8"
    double pictureWidth, pictureHeight; // twips
};
const KindInfo& Info(SectionKind kind);

constexpr std::size_t kMaxPoints = sectionkind::kMaxPoints;
constexpr std::size_t kMaxPatches = 10;

struct SectionPoint {
    std::uint8_t code = 0; // 座標コード
    double distance = 0;   // 距離
    double height = 0;     // 高さ
    double roughness = 0;  // 粗度係数
    double x = 0, y = 0;   // on the picture, twips
};

// Section coordinates (m) to picture twips, the vertical always ten times the horizontal.
struct SectionViewTransform {
    double W = 0, H = 0, sx = 0, sy = 0, x0 = 0, y0 = 0;

    // False, and nothing changed, when the distances or the heights have no extent.
    bool Setup(double maxX, double minX, double maxY, double minY, double width, double height);
    double CnvX(double distance) const { return sx * distance - x0; }
    double CnvY(double height) const { return H - (sy * height - y0); }
    // 0 where the scale is 0, for both directions.
    double XCnvDan(double x) const { return sx == 0 ? 0 : (x + x0) / sx; }
    double YCnvDan(double y) const { return sy == 0 ? 0 : (H - y + y0) / sy; }
    double ScaleX(double length) const { return length * sx; }
    double ScaleY(double length) const { return length * sy; }
};

// Crown top-left, crown top-right, branch-left, branch-right, foot-left, foot-right.
using PatchOutline = std::array<surface::Point, 6>;

struct VegetationPatch {
    double leftReference = 0, rightReference = 0;
    double position = 0; // 横断位置: >= 0 from the left reference, < 0 from the right
    double length = 0;   // 植生長さ
    double width = 0;    // 植生幅
    double height = 0;   // 植生高さ
    double branch = 0;   // 枝下高さ
    std::uint8_t density = 0;  // 繁茂タイプ
    std::int16_t treeType = 0; // 樹タイプ
    double sectionMinimum = 0;
    std::int32_t recordId = 0;
    PatchOutline outline{};

    double Centre() const { return position + (position >= 0 ? leftReference : rightReference); }
};

// The two points picked for a bed excavation and which one the next click picks.
struct ExcavationPicks {
    std::array<int, 2> index{-1, -1};
    int position = 0;
};

struct OpenSection {
    std::vector<SectionPoint> points;       // at most kMaxPoints, in 順序 order
    std::vector<VegetationPatch> patches;   // at most kMaxPatches
    std::int32_t recordId = 0;              // -1 when the last load found none
    std::string river, distanceText;        // what the editor was last opened with
    double waterLine = 0;
    std::int16_t lowWaterStart = 0, lowWaterEnd = 0;
    SectionViewTransform transform;
    std::int16_t selectedPatch = -1;
    ExcavationPicks excavation;
    bool panelChanged = false;  // the editor's attribute panel
    bool pointsChanged = false; // the scratch coordinate rows or the patches

    // What a load that finds no section leaves: record id -1 and no points.
    void MarkNotFound()
    {
        recordId = -1;
        points.clear();
    }
};

struct SectionsState {
    OpenSection planned, present;
    OpenSection& of(SectionKind kind) { return kind == SectionKind::Planned ? planned : present; }
    const OpenSection& of(SectionKind kind) const { return kind == SectionKind::Planned ? planned : present; }
};

} // namespace sections
