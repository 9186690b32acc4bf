// Lateral distribution of velocity over the strips of one section.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/pavlek.h"

#include <algorithm>
#include <cmath>

namespace pavlek {

void JACOBI(const PavlekModel& m, int i, NewtonMatrix& matrix, NewtonVector& residual)
{
    const Section& s = m.sec(i);
    const StripTable& t = m.SolverStripTable;
    const int N = s.StripCount;
    const double g = kGravity;
    for (int r = 1; r <= N; ++r) {
        residual[static_cast<std::size_t>(r)] = 0.0;
        for (int c = 1; c <= N; ++c)
            matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = 0.0;
    }
    auto U = [&](int k) { return s.StripVelocity[static_cast<std::size_t>(k)]; };
    for (int k = 1; k <= N; ++k) {
        const auto x = static_cast<std::size_t>(k);
        double TL = t.LeftTreeFaceCoefficient[x] * t.LeftTreeFaceHeight[x] / g;
        double TR = t.RightTreeFaceCoefficient[x] * t.RightTreeFaceHeight[x] / g;
        double ML = t.LeftMixingCoefficient[x] * t.LeftOpenFaceHeight[x] / g;
        double MR = t.RightMixingCoefficient[x] * t.RightOpenFaceHeight[x] / g;
        double E = t.WettedPerimeter[x] * t.BedFrictionFactor[x];
        // Along a dead-water zone the wetted side shears against still water, not the bed.
        if (k == 1 && s.DeadWaterFlag[1] == 1)
            E = (t.WettedPerimeter[x] - t.LeftOpenFaceHeight[x]) * t.BedFrictionFactor[x] + ML;
        else if (k == N && s.DeadWaterFlag[2] == 1)
            E = (t.WettedPerimeter[x] - t.RightOpenFaceHeight[x]) * t.BedFrictionFactor[x] + MR;
        const double u = U(k);
        double F = u * u * (E + TL + TR) - t.Area[x] * m.DrivingSlope;
        double diag = u * (E + TL + TR);
        if (k > 1) {
            double du = u - U(k - 1);
            F += ML * std::fabs(du) * du;
            diag += ML * std::fabs(du);
            matrix[x][x - 1] = -2.0 * ML * std::fabs(du);
        }
        if (k < N) {
            double du = u - U(k + 1);
            F += MR * std::fabs(du) * du;
            diag += MR * std::fabs(du);
            matrix[x][x + 1] = -2.0 * MR * std::fabs(du);
        }
        matrix[x][x] = 2.0 * diag;
        residual[x] = F;
    }
}

void SWEEP(int n, NewtonMatrix& a, NewtonVector& b, StripRow& correction)
{
    const double threshold = 1.0e-6;
    for (int k = 1; k <= n; ++k) {
        const auto x = static_cast<std::size_t>(k);
        double p = a[x][x];
        if (p < threshold) {
            b[x] = 0.0;
            continue;
        }
        // A strip is coupled to its neighbours only, so the pivot row holds a few nonzero
        // columns; subtracting its zeros would leave every other row as it is.
        std::array<std::size_t, kMaxStrips + 1> nonzero; // the first `count` are set
        int count = 0;
        for (int c = 1; c <= n; ++c) {
            const auto z = static_cast<std::size_t>(c);
            a[x][z] /= p;
            if (a[x][z] != 0.0)
                nonzero[static_cast<std::size_t>(count++)] = z;
        }
        b[x] /= p;
        for (int r = 1; r <= n; ++r) {
            const auto y = static_cast<std::size_t>(r);
            if (r == k)
                continue;
            double q = a[y][x];
            if (q == 0.0)
                continue;
            for (int j = 0; j < count; ++j)
                a[y][nonzero[static_cast<std::size_t>(j)]] -= q * a[x][nonzero[static_cast<std::size_t>(j)]];
            b[y] -= q * b[x];
        }
    }
    for (int k = 1; k <= n; ++k)
        correction[static_cast<std::size_t>(k)] = b[static_cast<std::size_t>(k)];
}

int UCHK(PavlekModel& m, int i, int n, const StripRow& X)
{
    Section& s = m.sec(i);
    int converged = 1;
    for (int j = 1; j <= n; ++j) {
        const auto x = static_cast<std::size_t>(j);
        s.StripVelocity[x] = s.StripVelocity[x] - X[x];
        if (s.StripVelocity[x] < 0.0)
            s.StripVelocity[x] = 0.0;
        if (!(std::fabs(X[x]) <= 0.01))
            converged = 0;
    }
    return converged;
}

int QCHK111(PavlekModel& m, int i, int n, double Q, double& Ht, double Hlow, double& ratio)
{
    const Section& s = m.sec(i);
    auto& st = m.danmen;
    double carried = 0.0;
    for (int j = 1; j <= n; ++j)
        carried += s.StripVelocity[static_cast<std::size_t>(j)] * m.SolverStripTable.Area[static_cast<std::size_t>(j)];
    ratio = carried / Q;
    if (std::fabs(ratio - 1.0) <= 0.005)
        return 1;
    if (st.outerIteration == 1) {
        st.phase = 0;
        st.upper = st.lower = 0.0;
        st.direction = ratio > 1.0 ? 1 : 2;
    }
    if (st.phase == 0 && st.direction == 1 && ratio < 1.0) {
        st.phase = 1;
        st.upper = st.stepOrigin;
        st.lower = Ht;
        Ht = (st.upper + st.lower) * 0.5;
        return 0;
    }
    if (st.phase == 0 && st.direction == 2 && ratio > 1.0) {
        st.phase = 1;
        st.lower = st.stepOrigin;
        st.upper = Ht;
        Ht = (st.upper + st.lower) * 0.5;
        return 0;
    }
    if (st.phase == 1) {
        if (ratio <= 1.0)
            st.lower = Ht;
        else
            st.upper = Ht;
        Ht = (st.upper + st.lower) * 0.5;
        return 0;
    }
    st.stepOrigin = Ht;
    // The steps scale the depth over the section's deepest bed: 5 per cent of the level itself
    // would hang on the datum, and below it would step the wrong way. Up from a trial level
    // within 0.3 m of the bed, the step is that of 0.3 m, the floor of the steps down.
    const double depth = Ht - Hlow;
    if (ratio > 1.0) {
        Ht = Hlow + std::max(depth * 0.95, 0.3);
        st.upper = st.stepOrigin;
        st.lower = Ht;
    } else {
        Ht = Hlow + std::max(depth, 0.3) * 1.05;
        st.upper = Ht;
        st.lower = st.stepOrigin;
    }
    return 0;
}

void DANMEN(PavlekModel& m, int i, int d, double Q, double& H, double Hd)
{
    const double g = kGravity;
    Section& s = m.sec(i);
    const int n = s.StripCount;
    const int nd = m.sec(d).StripCount;
    double Ht = H;
    const double Hs = H;
    const double Hlow = s.StageLevel[1];
    if (!(s.IntervalDistance > 0.0)) {
        // No distance to the section below: no slope to search, the conveyance split stands.
        logLine(m, std::string(text::kGuardInterval) + " " + s.KmLabel + "(km)");
        SETU0(m, i, Q, Hs);
        return;
    }
    double Ad = 0.0;
    for (int k = 1; k <= nd; ++k)
        Ad += GETARS(m, d, k, Hd).A;
    if (!(Ad > 0.00001))
        Ad = 0.00001;
    NewtonMatrix matrix;
    NewtonVector residual;
    StripRow X{};
    // The strip table and the starting velocities belong to the section's own level, which no
    // trial slope moves: they are computed once and the start is restored for each slope.
    bool started = false;
    StripRow start{};
    for (int it = 1; it <= 300; ++it) {
        m.danmen.outerIteration = it;
        double A = 0.0;
        for (int k = 1; k <= n; ++k)
            A += GETARS(m, i, k, Ht).A;
        if (!(A > 0.00001))
            A = 0.00001;
        const double vu = Q / A, vd = m.DownstreamDischarge / Ad;
        m.DrivingSlope = ((Ht - Hd) + (vu * vu - vd * vd) / (2.0 * g)) / s.IntervalDistance;
        stopUnlessFinite(m, i, Q, Ht, {m.DrivingSlope});
        if (m.DrivingSlope > 0.0) {
            if (!started) {
                PARAM(m, i, Hs, n);
                SETU0(m, i, Q, Hs);
                start = s.StripVelocity;
                started = true;
            } else {
                s.StripVelocity = start;
            }
            if (n != 1) {
                for (int t = 1; t <= 200; ++t) {
                    JACOBI(m, i, matrix, residual);
                    for (int k = 1; k <= n; ++k)
                        stopUnlessFinite(m, i, Q, Ht, {residual[static_cast<std::size_t>(k)]});
                    SWEEP(n, matrix, residual, X);
                    if (UCHK(m, i, n, X) == 1)
                        break;
                }
            }
        } else {
            for (int k = 1; k <= n; ++k)
                s.StripVelocity[static_cast<std::size_t>(k)] = 0.00001;
        }
        double ratio = 0.0;
        if (QCHK111(m, i, n, Q, Ht, Hlow, ratio) == 1) {
            H = Hs;
            return;
        }
        if (Ht == m.danmen.previousTrialLevel)
            break;
        m.danmen.previousTrialLevel = Ht;
    }
    SETU0(m, i, Q, Hs);
    H = Hs;
}

} // namespace pavlek
