#pragma once
// The riverbed engine's routines. Each takes the model state first; the few arguments
// beyond it are those the routines pass among themselves.
#include "engines/riverbed/model.h"

#include <cmath>
#include <string>
#include <vector>

#include "engines/common/runframe.h"

namespace durnel {

// Control file, error marker and log of a run.
extern const eng::EngineTraits kTraits;

// Run frame: the whole run on an open frame (control file, inputs, set-up, time loop).
void RunDurnel(eng::RunFrame& frame);
// Set-up after the files are open: the readers and fixed settings in their order.
void SetUp(Model& m);

// Readers.
void RJYOKEN(Model& m);
void RDANMEN(Model& m);
void RKADO(Model& m);
void RSUIRI(Model& m);
void FRUBEY(Model& m);
void RRYURYOU(Model& m);
void KOUZOU(Model& m);
// A river other than the run's and what of it the input files hold, all left out of the run.
struct LeftOutRiver {
    std::string river;
    int sections = 0, structures = 0, hydrographs = 0;
};
// Adds to `rivers` the records of the structure and hydrograph files that their readers skip
// as another river's (both files are read whole before the set-up).
void CountLeftOutRecords(const Model& m, std::vector<LeftOutRiver>& rivers);

// Section set-up.
void KADOSETTEI(Model& m);
void GAISO(Model& m);
void RCHK(Model& m);
// The interval of a section that has none of its own (the downstream end, a river's
// downstream-most section): the mean of DX(I+1) .. DX(I+5), sections beyond NSEC counting as 0.
float MeanIntervalAbove(const Model& m, int I);

// Geometry of a section at a level (section J, the caller picks it).
void CALHAR2(Model& m, Level H, int J, int IOPT);
// The wet strips of section J at level H, summed over its points.
struct WetStrips {
    float ATOT = 0;   // area
    float S1 = 0;     // strip conveyances, each over its subsection's roughness
    float S2 = 0;     // strip conveyances
};
// Lowest channel point of section J, the first of equals: its level, subsection and point.
struct ChannelBottom {
    Level Z;
    int K, P;
};
ChannelBottom LowestChannelPoint(const Model& m, int J);
WetStrips CALHAR1(Model& m, Level H, int J, const ChannelBottom& bottom);
float FUNCXI(float A, float R, float RN);
// h^(5/3)·b of a wet strip of width b and mean depth h; a strip without width adds nothing.
inline float StripConveyance(float h, float b)
{
    return b == 0 ? 0.0f : std::pow(h, 1.66667f) * b;
}
float FRODNO(const Model& m, float Q, float A, float H);
// x^1.5 as x·√x, worked in double and rounded once: within one unit of the last place of the
// general power, and far cheaper.
inline float PowThreeHalves(float x)
{
    const double d = x;
    return static_cast<float>(d * std::sqrt(d));
}

// Water surface profile.
void FUTORU(Model& m);
void FUTIII(Model& m, int I, int L);
void FTRSOL(Model& m, int I);
// FTRSOL once the geometry of I is already at HWL(I).
void SubsectionFriction(Model& m, int I);
void QLMAKE(Model& m, int I);
// The bottom is section S's lowest channel point, the same for every level tried.
void CALIDA(Model& m, Level H, float& V, float& NE, float& RE, int S, const ChannelBottom& bottom);
void SHARYU_NEW(Model& m, Level& H, int S);

// River structures.
void KSETTEI(Model& m);
void STRACT(Model& m, int I, float& DHS);
void SEKI1(Model& m, int I, int J, Level HD, Level& HU);
void PEAR1(Model& m, int I, int J, float& DHS);
void BRIDGE(Model& m, int I, int J, float AC, float& DHS);

// Time step and time loop.
void CFL(Model& m, int JJ);
void CALCU(Model& m);
void CHECKW(Model& m);

// Transport modes and critical friction velocities.
// Mean diameter of the exchange layer: the fractions as they are, not divided by their sum.
float MeanDiameter(const Model& m, int I);
void GHANTEI(Model& m);
void CALUSC(Model& m);
void SHIELDS(Model& m, float DM, int I);
void EGIA(Model& m, float DM, int I);

// Bed load of one section by the selected formula.
void SOURYU(Model& m, int I);
// No bed load in any channel subsection of section I.
void ZeroBedLoad(Model& m, int I);
void SYA(Model& m, int I);
void SYUSEIAM(Model& m, int I, float DM);
void ST(Model& m, int I);
// Velocity coefficient of a rough bed, 6.0 + 5.75·log10(R / ks).
float RoughLog(float R, float ks);

// Suspended pick-up of one section by the selected formula, and the suspended transport.
void FUYU(Model& m, int I);
void LK(Model& m, int I, float DM);
void AMF(Model& m, int I, float DM);
float TENKAI2(Model& m, float X);
void CALCB(Model& m);

// Bed load of the reach, the bed moved by the step's change, the end of the step.
void CALQB(Model& m);
void NEXTDAN(Model& m);
void SYURYUSYA(Model& m, int I, Level ZL);
void NEXT(Model& m);
void USM1(Model& m, int JJ, int IEND);

// Bed change and exchange layer.
void KHENDF(Model& m);
void KHENDS(Model& m);
void KHEND(Model& m);
// What the near-bed concentration of every class of a section depends on: its mean depth and
// eddy diffusivity, or none when it is taken as evenly mixed.
struct NearBed {
    bool mixed = true;
    float H = 0, EPS = 0;
};
NearBed NearBedOf(const Model& m, int I);
// Ratio of the near-bed to the depth-averaged concentration of a class of fall velocity W0.
float BETA(const NearBed& d, float W0);

// Sediment volumes and segment totals.
void TLQT(Model& m);
void CALTLQS(Model& m);

// Result files.
void WTSOL5(Model& m);
void WTSOL6(Model& m);
void WTSOL2(Model& m);
void WTSOL3(Model& m);
void WTSOL4(Model& m);

} // namespace durnel
