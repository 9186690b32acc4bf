#pragma once
// The result lists of a non-uniform flow run: the flow list (19 columns from data7311,
// data7312 and data7313) and the section velocity list (data7313). The rules live here
// and work on the list's grid; the forms only hold the widgets.
#include "clsFGrd.h"

#include <cstdint>
#include <string>
#include <vector>

class MSFlexGrid;

// A result file as read: row 0 holds the title line, every further row a section's fields
// in their CP932 bytes exactly as read; a save joins them again.
using DatArray = std::vector<std::vector<std::string>>;

// The result files of a case (case folder, names compared without regard to case).
struct FutouResultPaths {
    std::string data7311;
    std::string data7312;
    std::string data7313;
};
FutouResultPaths FutouResultPathsIn(const std::string& caseDir);

// Grid columns of the flow list.
namespace FutouCol {
constexpr int Segment = 0, Km = 1, HighWater = 2, CrownLeft = 3, CrownRight = 4, Freeboard = 5, Level = 6,
              Depth = 7, MeanBed = 8, DeepestBed = 9, Width = 10, Radius = 11, Bend = 12, Sandbar = 13,
              CalcLevel = 14, Discharge = 15, Area = 16, Velocity = 17, Froude = 18, Count = 19;
}

// Froude numbers from this value up are shown red.
constexpr double FroudeMark = 0.95;

class KekkaFutou2List {
public:
    explicit KekkaFutou2List(MSFlexGrid& grid);

    // Heads the grid, reads the three files (a failing reader does not stop the others)
    // and marks the Froude numbers.
    void DocToView(const FutouResultPaths& paths);
    // 0, or -1 after the error box; the rows read before a failure stay.
    std::int16_t Data7311Dat_Seek(const std::string& path);
    std::int16_t Data7312Dat_Seek(const std::string& path);
    std::int16_t Data7313Dat_Seek(const std::string& path);
    void MarkFroude();

    // True when the column's value may be edited (radius of curvature, sandbar height).
    static bool Editable(int col) { return col == FutouCol::Radius || col == FutouCol::Sandbar; }
    // Stores a new radius or sandbar height and recomputes the bend superelevation and the
    // calculation water level of the row. False when the edit stopped on an error.
    bool Edit(int row, int col, double value);

    // Writes data7311 then data7312 from their arrays; 0, or -1 after the warning box.
    std::int16_t Save(const FutouResultPaths& paths);
    static std::int16_t Dat_Save(const std::string& path, const DatArray& rows);

    std::string Title;    // the list's title line (UTF-8)
    DatArray Dat7311;     // segment label and 14 fields a row
    DatArray Dat7312;     // river, km, width, radius, Froude
    DatArray Dat7313;     // river, segment, km, four velocities, two bed heights, rest
    clsFGrd Grid;

private:
    MSFlexGrid& grid_;
};

class KekkaFutou3List {
public:
    explicit KekkaFutou3List(MSFlexGrid& grid);
    void DocToView(const std::string& data7313);
    std::int16_t Data7313Dat_Seek(const std::string& path);

    std::string Title;
    clsFGrd Grid;

private:
    MSFlexGrid& grid_;
};

// The page header of a printed list: caption, CR LF, "タイトル : <title>", CR LF.
std::string ListPageHeader(const std::string& caption, const std::string& title);

class clsResult;
// The result files named by a case's run options.
FutouResultPaths FutouResultPathsOf(const clsResult& result);
