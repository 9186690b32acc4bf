// Timed run: 300 sections, 10 grain classes, a year of hourly discharges in hourly steps.
// Prints the run's class-section-steps per second and, beside it, a bare figure measured in
// the same run: the same number of class-section-steps of the simplest kernel, one pass a step
// over arrays of the same shape computing the run's bed-load formula alone (no profile, no
// suspended load, no bed change), so that the ratio shows the engine's overhead. The bare pass
// is short, so the fastest of three is taken.
#include "engines/riverbed/testing/test_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Seconds of `steps` passes of the bed-load formula over `sections` x `classes`.
double BareBedLoad(int sections, int classes, int steps, const std::vector<double>& diametersMm)
{
    const float sg = 1.65f * 9.8f;
    std::vector<float> d(static_cast<std::size_t>(classes)), uc2(d.size()), usc(d.size());
    for (std::size_t k = 0; k < d.size(); ++k) {
        d[k] = static_cast<float>(diametersMm[k] / 1000);
        uc2[k] = 0.05f * sg * d[k];
        usc[k] = std::sqrt(uc2[k]);
    }
    const std::size_t n = static_cast<std::size_t>(sections);
    std::vector<float> frac(n * d.size(), 1.0f / static_cast<float>(classes)), q(frac.size());
    std::vector<float> depth(n, 3.0f), velocity(n, 2.0f);
    float sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < steps; ++step) {
        // The flow of the step differs a little from section to section and step to step.
        const float scale = 1.0f + 0.001f * static_cast<float>(step % 7);
        for (std::size_t i = 0; i < n; ++i) {
            const float us = 0.1f * scale + 0.0001f * static_cast<float>(i % 13);
            const float use = velocity[i] * scale / (6.0f + 5.75f * std::log10(depth[i] / 0.02f));
            const float* f = &frac[i * d.size()];
            float* qi = &q[i * d.size()];
            for (std::size_t k = 0; k < d.size(); ++k) {
                const float taue = use * use / (sg * d[k]);
                const float r = 17 * taue * use * d[k] * f[k] * (1 - uc2[k] / (us * us)) * (1 - usc[k] / us);
                qi[k] = 1 - usc[k] / us < 0 ? 0.0f : std::max(r, 0.0f);
            }
        }
        sink += q[static_cast<std::size_t>(step) % q.size()];
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Keeps the passes from being optimised away.
    volatile float keep = sink;
    (void)keep;
    return seconds;
}

} // namespace

// "small": 30 sections over two days.
int main(int argc, char** argv)
{
    using namespace durnel::testing;
    const bool small = argc > 1 && std::string(argv[1]) == "small";
    RunFolder f("");
    Reach reach{.n = small ? 30 : 300, .q = 400, .hours = small ? 48 : 8760};
    reach.diametersMm = {0.3, 0.6, 1, 2, 4, 8, 16, 32, 64, 128};
    reach.fractions = std::vector<double>(10, 0.1);
    reach.Write(f);
    f.Write("Kasyojou02.Dat", {Conditions(1, 2, 2, 3, 0, 1, 1)});
    f.Write("DURNEL.INP", {"bench", "Tobrin.Wrk", "Ostrin.Wrk", "Kasyojou02.Dat", "data713.dat", "data722.dat",
                           "data716.dat", "Datahy.Dat", "Kasyores01.Dat", "Kasyores02.Dat", "Kasyores03.Dat",
                           "Kasyores04.Dat", "Kasyores05.Dat"});
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    f.Run(&status);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int steps = reach.hours + 1, classes = static_cast<int>(reach.diametersMm.size());
    const double work = static_cast<double>(classes) * reach.n * steps;
    double bare = BareBedLoad(reach.n, classes, steps, reach.diametersMm);
    for (int again = 0; again < 2; ++again)
        bare = std::min(bare, BareBedLoad(reach.n, classes, steps, reach.diametersMm));
    std::printf("durnel: %d sections, %d classes, %d hourly steps: %.2f s (exit %d), %.2f M class-section-steps/s; "
                "bare bed-load pass %.0f M/s, ratio %.1f\n",
                reach.n, classes, steps, seconds, status, work / seconds / 1e6, work / bare / 1e6, seconds / bare);
    return status;
}
