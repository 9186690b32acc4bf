// Stage tables: each strip's bed line, filled to its tree top, measured at the section's levels.
#include "engines/sections/ruvane/ruvane.h"

#include <cmath>

namespace ruvane {

StripLine SETXYZ(std::span<const float> X, std::span<const float> Y, int first, int last, float xl, float xr)
{
    enum class State { Before, Inside, Done } st = State::Before;
    StripLine out;
    auto put = [&](float x, float y) {
        out.x.push_back(x);
        out.y.push_back(y);
    };
    auto start = [&](float x, float y) {
        out.x.assign(1, x);
        out.y.assign(1, y);
        st = State::Inside;
    };
    bool endTested = false;
    for (int j = first + 1; j <= last && st != State::Done; ++j) {
        float ax = X[static_cast<std::size_t>(j - 1)], ay = Y[static_cast<std::size_t>(j - 1)];
        float bx = X[static_cast<std::size_t>(j)], by = Y[static_cast<std::size_t>(j)];
        auto interp = [&](float x) { return ay + (by - ay) * (x - ax) / (bx - ax); };
        float c = st == State::Inside ? xr : xl;
        float t = (bx - c) * (c - ax);
        if (t < 0.0f) {
            if (st == State::Before) {
                if (c < ax)
                    start(ax, ay);
            } else {
                put(ax, ay);
            }
        } else if (t == 0.0f) {
            if (st == State::Before && c == ax) {
                // A step on the limit belongs to the strip on its right only when the bed drops.
                if (c != bx || by < ay)
                    start(ax, ay);
            } else if (st == State::Inside && c == bx) {
                if (c != ax || ay < by) {
                    put(ax, ay);
                    put(bx, by);
                    st = State::Done;
                }
            }
        } else {
            if (st == State::Before) {
                start(xl, interp(xl));
            } else {
                put(ax, ay);
                put(xr, interp(xr));
                st = State::Done;
            }
        }
        if (!endTested && st == State::Inside) {
            // The strip began in this segment: it may end in it too.
            if ((bx - xr) * (xr - ax) >= 0.0f && bx != ax) {
                put(xr, interp(xr));
                st = State::Done;
            }
            endTested = true;
        }
    }
    return out;
}

void CUTXYZ(StripLine& line, float H)
{
    if (std::fabs(H) > 9000.0f || line.x.empty())
        return;
    StripLine work;
    work.x.push_back(line.x[0]);
    work.y.push_back(line.y[0]);
    for (std::size_t j = 1; j < line.x.size(); ++j) {
        float x0 = line.x[j - 1], y0 = line.y[j - 1], x1 = line.x[j], y1 = line.y[j];
        if ((H - y0) * (y1 - H) > 0.0f) {
            float r = (H - y0) / (y1 - y0);
            work.x.push_back(x0 + (x1 - x0) * r);
            work.y.push_back(H);
        }
        work.x.push_back(x1);
        work.y.push_back(y1);
    }
    for (float& y : work.y)
        y = std::max(y, H);
    // Drop the inner points of flat runs.
    StripLine out;
    std::size_t n = work.x.size();
    for (std::size_t m = 0; m < n; ++m) {
        bool inner = m > 0 && m + 1 < n && work.y[m] == work.y[m - 1] && work.y[m] == work.y[m + 1];
        if (!inner) {
            out.x.push_back(work.x[m]);
            out.y.push_back(work.y[m]);
        }
    }
    line = std::move(out);
}

StageRow HARP(const StripLine& line, float H)
{
    StageRow r;
    for (std::size_t j = 1; j < line.x.size(); ++j) {
        float x1 = line.x[j - 1], y1 = line.y[j - 1], x2 = line.x[j], y2 = line.y[j];
        float dA, dP, dB;
        if ((H - y1) * (y2 - H) <= 0.0f) {
            if (H <= std::min(y1, y2))
                continue;
            dB = x2 - x1;
            dP = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
            dA = ((H - y1) + (H - y2)) * dB * 0.5f;
        } else {
            float xc = x1 + (x2 - x1) * (H - y1) / (y2 - y1);
            float dh;
            if (y2 <= y1) {
                dB = x2 - xc;
                dh = H - y2;
            } else {
                dB = xc - x1;
                dh = H - y1;
            }
            dA = dh * dB * 0.5f;
            dP = std::sqrt(dB * dB + dh * dh);
        }
        r.A += dA;
        r.P += dP;
        r.B += dB;
    }
    if (r.A < 0.0f)
        r.A = 0.0f;
    if (r.P < 0.0f)
        r.P = 0.0f;
    if (r.B < 0.0f)
        r.B = 0.0f;
    if (r.P > 0.0f)
        r.R = r.A / r.P;
    return r;
}

void SETHAR(const sect::Section& s, int first, int last, const SectionWork& w, SectionTable& t)
{
    std::size_t trees = 0;
    for (int k = 0; k < t.StripCount(); ++k) {
        StripTable& st = t.strips[static_cast<std::size_t>(k)];
        float top = w.StripTreeLevel[static_cast<std::size_t>(k)];
        st.StripTreeLevel = top;
        if (top > -900.0f) {
            // The n-th strip under trees takes the n-th tree group's growth type.
            ++trees;
            st.StripGrowthType = trees <= t.SectionTreeGrowthType.size() ? t.SectionTreeGrowthType[trees - 1] : 0;
        }
        StripLine line = SETXYZ(s.PointDistance, s.PointHeight, first, last, w.StripBoundary[static_cast<std::size_t>(k)],
                                w.StripBoundary[static_cast<std::size_t>(k) + 1]);
        // A strip without trees keeps its line: its sentinel top is no level, and filling to it
        // would raise a bed below it.
        if (top != kNoTree)
            CUTXYZ(line, top);
        if (!line.y.empty()) {
            st.StripLeftEdgeHeight = line.y.front();
            st.StripRightEdgeHeight = line.y.back();
        }
        for (int l = 0; l < kLevels; ++l) {
            StageRow r = HARP(line, t.StageLevel[static_cast<std::size_t>(l)]);
            st.StripArea[static_cast<std::size_t>(l)] = r.A;
            st.StripHydraulicRadius[static_cast<std::size_t>(l)] = r.R;
            st.StripWettedPerimeter[static_cast<std::size_t>(l)] = r.P;
            st.StripWidth[static_cast<std::size_t>(l)] = r.B;
        }
    }
}

} // namespace ruvane
