// Timed run: 300 sections, 10 grain classes, a year of hourly discharges in hourly steps.
// Prints the run time and the class-section-steps computed per second.
#include "test_support.h"

#include <chrono>
#include <cstdio>

int main()
{
    using namespace durnel::testing;
    RunFolder f("");
    Reach reach{.n = 300, .q = 400, .hours = 8760};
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
    const double work = 10.0 * reach.n * (reach.hours + 1);
    std::printf("durnel: 300 sections, 10 classes, %d hourly steps: %.2f s (exit %d), %.3g class-section-steps/s\n",
                reach.hours + 1, seconds, status, work / seconds);
    return status;
}
