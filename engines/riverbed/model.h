#pragma once
// The riverbed engine's model state: one record shared by every routine of a run.
// Arrays keep the names the routines use; indices start at 1 (a few at 0) and the
// innermost index comes first, so YPT(J,I) is point J of section I.
#include "fixed.h"

#include <array>
#include <string>
#include <vector>

namespace eng {
class RunFrame;
}

namespace durnel {

// Capacities of the model's tables.
constexpr int MXSEC = 1500;   // sections, the extrapolated ones included
constexpr int MXPT = 300;     // points of a section
constexpr int MXSUB = 20;     // subsection boundaries of a section
constexpr int MXK = 20;       // grain classes
constexpr int MXGAI = 10;     // extrapolated sections
constexpr int MXSTR = 50;     // river structures
constexpr int MXHYD = 20;     // hydrograph stations
constexpr int MXQSTEP = 80000;// hydrograph steps
constexpr int MXDAY = 500;    // hydrograph blocks
constexpr int MXSEG = 5;      // segments in the reach totals
constexpr int MXHREC = 20;    // records of the first hydrograph station

// A table indexed lo..n (one index).
template <class T>
class Arr1 {
public:
    Arr1(int n, int lo = 1) : lo_(lo), v_(static_cast<std::size_t>(n - lo + 1)) {}
    T& operator()(int i) { return v_[static_cast<std::size_t>(i - lo_)]; }
    const T& operator()(int i) const { return v_[static_cast<std::size_t>(i - lo_)]; }
    int hi() const { return lo_ + static_cast<int>(v_.size()) - 1; }

private:
    int lo_;
    std::vector<T> v_;
};

// A table (n1,n2), the first index innermost, indices from 1 (the first may start at 0).
template <class T>
class Arr2 {
public:
    Arr2(int n1, int n2, int lo1 = 1) : lo1_(lo1), n1_(n1 - lo1 + 1), v_(static_cast<std::size_t>(n1_) * (n2 + 1)) {}
    T& operator()(int j, int i) { return v_[idx(j, i)]; }
    const T& operator()(int j, int i) const { return v_[idx(j, i)]; }

private:
    std::size_t idx(int j, int i) const { return static_cast<std::size_t>(i) * n1_ + (j - lo1_); }
    int lo1_;
    int n1_;
    std::vector<T> v_;
};

template <class T>
class Arr3 {
public:
    Arr3(int n1, int n2, int n3) : n1_(n1 + 1), n2_(n2 + 1), v_(static_cast<std::size_t>(n1_) * n2_ * (n3 + 1)) {}
    T& operator()(int a, int b, int c) { return v_[idx(a, b, c)]; }
    const T& operator()(int a, int b, int c) const { return v_[idx(a, b, c)]; }

private:
    std::size_t idx(int a, int b, int c) const
    {
        return (static_cast<std::size_t>(c) * n2_ + b) * n1_ + a;
    }
    int n1_;
    int n2_;
    std::vector<T> v_;
};

using R1 = Arr1<float>;
using I1 = Arr1<int>;
using R2 = Arr2<float>;
using I2 = Arr2<int>;

// The open files of a run (control-file lines 2 to 13) and the frame that reports and stops.
struct RunFiles {
    eng::RunFrame* frame = nullptr;
    eng::FixedFile tobrin;     // Tobrin.Wrk
    eng::FixedFile ostrin;     // Ostrin.Wrk
    eng::FixedFile jouken;     // Kasyojou02.Dat
    eng::FixedFile danmen;     // data712.dat / data713.dat
    eng::FixedFile kouzou;     // data716.dat
    eng::FixedFile hydro;      // Datahy.Dat
    std::array<eng::LineWriter, 5> res;   // Kasyores01.Dat .. Kasyores05.Dat
};

struct Model {
    RunFiles io;

    // Run conditions and fixed settings.
    int IRYU = 0, ISELS = 0, ISELF = 0, KYOKYU = 0, ISTPJYO = 0;
    float DTFIX = 0;
    int NYEAR = 0, NOUTY = 0, NGAISO = 0;
    int NCHKW = 0;
    int MINSTP = 0;

    // Sections.
    int NSEC = 0;
    R1 XKM{MXSEC}, DX{MXSEC};
    Arr1<std::string> SEGCLS{MXSEC};   // ten CP932 bytes as read
    Arr1<std::string> RIVNAM{MXSEC};   // river name of the section (UTF-8, trimmed), to match samples
    I2 IDN{2, MXSEC}, IUP{2, MXSEC};
    int NSEG = 0;
    Arr1<int> ISEG{MXSEC, 0};

    // Points, subsections, channel.
    I1 NPT{MXSEC};
    R2 YPT{MXPT, MXSEC}, ZPT{MXPT, MXSEC};
    I1 NSUB{MXSEC};
    I2 IPT{MXSUB + 1, MXSEC};
    R2 RNJ{MXSUB, MXSEC};
    I1 JMB1{MXSEC}, JMB2{MXSEC};
    R1 ZREF{MXSEC};

    // Mean bed level and bed change.
    R1 ZBINI{MXSEC}, ZBOLD{MXSEC}, ZBNEW{MXSEC}, DZB{MXSEC}, DZS{MXSEC}, DZ{MXSEC}, DZSUM{MXSEC};

    // Grain classes, bed material, constants.
    int NK = 0;
    Arr1<float> DK{MXK, 0};
    R2 FSUB{MXK, MXSEC}, FOLD{MXK, MXSEC}, FNEW{MXK, MXSEC};
    R1 POR{MXSEC}, EM{MXSEC};
    R1 W0{MXK};
    float GRAV = 0, SIGMA = 0, SUBS = 0, VNU = 0, KAPPA = 0;

    // Hydrograph.
    int NHYD = 0;
    Arr1<int> IHYD{MXHYD, 0};
    R2 QHYD{MXQSTEP, MXHYD};
    int NQSTEP = 0;
    Arr1<int> IDAYST{MXDAY + 1, 0};   // one past the last block reads 0
    I1 IDTHYD{MXQSTEP};

    // River structures.
    int NSTR = 0;
    R1 XKSTR{MXSTR};
    I1 KSTR{MXSTR};
    R2 PSTR{7, MXSTR};
    I1 KSEKI{MXSEC}, NKOZS{MXSEC}, KRAKU{MXSEC};

    // Flow of the current step.
    float HSTART = 0;
    R1 QS{MXSEC}, HWL{MXSEC}, DHWL{MXSEC};
    I1 IFIX{MXSEC};
    R2 AJT{MXSUB, MXSEC}, RJT{MXSUB, MXSEC}, BJT{MXSUB, MXSEC};
    R1 BTOT{MXSEC};
    R2 AJ{MXSUB, MXSEC}, RJ{MXSUB, MXSEC}, BJ{MXSUB, MXSEC};
    R1 BMOV{MXSEC}, HMEAN{MXSEC}, REQ{MXSEC};
    R2 QJ{MXSUB, MXSEC};
    R1 QCH{MXSEC};
    R2 IEJ{MXSUB, MXSEC}, USTJ{MXSUB, MXSEC};
    R1 APT{MXPT}, BPT{MXPT}, HPT{MXPT};
    float ATOT = 0;

    // Sediment transport of the current step.
    R2 UCK2{MXK, MXSEC};
    R1 UCM2{MXSEC};
    Arr3<int> IMODE{MXSUB, MXK, MXSEC};
    Arr3<float> QBJK{MXSUB, MXK, MXSEC};
    R2 QBJ{MXSUB, MXSEC};
    R2 ENTK{MXK, MXSEC};
    Arr3<float> CAJK{MXSUB, MXK, MXSEC};
    R2 CK{MXK, MXSEC};
    R1 USTAR{MXSEC};
    R1 DEPNET{MXSEC}, DEPRT{MXSEC};
    R2 DEPK{MXK, MXSEC};
    R2 QSK{MXK, MXSEC};
    R1 QST{MXSEC};

    // Time loop.
    int LOOP = 0;
    float TSEC = 0, DT = 0;
    int ISTP = 0;

    // Result accumulators.
    R2 VK{MXK, MXSEC};
    R1 VBSUM{MXSEC}, VSSUM{MXSEC}, USTMX{MXSEC}, TAUMX{MXSEC};
    R2 CKOUT{MXK, MXSEC};
    float TOTIN = 0, TOTBI = 0, TOTOUT = 0, TOTBO = 0, TOTSI = 0, TOTSO = 0, TOTDV = 0, TOTNET = 0;
    R1 SEGDV{MXSEG}, SEGNET{MXSEG}, SEGBI{MXSEG}, SEGSI{MXSEG}, SEGIN{MXSEG}, SEGBO{MXSEG}, SEGSO{MXSEG},
        SEGOUT{MXSEG};

    // Values routines keep from call to call.
    R1 VOLD{MXSEC};
    int ISTOLD = 0;
    int JLAST = 0;
    Arr3<float> ENJ1{MXSUB, MXK, MXSEC}, ENJ2{MXSUB, MXK, MXSEC};
    R2 CKW{MXK, MXSEC};
};

} // namespace durnel
