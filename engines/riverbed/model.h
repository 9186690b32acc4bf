#pragma once
// The riverbed engine's model state: one record shared by every routine of a run.
// Arrays keep the names the routines use; indices start at 1 (a few at 0) and the
// innermost index comes first, so YPT(J,I) is point J of section I (the subsection-class
// tables excepted, see Arr3).
#include "engines/common/fixed.h"

#include <array>
#include <cstdlib>
#include <new>
#include <utility>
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

// Storage of the tables: zeroed by calloc and elements left as they are, so that the pages of
// a large table are only touched (and zeroed by the system) where a run uses them.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (void* p = std::calloc(n, sizeof(T)))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    // Default-initialised: numbers keep the zeros calloc gave them.
    template <class U>
    void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U))
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};
template <class T>
using Table = std::vector<T, ZeroedAllocator<T>>;

// The shapes of the tables are constants, so that an element's place is worked out without
// reading the shape from the table.

// A table indexed LO..n (one index).
template <class T, int LO = 1>
class Arr1 {
public:
    explicit Arr1(int n) : v_(static_cast<std::size_t>(n - LO + 1)) {}
    T& operator()(int i) { return v_[static_cast<std::size_t>(i - LO)]; }
    const T& operator()(int i) const { return v_[static_cast<std::size_t>(i - LO)]; }

private:
    Table<T> v_;
};

// A table (N1,n2), the first index innermost, indices from 1.
template <class T, int N1>
class Arr2 {
public:
    explicit Arr2(int n2) : v_(static_cast<std::size_t>(N1) * (n2 + 1)) {}
    T& operator()(int j, int i) { return v_[idx(j, i)]; }
    const T& operator()(int j, int i) const { return v_[idx(j, i)]; }

private:
    static std::size_t idx(int j, int i) { return static_cast<std::size_t>(i) * N1 + (j - 1); }
    Table<T> v_;
};

// A table (0:N1,0:N2,0:n3), the second index innermost: the routines run over the grain
// classes of a subsection, so that a subsection's classes lie side by side.
template <class T, int N1, int N2>
class Arr3 {
public:
    explicit Arr3(int n3) : v_(static_cast<std::size_t>(N1 + 1) * (N2 + 1) * (n3 + 1)) {}
    T& operator()(int a, int b, int c) { return v_[idx(a, b, c)]; }
    const T& operator()(int a, int b, int c) const { return v_[idx(a, b, c)]; }

private:
    static std::size_t idx(int a, int b, int c)
    {
        return (static_cast<std::size_t>(c) * (N1 + 1) + a) * (N2 + 1) + b;
    }
    Table<T> v_;
};

using R1 = Arr1<float>;
using I1 = Arr1<int>;
template <int N1>
using R2 = Arr2<float, N1>;
template <int N1>
using I2 = Arr2<int, N1>;
// Levels above the datum: a river may sit thousands of metres up, where a single keeps no
// more than a millimetre and a step's bed change of microns would be rounded away; the bed
// and water levels are held in double so that a river computes alike wherever it sits.
using Level = double;
using L1 = Arr1<Level>;
template <int N1>
using L2 = Arr2<Level, N1>;
// Subsection J, class K, section I.
template <class T>
using SubClassTable = Arr3<T, MXSUB, MXK>;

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
    std::string procedure = "DURNEL";     // the step running, named by a stop on unreadable input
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
    I2<2> IDN{MXSEC}, IUP{MXSEC};
    int NSEG = 0;
    Arr1<int, 0> ISEG{MXSEC};

    // Points, subsections, channel.
    I1 NPT{MXSEC};
    R2<MXPT> YPT{MXSEC};
    L2<MXPT> ZPT{MXSEC};
    I1 NSUB{MXSEC};
    I2<MXSUB + 1> IPT{MXSEC};
    R2<MXSUB> RNJ{MXSEC};
    I1 JMB1{MXSEC}, JMB2{MXSEC};
    L1 ZREF{MXSEC};
    // The lowest point a structure is measured from (`eng::StructureBase` of the raw points).
    L1 ZSTRB{MXSEC};

    // Mean bed level and bed change.
    L1 ZBINI{MXSEC}, ZBOLD{MXSEC}, ZBNEW{MXSEC};
    R1 DZB{MXSEC}, DZS{MXSEC}, DZ{MXSEC}, DZSUM{MXSEC};

    // Grain classes, bed material, constants.
    int NK = 0;
    Arr1<float, 0> DK{MXK};
    R2<MXK> FSUB{MXSEC}, FOLD{MXSEC}, FNEW{MXSEC};
    R1 POR{MXSEC}, EM{MXSEC};
    R1 W0{MXK};
    float GRAV = 0, SIGMA = 0, SUBS = 0, VNU = 0, KAPPA = 0;

    // Hydrograph.
    int NHYD = 0;
    Arr1<int, 0> IHYD{MXHYD};
    R2<MXQSTEP> QHYD{MXHYD};
    int NQSTEP = 0;
    Arr1<int, 0> IDAYST{MXDAY + 1};   // one past the last block reads 0
    I1 IDTHYD{MXQSTEP};

    // River structures.
    int NSTR = 0;
    R1 XKSTR{MXSTR};
    I1 KSTR{MXSTR};
    R2<7> PSTR{MXSTR};
    I1 KSEKI{MXSEC}, NKOZS{MXSEC}, KRAKU{MXSEC};

    // Flow of the current step.
    Level HSTART = 0;
    R1 QS{MXSEC};
    L1 HWL{MXSEC};
    R1 DHWL{MXSEC};
    I1 IFIX{MXSEC};
    R2<MXSUB> AJT{MXSEC}, RJT{MXSEC}, BJT{MXSEC};
    R1 BTOT{MXSEC};
    R2<MXSUB> AJ{MXSEC}, RJ{MXSEC}, BJ{MXSEC};
    R1 BMOV{MXSEC}, HMEAN{MXSEC}, REQ{MXSEC};
    R2<MXSUB> QJ{MXSEC};
    R1 QCH{MXSEC};
    R2<MXSUB> IEJ{MXSEC}, USTJ{MXSEC};

    // Sediment transport of the current step.
    R2<MXK> UCK2{MXSEC};
    R1 UCM2{MXSEC};
    SubClassTable<int> IMODE{MXSEC};
    SubClassTable<float> QBJK{MXSEC};
    R2<MXSUB> QBJ{MXSEC};
    R2<MXK> ENTK{MXSEC};
    SubClassTable<float> CAJK{MXSEC};
    R2<MXK> CK{MXSEC};
    R2<MXK> BETAK{MXSEC};   // BETA of the step below the upstream end, from CALCB for KHENDF
    R1 USTAR{MXSEC};
    R1 DEPNET{MXSEC}, DEPRT{MXSEC};
    R2<MXK> DEPK{MXSEC};
    R2<MXK> QSK{MXSEC};
    R1 QST{MXSEC};

    // Time loop.
    int LOOP = 0;
    float TSEC = 0, DT = 0;
    int ISTP = 0;

    // Result accumulators.
    R2<MXK> VK{MXSEC};
    R1 VBSUM{MXSEC}, VSSUM{MXSEC}, USTMX{MXSEC}, TAUMX{MXSEC};
    R2<MXK> CKOUT{MXSEC};
    float TOTIN = 0, TOTBI = 0, TOTOUT = 0, TOTBO = 0, TOTSI = 0, TOTSO = 0, TOTDV = 0, TOTNET = 0;
    R1 SEGDV{MXSEG}, SEGNET{MXSEG}, SEGBI{MXSEG}, SEGSI{MXSEG}, SEGIN{MXSEG}, SEGBO{MXSEG}, SEGSO{MXSEG},
        SEGOUT{MXSEG};

    // Values routines keep from call to call.
    R1 VOLD{MXSEC};
    int ISTOLD = 0;
    int JLAST = 0;
    SubClassTable<float> ENJ1{MXSEC}, ENJ2{MXSEC};
    R2<MXK> CKW{MXSEC};

    // Work space of the step's routines, kept so that a step allocates nothing.
    std::vector<float> FLUXW, CNEW, FB;
};

} // namespace durnel
