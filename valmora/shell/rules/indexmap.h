#pragma once
// The index map behind every screen: the bank lines of every river of the calculation
// range in plan, each river's name and whole-km labels at the chosen pitch. Computed here
// as lines and texts in the picture's twips; Form3 paints them.
#include "jet.h"

#include <string>
#include <vector>

struct IndexMapTransform {
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    double s = 0, x0 = 0, y0 = 0;
    double W = 0, H = 0;
    double px(double X) const { return s * X - x0; }
    double py(double Y) const { return H - (s * Y - y0); }
};

struct IndexMapDrawing {
    struct Line {
        double x1, y1, x2, y2;
    };
    struct Text {
        double x, y; // top left corner
        std::string text;
    };
    std::vector<Line> lines;
    std::vector<Text> texts;
};

namespace KadoComm {
// Extents and scale from the pile coordinates of a section table of the work database
// for a picture of W x H twips; a table without piles leaves the transform as it was.
// Errors are shown ("…GetIdxMax") and do not reach the caller.
void GetIdxMax(jet::Database& work, const std::string& sectionTable, double W, double H, IndexMapTransform& t);
} // namespace KadoComm

namespace IndexMap {
// The map of the rivers of 計算区間測量年度テーブル for the section kind (1 planned,
// 2 present; others draw nothing). An error ends the drawing with the common error box;
// what was drawn until then is kept.
IndexMapDrawing DrawIdx(jet::Database& index, jet::Database& work, int danmenKind, int pitch, double W, double H,
                        IndexMapTransform& t);
} // namespace IndexMap
