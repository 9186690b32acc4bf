#pragma once
// The steps of a run of the cross-section table builder, in run order.
#include "engines/sections/ruvane/ruvane_model.h"
#include "engines/common/runframe.h"

#include <span>

namespace ruvane {

// An index of the model's vectors from the run's int counters, which are never negative.
inline std::size_t z(int i) { return static_cast<std::size_t>(i); }

// Readers (ruvane_read.cpp).
void FILSET(eng::RunFrame& frame, Model& m);
void TREAD(eng::RunFrame& frame, Model& m);
void PREAD(Model& m);
void readSelmar(eng::RunFrame& frame, Model& m);

// Dead-water zones at sudden expansions and contractions (deadwater.cpp).
struct Crossing {
    int kind = 0;          // 0 parallel, 1 segments cross, 2 lines cross outside, 3 at an end of segment 1
    float x = 0.0f, y = 0.0f;
    float t1 = 0.0f, t2 = 0.0f;
};
Crossing CROSS(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
// Width in km of the zone at pile P whose other pile is Q, behind the bank line A -> B.
float WTRCUT(float px, float py, float qx, float qy, float ax, float ay, float bx, float by, float angle);
void SISUI(Model& m);

// Interpolated sections (interpolate.cpp).
std::vector<float> D_HKN(eng::RunFrame& frame, const Model& m, const std::string& river, const std::string& lowerKm,
                         const std::string& upperKm);
void XY_HKN(sect::SectionData& data, int lower, float ratio, float position, int upper);
struct RoughnessRun {
    int first = 0, end = 0, count = 0; // 0-based first and end
};
RoughnessRun GET_ISE(std::span<const float> roughness);
void T_DAN(eng::RunFrame& frame, Model& m);

// Per-section set-up (setup.cpp), with the working values of the section being set up.
struct SectionWork {
    int FirstActivePoint = 0, LastActivePoint = 0;             // 0-based
    std::vector<int> RoughnessPointIndex;                        // 0-based point indices
    std::vector<float> RoughnessPointDistance, RoughnessPointValue;
    std::vector<float> SectionTreePosition, SectionTreeWidth, SectionTreeHeight;
    std::vector<float> TreeExtentLeft, TreeExtentRight;
    std::vector<double> TreeExtentLevel;
    std::vector<float> StripBoundary;
    std::vector<double> StripTreeLevel;
    int DeadWaterSwitch = 0;
};
int INOUT(float a, float b, float x);
void TSET(eng::RunFrame& frame, const Model& m, int i, int r, SectionWork& w, SectionTable& t);
void X_AREA(const sect::Section& s, SectionWork& w);
void GET_SD(eng::RunFrame& frame, const Model& m, int r, int i, SectionWork& w);
void XSXE(eng::RunFrame& frame, const Model& m, int i, SectionWork& w, const SectionTable& t);
void TRECHK(SectionWork& w);
void SETSOD(eng::RunFrame& frame, const Model& m, int i, SectionWork& w, SectionTable& t);
void SETHHH(const sect::Section& s, SectionTable& t);
void DANSET(eng::RunFrame& frame, Model& m);

// Stage tables (stage.cpp). The set-up hands these heights above the section's lowest point,
// so that a river's geometry comes out the same wherever its datum lies.
struct StripLine {
    std::vector<float> x;
    std::vector<double> y;
};
StripLine SETXYZ(std::span<const float> X, std::span<const double> Y, int first, int last, float xl, float xr);
void CUTXYZ(StripLine& line, double H);
struct StageRow {
    double A = 0.0, R = 0.0, P = 0.0, B = 0.0;
};
StageRow HARP(const StripLine& line, double H);
void SETHAR(const sect::Section& s, int first, int last, const SectionWork& w, SectionTable& t);

// Calculation sections (calc_table.cpp).
void TBLSET(eng::RunFrame& frame, Model& m);

// Writers (ruvane_write.cpp).
void TBLOUT(const Model& m);
void AROUT(const Model& m);

// The whole run on an open frame.
void RunRuvane(eng::RunFrame& frame, Model& m);

} // namespace ruvane
