// Dead water along the banks below sudden expansions and above sudden contractions.
#include "engines/sections/ruvane/ruvane.h"

#include <algorithm>
#include <cmath>

namespace ruvane {

namespace {

constexpr float kPi = 3.14159265f;

bool oneOf(int v, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), v) != set.end();
}

// For each bank, the signed offset from section i to the neighbour that causes dead water: 0, -1
// or -2 in down, 0, 1 or 2 in up, where 0 means none.
struct Cases {
    std::array<int, 2> up{}, down{};
};

// Which neighbours cause dead water at section i of a river running f .. l.
Cases DETCHK(const sect::SectionData& d, int i, int f, int l)
{
    Cases c;
    for (int b = 0; b < 2; ++b) {
        auto s = [&](int k) { return d.sections[static_cast<std::size_t>(k)].DeadWaterSetting[static_cast<std::size_t>(b)]; };
        // DWATER draws a bank line through the causing section and the one beyond it, so both must
        // belong to this river: offset -1 needs i - 2, offset -2 needs i - 3.
        if (i - 2 >= f) {
            if (oneOf(s(i - 1), {1, 3, 4, 5, 6}))
                c.down[b] = -1;
            // Tested after the nearer neighbour, so a match here replaces -1 with -2.
            if (i - 3 >= f && oneOf(s(i - 2), {4, 6}))
                c.down[b] = -2;
        }
        if (i + 2 <= l) {
            if (oneOf(s(i + 1), {2, 3, 4, 5, 6}))
                c.up[b] = 1;
            if (i + 3 <= l && oneOf(s(i + 2), {5, 6}))
                c.up[b] = 2;
        }
    }
    return c;
}

void DWATER(sect::SectionData& d, int i, const Cases& c)
{
    auto& secs = d.sections;
    auto pile = [&](int b, int k) {
        const sect::Section& s = secs[static_cast<std::size_t>(k)];
        return std::array<float, 2>{s.PileX[static_cast<std::size_t>(b)], s.PileY[static_cast<std::size_t>(b)]};
    };
    for (int b = 0; b < 2; ++b) {
        int o = 1 - b;
        float width = 0.0f;
        // The bank line runs from the nearer section's pile to the farther one's, and is cut with
        // the line through both piles of section i.
        auto part = [&](int nearK, int farK, float angle) {
            auto p = pile(b, i), q = pile(o, i), a = pile(b, nearK), f = pile(b, farK);
            return WTRCUT(p[0], p[1], q[0], q[1], a[0], a[1], f[0], f[1], angle);
        };
        int down = c.down[static_cast<std::size_t>(b)], up = c.up[static_cast<std::size_t>(b)];
        float dDown = 0.0f, dUp = 0.0f;
        if (down == -1)
            dDown = part(i - 1, i - 2, 26.0f);
        else if (down == -2)
            dDown = part(i - 2, i - 3, 26.0f);
        if (up == 1)
            dUp = part(i + 1, i + 2, 5.0f);
        else if (up == 2)
            dUp = part(i + 2, i + 3, 5.0f);
        // WTRCUT answers in km, the stored width is in metres. Where both sides cause dead water
        // the wider zone counts, not the sum.
        if (down != 0 || up != 0)
            width = std::max(dUp, dDown) * 1000.0f;
        secs[static_cast<std::size_t>(i)].DeadWaterWidth[static_cast<std::size_t>(b)] = width;
    }
}

} // namespace

Crossing CROSS(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    const float e = 0.00001f;
    Crossing c;
    float d1x = x2 - x1, d1y = y2 - y1, d2x = x4 - x3, d2y = y4 - y3;
    float det = d1x * d2y - d2x * d1y;
    // Parallel lines leave the crossing at its defaults, kind 0, and avoid a division by almost
    // zero.
    if (std::fabs(det) < e)
        return c;
    float wx = x3 - x1, wy = y3 - y1;
    // t1 is the position along the first line, 0 at point 1 and 1 at point 2. For (0,0)-(2,0) and
    // (1,1)-(1,2), det is 2, t1 is 0.5 and t2 is -1, so the kind is 2.
    c.t1 = (wx * d2y - wy * d2x) / det;
    c.x = x1 + c.t1 * d1x;
    c.y = y1 + c.t1 * d1y;
    if (std::fabs(c.t1) < e || std::fabs(c.t1 - 1.0f) < e) {
        c.kind = 3;
    } else if (c.t1 >= 0.0f && c.t1 <= 1.0f) {
        c.t2 = (wx * d1y - wy * d1x) / det;
        if (std::fabs(c.t2) < e || std::fabs(c.t2 - 1.0f) < e)
            c.kind = 3;
        else if (c.t2 >= 0.0f && c.t2 <= 1.0f)
            c.kind = 1;
        else
            c.kind = 2;
    } else {
        c.kind = 2;
    }
    return c;
}

float WTRCUT(float px, float py, float qx, float qy, float ax, float ay, float bx, float by, float angle)
{
    Crossing c = CROSS(px, py, qx, qy, ax, ay, bx, by);
    if (c.kind != 2)
        return 0.0f;
    float dp = std::hypot(px - c.x, py - c.y);
    float da = std::hypot(ax - c.x, ay - c.y);
    // The zone narrows with the distance from A. With dp 0.02 km, da 0.1 km and 5 degrees, spread
    // is about 0.00875 and the width 0.01125 km.
    float spread = std::tan(angle * kPi / 180.0f) * da;
    return spread < dp ? dp - spread : 0.0f;
}

void SISUI(Model& m)
{
    for (sect::Section& s : m.data.sections)
        s.DeadWaterWidth = {0.0f, 0.0f};
    // DWATER reads piles and settings but no other section's width, so the order of the sections
    // does not matter.
    for (const sect::River& r : m.data.rivers)
        for (int i = r.RiverFirstSection; i <= r.RiverLastSection; ++i)
            DWATER(m.data, i, DETCHK(m.data, i, r.RiverFirstSection, r.RiverLastSection));
}

} // namespace ruvane
