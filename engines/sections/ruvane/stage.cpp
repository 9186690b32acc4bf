// Stage tables: each strip's bed line, filled to its tree top, measured at the section's levels.
#include "engines/sections/ruvane/ruvane.h"

#include <cmath>

namespace ruvane {

StripLine SETXYZ(std::span<const float> X, std::span<const double> Y, int first, int last, float xl, float xr)
{
    enum class State { Before, Inside, Done } st = State::Before;
    StripLine out;
    auto put = [&](float x, double y) {
        out.x.push_back(x);
        out.y.push_back(y);
    };
    auto start = [&](float x, double y) {
        out.x.assign(1, x);
        out.y.assign(1, y);
        st = State::Inside;
    };
    bool endTested = false;
    for (int j = first + 1; j <= last && st != State::Done; ++j) {
        float ax = X[static_cast<std::size_t>(j - 1)], bx = X[static_cast<std::size_t>(j)];
        double ay = Y[static_cast<std::size_t>(j - 1)], by = Y[static_cast<std::size_t>(j)];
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

void CUTXYZ(StripLine& line, double H)
{
    if (std::fabs(H) > 9000.0 || line.x.empty())
        return;
    StripLine work;
    work.x.push_back(line.x[0]);
    work.y.push_back(line.y[0]);
    for (std::size_t j = 1; j < line.x.size(); ++j) {
        float x0 = line.x[j - 1], x1 = line.x[j];
        double y0 = line.y[j - 1], y1 = line.y[j];
        if ((H - y0) * (y1 - H) > 0.0) {
            double r = (H - y0) / (y1 - y0);
            work.x.push_back(static_cast<float>(x0 + (x1 - x0) * r));
            work.y.push_back(H);
        }
        work.x.push_back(x1);
        work.y.push_back(y1);
    }
    for (double& y : work.y)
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

StageRow HARP(const StripLine& line, double H)
{
    StageRow r;
    for (std::size_t j = 1; j < line.x.size(); ++j) {
        double x1 = line.x[j - 1], y1 = line.y[j - 1], x2 = line.x[j], y2 = line.y[j];
        double dA, dP, dB;
        if ((H - y1) * (y2 - H) <= 0.0) {
            if (H <= std::min(y1, y2))
                continue;
            dB = x2 - x1;
            dP = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
            dA = ((H - y1) + (H - y2)) * dB * 0.5;
        } else {
            double xc = x1 + (x2 - x1) * (H - y1) / (y2 - y1);
            double dh;
            if (y2 <= y1) {
                dB = x2 - xc;
                dh = H - y2;
            } else {
                dB = xc - x1;
                dh = H - y1;
            }
            dA = dh * dB * 0.5;
            dP = std::sqrt(dB * dB + dh * dh);
        }
        r.A += dA;
        r.P += dP;
        r.B += dB;
    }
    if (r.A < 0.0)
        r.A = 0.0;
    if (r.P < 0.0)
        r.P = 0.0;
    if (r.B < 0.0)
        r.B = 0.0;
    if (r.P > 0.0)
        r.R = r.A / r.P;
    return r;
}

namespace {

// Height above the section's lowest point. Surveyed heights are given to the millimetre: taken to
// the micrometre, a depth is the same number whatever the datum, so a lift changes no arithmetic.
double depthAbove(double level, double lowest)
{
    return std::round((level - lowest) * 1.0e6) / 1.0e6;
}

} // namespace

void SETHAR(const sect::Section& s, int first, int last, const SectionWork& w, SectionTable& t)
{
    const double lowest = t.StageLevel[0];
    std::vector<double> depth(s.PointHeight.size());
    for (std::size_t j = 0; j < depth.size(); ++j)
        depth[j] = depthAbove(s.PointHeight[j], lowest);
    std::size_t trees = 0;
    for (int k = 0; k < t.StripCount(); ++k) {
        StripTable& st = t.strips[static_cast<std::size_t>(k)];
        double top = w.StripTreeLevel[static_cast<std::size_t>(k)];
        st.StripTreeLevel = top;
        if (top != kNoTree) {
            // The n-th strip under trees takes the n-th tree group's growth type.
            ++trees;
            st.StripGrowthType = trees <= t.SectionTreeGrowthType.size() ? t.SectionTreeGrowthType[trees - 1] : 0;
        }
        StripLine line = SETXYZ(s.PointDistance, depth, first, last, w.StripBoundary[static_cast<std::size_t>(k)],
                                w.StripBoundary[static_cast<std::size_t>(k) + 1]);
        // A strip without trees keeps its line: its sentinel top is no level, and filling to it
        // would raise a bed below it.
        if (top != kNoTree)
            CUTXYZ(line, depthAbove(top, lowest));
        if (!line.y.empty()) {
            st.StripLeftEdgeHeight = lowest + line.y.front();
            st.StripRightEdgeHeight = lowest + line.y.back();
        }
        for (int l = 0; l < kLevels; ++l) {
            StageRow r = HARP(line, 0.5 * l);
            st.StripArea[static_cast<std::size_t>(l)] = static_cast<float>(r.A);
            st.StripHydraulicRadius[static_cast<std::size_t>(l)] = static_cast<float>(r.R);
            st.StripWettedPerimeter[static_cast<std::size_t>(l)] = static_cast<float>(r.P);
            st.StripWidth[static_cast<std::size_t>(l)] = static_cast<float>(r.B);
        }
    }
}

} // namespace ruvane
