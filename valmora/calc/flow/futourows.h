#pragma once
// The result lists of a non-uniform flow run without widgets: the result files read into
// plain rows of the texts each list shows (the flow list, 19 columns from data7311,
// data7312 and data7313; the section velocity list, 6 columns from data7313), the flow
// list's edit of a radius or sandbar height, and the save of the edited files. The forms
// (futoulist.h) show the rows.
#include "shared/store/sectionkind.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

class clsResult;
// The result files named by a case's run options.
FutouResultPaths FutouResultPathsOf(const clsResult& result);

// Columns of the flow list.
namespace FutouCol {
constexpr int Segment = 0, Km = 1, HighWater = 2, CrownLeft = 3, CrownRight = 4, Freeboard = 5, Level = 6,
              Depth = 7, MeanBed = 8, DeepestBed = 9, Width = 10, Radius = 11, Bend = 12, Sandbar = 13,
              CalcLevel = 14, Discharge = 15, Area = 16, Velocity = 17, Froude = 18, Count = 19;
}

// The flow list's column headings, which also name a column's box in a refusal.
extern const char* const FutouHeadings[FutouCol::Count];
// A column's heading over the results of a case of that kind: the levee crowns are the
// case's own levees, planned ones in a planned case, as its profile plot names them.
std::string FutouHeading(int col, SectionKind kind);

// Froude numbers from this value up are shown red.
constexpr double FroudeMark = 0.95;

class KekkaFutou2Rows {
public:
    using Row = std::array<std::string, FutouCol::Count>;

    // 0, or -1 after the error box; the rows read before a failure stay. data7313.dat of an
    // older run that has none gives 1 after its warning.
    [[nodiscard]] std::int16_t Data7311Dat_Seek(const std::string& path);
    [[nodiscard]] std::int16_t Data7312Dat_Seek(const std::string& path);
    [[nodiscard]] std::int16_t Data7313Dat_Seek(const std::string& path);

    // True when the column's value may be edited (radius of curvature, sandbar height).
    static bool Editable(int col) { return col == FutouCol::Radius || col == FutouCol::Sandbar; }
    // Why a new radius or sandbar height of the row may not be stored, naming its box, the
    // river and the distance; "" when it may. The radius takes 0 (a straight reach, as the
    // engine writes where it finds no bend) up to 999999 m, the sandbar 0 up to the highest
    // level; each must be written in its 10 columns as a number the list reads as it (not
    // as 0), and so must the bend and calculation level it gives.
    std::string EditRefusal(int row, int col, double value) const;
    // Stores a new radius or sandbar height of the list's row (1 the first section) and
    // recomputes its bend superelevation and calculation water level. False when the edit
    // stopped on an error or its value is refused (EditRefusal), the row as it was.
    [[nodiscard]] bool Edit(int row, int col, double value);
    // The row's Froude number is shown marked.
    bool FroudeMarked(int row) const;

    // Replaces data7311 and data7312 from their arrays as one; 0, or -1 after the warning
    // box with both files as they were.
    [[nodiscard]] std::int16_t Save(const FutouResultPaths& paths);
    // Before the pair is read: finishes a save a kill cut short, so the pair is old or new.
    static void FinishSave(const FutouResultPaths& paths);

    std::string Title;     // the list's title line (UTF-8)
    DatArray Dat7311;      // segment label and 14 fields a row
    DatArray Dat7312;      // river, km, width, radius, Froude
    DatArray Dat7313;      // river, segment, km, four velocities, two bed heights, rest
    std::vector<Row> Rows; // the sections in file order; a text not read is ""
};

class KekkaFutou3Rows {
public:
    using Row = std::array<std::string, 6>;
    [[nodiscard]] std::int16_t Data7313Dat_Seek(const std::string& path);

    std::string Title;
    std::vector<Row> Rows;
};
