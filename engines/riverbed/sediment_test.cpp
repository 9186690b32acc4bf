// Transport formulas against the published formulas, evaluated here in double precision
// in their usual written forms.
#include "engines/riverbed/testing/test_support.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace durnel;

namespace {

constexpr double g = 9.8, s = 1.65;

// One section with one channel subsection and three classes; the flow is set per case.
std::unique_ptr<Model> OneSection()
{
    auto m = std::make_unique<Model>();
    m->NSEC = 1;
    m->NK = 3;
    m->GRAV = 9.8f;
    m->SUBS = 1.65f;
    m->VNU = 1.0E-6f;
    m->KAPPA = 0.4f;
    m->DK(1) = 0.001f;
    m->DK(2) = 0.01f;
    m->DK(3) = 0.05f;
    m->FOLD(1, 1) = 0.3f;
    m->FOLD(2, 1) = 0.5f;
    m->FOLD(3, 1) = 0.2f;
    m->JMB1(1) = 1;
    m->JMB2(1) = 2;
    m->NSUB(1) = 1;
    m->RNJ(1, 1) = 0.03f;
    m->AJ(1, 1) = 100;
    m->RJ(1, 1) = 2;
    m->BJ(1, 1) = m->BMOV(1) = 50;
    FRUBEY(*m);
    return m;
}

// Egiazaroff: τ*ci = 0.1 / log10²(19 di/dm); below di/dm = 0.4 Ashida and Michiue's
// u*ci² = 0.85 u*cm², with Iwagaki's τ*cm = 0.05.
double CriticalU2(double d, double dm)
{
    if (d / dm < 0.4)
        return 0.85 * 0.05 * s * g * dm;
    const double l = std::log10(19 * d / dm);
    return 0.1 / (l * l) * s * g * d;
}

} // namespace

TEST(Critical, ShieldsAndEgiazaroffOverTheSizeRatio)
{
    auto m = OneSection();
    const double dm = 0.01;
    for (double ratio : {0.1, 0.399, 0.4, 1.0, 3.0, 10.0}) {
        SCOPED_TRACE("d/dm = " + std::to_string(ratio));
        m->NK = 1;
        m->DK(1) = static_cast<float>(ratio * dm);
        SHIELDS(*m, static_cast<float>(dm), 1);
        EGIA(*m, static_cast<float>(dm), 1);
        EXPECT_NEAR(m->UCM2(1), 0.05 * s * g * dm, 1e-8);
        EXPECT_NEAR(m->UCK2(1, 1), CriticalU2(ratio * dm, dm), 1e-6 * CriticalU2(ratio * dm, dm));
    }
    // A class equal to the mean diameter: 0.1 / log10²19 ≈ 0.0612 of s·g·dm, not Shields' 0.05.
    m->DK(1) = 0.01f;
    EGIA(*m, 0.01f, 1);
    EXPECT_NEAR(m->UCK2(1, 1) / (s * g * dm), 0.0612, 0.0001);
    EGIA(*m, 0.0f, 1);
    EXPECT_EQ(m->UCK2(1, 1), 0);
}

TEST(Critical, ModeOfEachClassAndTheMeanDiameter)
{
    auto m = OneSection();
    m->IRYU = 1;
    m->FOLD(3, 1) = 0;
    m->USTJ(1, 1) = 1.08f * m->W0(1);   // exactly at the threshold: suspended
    GHANTEI(*m);
    EXPECT_EQ(m->IMODE(1, 1, 1), 1);
    EXPECT_EQ(m->IMODE(1, 2, 1), 0);
    EXPECT_EQ(m->IMODE(1, 3, 1), 999);
    // Fractions summing to 0.8 are not rescaled.
    CALUSC(*m);
    EXPECT_NEAR(m->UCM2(1), 0.05 * s * g * (0.3 * 0.001 + 0.5 * 0.01), 1e-8);
}

TEST(BedLoad, EachFormulaFromBelowToWellAboveCritical)
{
    // Channel: depth-like radius 2 m, mean velocity 2 m/s; the friction velocity is set as a
    // multiple of the critical one of class 2 (10 mm).
    const double dm = 0.3 * 0.001 + 0.5 * 0.01 + 0.2 * 0.05;
    const double R = 2, V = 2;
    for (int isels = 1; isels <= 3; ++isels)
        for (double over : {0.5, 1.0, 2.0, 10.0}) {
            SCOPED_TRACE("formula " + std::to_string(isels) + ", u*² / u*c² of class 2 = " + std::to_string(over));
            auto m = OneSection();
            m->ISELS = isels;
            m->QJ(1, 1) = static_cast<float>(V * 100);
            CALUSC(*m);
            const double us = std::sqrt(over * m->UCK2(2, 1));
            m->USTJ(1, 1) = static_cast<float>(us);
            SOURYU(*m, 1);
            for (int K = 1; K <= 3; ++K) {
                const double d = m->DK(K), p = m->FOLD(K, 1), uc2 = CriticalU2(d, dm);
                double q = 0;
                if (isels == 1) {   // Sato, Kikkawa and Ashida: q = φ u*³/(sg) F(τc/τ), n = 0.03 > 0.025
                    q = 0.623 * p * std::pow(us, 3) / (s * g) * (1 - uc2 / (us * us));
                } else if (isels == 2) {   // Ashida and Michiue: q/√(sgd³) = 17 τ*e^1.5 (1 − τ*c/τ*)(1 − √(τ*c/τ*))
                    const double taum = us * us / (s * g * dm);
                    const double use = V / (6 + 5.75 * std::log10(R / ((1 + 2 * taum) * dm)));
                    const double taue = use * use / (s * g * d);
                    if (us * us > uc2)
                        q = 17 * std::pow(taue, 1.5) * std::sqrt(s * g * d * d * d) * p * (1 - uc2 / (us * us)) *
                            (1 - std::sqrt(uc2) / us);
                } else {   // Shinohara and Tsubaki: q/√(sgd³) = 25 τ*e^1.8 (1 − 0.8 τ*c/τ*e), τ*e = τ* (V/u*)/(6 + 5.75 log10 R/d65)
                    // d65: 65 % lies inside class 2 (cumulative 0.8 at its upper bound 10 mm, 0.3 at 1 mm).
                    const double d65 = 0.01 - (0.01 - 0.001) * (0.8 - 0.65) / 0.5;
                    const double tau = us * us / (s * g * d), tauc = uc2 / (s * g * d);
                    const double taue = tau * (V / us) / (6 + 5.75 * std::log10(R / d65));
                    if (tau > tauc)
                        q = 25 * std::pow(taue, 1.8) * (1 - 0.8 * tauc / taue) * std::sqrt(s * g * d * d * d) * p;
                }
                q = std::max(q, 0.0);
                EXPECT_NEAR(m->QBJK(1, K, 1), q, 1e-4 * q + 1e-12) << "class " << K;
            }
        }
}

TEST(BedLoad, SuspendedClassesAndSmoothBeds)
{
    auto m = OneSection();
    m->IRYU = 1;
    m->QJ(1, 1) = 200;
    CALUSC(*m);
    m->USTJ(1, 1) = 0.2f;
    GHANTEI(*m);
    ASSERT_EQ(m->IMODE(1, 1, 1), 1);   // 1 mm sand is suspended at u* = 0.2 m/s
    for (int isels : {1, 2, 3}) {
        m->ISELS = isels;
        SOURYU(*m, 1);
        if (isels == 3)
            EXPECT_GT(m->QBJK(1, 1, 1), 0) << "the Shinohara-Tsubaki formula ignores the mode";
        else
            EXPECT_EQ(m->QBJK(1, 1, 1), 0) << "formula " << isels;
    }
    // A smoother bed raises the Sato-Kikkawa-Ashida coefficient: n = 0.020 gives 0.623·0.8^-3.5.
    m->ISELS = 1;
    SOURYU(*m, 1);
    const float rough = m->QBJK(1, 2, 1);
    m->RNJ(1, 1) = 0.020f;
    SOURYU(*m, 1);
    EXPECT_NEAR(m->QBJK(1, 2, 1) / rough, std::pow(0.8, -3.5) , 1e-4);
    EXPECT_NEAR(0.623 * std::pow(0.8, -3.5), 1.3604, 1e-4);
}

TEST(Suspended, ReferenceConcentrationOfEachFormula)
{
    const double dm = 0.3 * 0.001 + 0.5 * 0.01 + 0.2 * 0.05;
    const double R = 2, V = 2;
    for (int iself = 1; iself <= 2; ++iself)
        for (double us : {0.02, 0.08, 0.2, 0.5}) {
            SCOPED_TRACE("formula " + std::to_string(iself) + ", u* = " + std::to_string(us));
            auto m = OneSection();
            m->IRYU = 1;
            m->ISELF = iself;
            m->QJ(1, 1) = static_cast<float>(V * 100);
            m->USTJ(1, 1) = static_cast<float>(us);
            CALUSC(*m);
            GHANTEI(*m);
            FUYU(*m, 1);
            for (int K = 1; K <= 3; ++K) {
                const double w = m->W0(K), p = m->FOLD(K, 1);
                double ca;
                if (iself == 1) {   // Lane and Kalinske: Ca (ppm) = 5.55 [½ (u*/w) e^{-(w/u*)²}]^1.61 · p(%)
                    const double x = (w / us) * (w / us);
                    ca = x > 30 ? 0 : 5.55 * std::pow(0.5 * us / w * std::exp(-x), 1.61) * 100 * p * 1e-6;
                } else {   // Ashida and Michiue: Ca = 0.025 p (φ(ξ0)/ξ0 − T), ξ0 = w / (0.75 u*e), T the tail at √2·ξ0
                    const double taum = us * us / (s * g * dm);
                    const double use = V / (6 + 5.75 * std::log10(R / ((1 + 2 * taum) * dm)));
                    const double xi = w / use / 0.75;
                    const double phi = std::exp(-xi * xi / 2) / std::sqrt(2 * M_PI);
                    ca = 0.025 * p * (phi / xi - 0.5 * std::erfc(xi));
                }
                // Only a suspended class has its reference concentration worked out.
                if (m->IMODE(1, K, 1) == 1) {
                    EXPECT_NEAR(m->CAJK(1, K, 1), ca, 1e-3 * std::fabs(ca) + 1e-9) << "class " << K;
                }
                const double taum = us * us / (s * g * dm), taucm = m->UCK2(K, 1) / (s * g * dm);
                const double pick = m->IMODE(1, K, 1) == 1 && taucm <= taum ? std::max(ca * w, 0.0) : 0.0;
                EXPECT_NEAR(m->ENTK(K, 1), pick, 1e-3 * pick + 1e-12) << "class " << K;
            }
        }
    auto m = OneSection();
    EXPECT_NEAR(TENKAI2(*m, 0), 0.5, 1e-5);
    EXPECT_THROW(TENKAI2(*m, -1), eng::RunEnd);
}

TEST(Suspended, NearBedRatioIsTheSingleFormulaForEveryExponent)
{
    // β = X / (1 − e^−X), X = h·w / ε, to the last bit, on both sides of the point where e^−X
    // no longer changes 1; still water or a dry section is evenly mixed.
    const NearBed d{.mixed = false, .H = 2, .EPS = 0.5f};
    for (float X : {1e-3f, 0.5f, 3.0f, 17.0f, 17.5f, 19.9f, 20.0f, 20.5f, 40.0f, 300.0f, INFINITY}) {
        SCOPED_TRACE(X);
        const float w = X * d.EPS / d.H;
        const float x = d.H * w / d.EPS, e = std::exp(-x);
        EXPECT_EQ(BETA(d, w), e == 1.0f ? 1.0f : x / (1 - e));
    }
    EXPECT_EQ(BETA(NearBed{}, 0.1f), 1);
    auto m = OneSection();
    m->HMEAN(1) = 2;
    EXPECT_TRUE(NearBedOf(*m, 1).mixed) << "no friction velocity";
    m->USTAR(1) = 0.1f;
    EXPECT_FALSE(NearBedOf(*m, 1).mixed);
}

namespace {

// Section I as a rectangle of width b over the bed zb, banks 5 m high, one channel subsection.
void Rect(Model& m, int I, float zb, float b)
{
    const float y[] = {0, 0, b, b}, z[] = {zb + 5, zb, zb, zb + 5};
    for (int P = 1; P <= 4; ++P) {
        m.YPT(P, I) = y[P - 1];
        m.ZPT(P, I) = z[P - 1];
    }
    m.NPT(I) = 4;
    m.NSUB(I) = 1;
    m.IPT(1, I) = 1;
    m.IPT(2, I) = 4;
    m.JMB1(I) = 1;
    m.JMB2(I) = 2;
    m.RNJ(1, I) = 0.03f;
    m.ZREF(I) = zb + 5;
    m.ZBINI(I) = m.ZBOLD(I) = m.ZBNEW(I) = zb;
    m.BJ(1, I) = m.BMOV(I) = m.BTOT(I) = b;
    m.HWL(I) = zb + 2;
    m.DX(I) = 100;
    m.POR(I) = 0.4f;
    m.EM(I) = 0.5f;
    m.IUP(1, I) = I + 1;
    m.IDN(1, I) = I - 1;
}

std::unique_ptr<Model> TwoSections()
{
    auto m = OneSection();
    m->NSEC = 2;
    m->NK = 2;
    m->DT = 600;
    Rect(*m, 1, 10, 20);
    Rect(*m, 2, 10.1f, 20);
    m->IUP(1, 2) = 1001;
    return m;
}

} // namespace

TEST(ExchangeLayer, FractionsAreToppedUpOrScaledToOne)
{
    struct Case {
        const char* name;
        float fold1, fold2, fsub1, fsub2;
        float fnew1, fnew2;
    } cases[] = {
        {"summing to 0.9: topped up with the substrate grading", 0.5f, 0.4f, 0.6f, 0.4f, 0.56f, 0.44f},
        {"summing to 1.2: divided by 1.2", 0.6f, 0.6f, 0.5f, 0.5f, 0.5f, 0.5f},
        {"summing to 1: unchanged", 0.3f, 0.7f, 0.5f, 0.5f, 0.3f, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = TwoSections();
        m->FOLD(1, 1) = c.fold1;
        m->FOLD(2, 1) = c.fold2;
        m->FSUB(1, 1) = c.fsub1;
        m->FSUB(2, 1) = c.fsub2;
        m->FSUB(1, 2) = -0.1f;   // the upstream end takes the substrate, negatives raised to 0
        m->FSUB(2, 2) = 1;
        KHENDS(*m);
        KHEND(*m);
        EXPECT_EQ(m->DZ(1), 0);
        EXPECT_NEAR(m->FNEW(1, 1), c.fnew1, 1e-6);
        EXPECT_NEAR(m->FNEW(2, 1), c.fnew2, 1e-6);
        EXPECT_EQ(m->FNEW(1, 2), 0);
        EXPECT_EQ(m->FNEW(2, 2), 1);
    }
}

// A layer of no thickness (the reader refuses one) makes the balance 0 / 0: the run stops
// there rather than take the NaN for a fraction of 0.
TEST(ExchangeLayer, AFractionPastTheRealsStopsTheRun)
{
    auto m = TwoSections();
    m->EM(1) = 0;
    KHENDS(*m);
    EXPECT_THROW(KHEND(*m), eng::RunEnd);
}

TEST(BedStepping, WeirHoldsTheBedOnceBuried)
{
    auto m = TwoSections();
    m->NSTR = 1;
    m->KSTR(1) = 1;
    m->PSTR(1, 1) = 10.05f;   // crest just above the bed of section 1
    m->KSEKI(1) = 1;
    m->NKOZS(1) = 1;
    m->ZREF(1) = 10.05f + 10;
    // The bed rises over the crest: the weir is buried, nothing is held in this step.
    m->DZ(1) = 0.1f;
    NEXTDAN(*m);
    EXPECT_EQ(m->KSEKI(1), 2);
    EXPECT_NEAR(m->ZBNEW(1), 10.1, 1e-5);
    EXPECT_NEAR(m->DZSUM(1), 0.1, 1e-5);
    NEXT(*m);
    // Then it scours 0.2 m from bed load alone: the bed is held at the crest and the bed load
    // leaving is cut to what the held level allows.
    m->DZ(1) = m->DZB(1) = -0.2f;
    m->QBJK(1, 1, 2) = 0.001f;
    m->FOLD(1, 1) = 1;
    m->FOLD(2, 1) = 0;
    NEXTDAN(*m);
    EXPECT_FLOAT_EQ(m->ZBNEW(1), 10.05f);
    for (int P = 1; P <= 4; ++P)
        EXPECT_FLOAT_EQ(m->ZPT(P, 1), 10.05f);
    const float D = 10.1f - 10.05f;
    EXPECT_NEAR(m->QBJK(1, 1, 1), 0.001 - (1 - 0.4) * 1 * 100 * D / 600, 1e-7);
    EXPECT_NEAR(m->DZSUM(1), 0.05, 1e-5);
}

TEST(BedStepping, SupercriticalSectionPassesOnTheLoadFromUpstream)
{
    auto m = TwoSections();
    m->ISELS = 1;
    m->KYOKYU = 1;
    // Section 1 with two channel subsections.
    m->NSUB(1) = 2;
    m->IPT(2, 1) = 3;
    m->IPT(3, 1) = 4;
    m->JMB2(1) = 3;
    m->IFIX(1) = 1;
    m->QBJK(1, 1, 2) = 0.004f;   // what section 2 would carry if it carried anything
    CALQB(*m);
    // The upstream end gets nothing without supply, so neither does section 1.
    EXPECT_EQ(m->QBJK(1, 1, 2), 0);
    EXPECT_EQ(m->QBJK(1, 1, 1), 0);
    m->KYOKYU = 2;
    m->USTJ(1, 2) = 0.3f;
    m->FOLD(1, 2) = m->FOLD(2, 2) = 0.5f;
    CALUSC(*m);
    CALQB(*m);
    ASSERT_GT(m->QBJK(1, 1, 2), 0);
    for (int K = 1; K <= 2; ++K)
        for (int J = 1; J <= 2; ++J)
            EXPECT_FLOAT_EQ(m->QBJK(J, K, 1), m->QBJK(1, K, 2) / 2);
}
