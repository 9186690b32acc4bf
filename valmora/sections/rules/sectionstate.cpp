/*
 * Supplies the fixed table names, flags and picture sizes of each section kind, and fits a section
 * into its picture.
 */
#include "valmora/sections/rules/sectionstate.h"

namespace sections {

const KindInfo& Info(SectionKind kind)
{
    static const KindInfo planned{"計画河道断面テーブル", "計画横断面図座標テーブル", "計画河道断面", 0x1, 5261,
                                  "fdlgDanmenKeikakuEdit", "Fm8", 6795, 6735};
    static const KindInfo present{"現況河道断面テーブル", "現況横断面図座標テーブル", "現況河道断面", 0x2, 5262,
                                  "fdlgDanmenGenkyoEdit", "Fm11", 6855, 6975};
    return kind == SectionKind::Planned ? planned : present;
}

bool SectionViewTransform::Setup(double maxX, double minX, double maxY, double minY, double width, double height)
{
    if (maxX - minX == 0 || maxY - minY == 0)
        return false;
    double x = width / (1.2 * (maxX - minX));
    double y = height / (1.2 * (maxY - minY));
    // The smaller fitting scale wins: x 10 and y 150 give y 100, x 20 and y 150 give x 15. The
    // offsets below then put minX at 0.1 * W.
    if (y >= 10 * x)
        y = 10 * x;
    else
        x = y / 10;
    sx = x;
    sy = y;
    W = width;
    H = height;
    x0 = sx * minX - 0.1 * W;
    y0 = sy * minY - 0.1 * H;
    return true;
}

} // namespace sections
