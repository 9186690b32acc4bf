#pragma once
// Print areas of the four plot kinds, prnarea1.dat to prnarea4.dat in the simulate folder.
// The main program and the viewer write them, the plot engines read them with fixed
// formats: a range line of two reals in 10 columns each ("(2F10.3)"), the profile's flags
// one column each, single flags alone on a line; CR LF line ends.
#include "shared/common/quantities.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The values a print area carries; the viewer's display settings are the same values.
struct PrintAreaValues {
    std::int16_t gintAutoScale = 0;
    // Limits of the distance range: kept with the settings, written to no print-area file.
    float gsngDistBeginMax = 0;
    float gsngDistBeginMin = 0;
    float gsngDistEndMax = 0;
    float gsngDistEndMin = 0;
    float gsngDistBegin = 0; // range start, km
    float gsngDistEnd = 0;   // range end, km
    float gsngRyuuryouMax = 0;
    float gsngRyuuryouMin = 0;
    std::int16_t gintKeisanSuii = 0;
    std::int16_t gintKeikakuDakaSuii = 0;
    std::int16_t gintSaganGY = 0;
    std::int16_t gintSaganG = 0;
    std::int16_t gintUganGY = 0;
    std::int16_t gintUganG = 0;
    std::int16_t gintKasyouDaka = 0;
    std::int16_t gintEnergyKoubai = 0;
    std::int16_t gintKonsekiSuii = 0;
    std::int16_t gintSyokusei = 0;
    std::int16_t gintKouzoubutuMeisyou = 0;
};

// The file of each plot kind: prnarea<number>.dat.
enum class PrintAreaFile : int {
    Profile = 1,         // water-level profile
    CrossSection = 2,    // water-level cross-sections
    FlowCapacity = 3,    // flow capacity
    Characteristics = 4, // section characteristics
};

// The values of the range lines, one definition for every program that writes them.
enum class PrintRangeField {
    Distance,  // a distance mark of the river, km
    Level,     // the profile's upper and lower level, m
    Discharge, // the flow capacity's upper and lower discharge, m3/s
};

// A plot kind's print area file (prnarea<n>.dat).
class clsPrnArea : public PrintAreaValues {
public:
    explicit clsPrnArea(const std::string& simulateDir);

    const std::string& Path(PrintAreaFile file) const { return paths_[int(file) - 1]; }

    // Each writes its file and returns 0, or reports the failure in the warning box, leaves
    // the file as it was and returns 1 (the plot starters go on with the old file).
    [[nodiscard]] std::int16_t PrnAreaWrite_SuiiJyuudanZu();
    [[nodiscard]] std::int16_t PrnAreaWrite_SuiiOudanZu();
    [[nodiscard]] std::int16_t PrnAreaWrite_DanmenTokuseiZu();
    [[nodiscard]] std::int16_t PrnAreaWrite_RyukaNouryokuZu();
    // Each reads its file into the values: 0, or 1 after the warning box, the values as they
    // were (a plot does not start on a print area it could not read).
    [[nodiscard]] std::int16_t PrnAreaRead_SuiiJyuudanZu();
    [[nodiscard]] std::int16_t PrnAreaRead_SuiiOudanZu();
    [[nodiscard]] std::int16_t PrnAreaRead_DanmenTokuseiZu();
    [[nodiscard]] std::int16_t PrnAreaRead_RyukaNouryokuZu();

    // Without a message: throw msg::NumberedError on failure (the viewer reports with texts
    // of its own). Write replaces the file whole or leaves it as it was.
    void Write(PrintAreaFile file) const;
    void Read(PrintAreaFile file);

    // The writer of a file ("PrnAreaWrite_SuiiJyuudanZu"), as failures name it.
    static const char* WriterName(PrintAreaFile file);

    // "#####0.000" right-aligned in 10 columns; a longer text is returned whole.
    static std::string FormatReal10(float value);
    // The value fills at most the 10 columns the engines read (below 10^6, above -10^5).
    static bool FitsReal10(float value);
    // The quantity a box of a range field is checked as: a distance or a level as every screen
    // takes one, a discharge from none (the axis of the flow capacity) up to the largest a flow
    // run takes.
    static const quantities::Quantity& QuantityOf(PrintRangeField field);
    // The value as the engines read it from its 10 columns; none when its field cannot hold
    // it: too wide, or not 0 and written as 0.
    static std::optional<float> Written(float value);
    // A range line: two R10 values; throws msg::NumberedError when its field cannot hold one.
    static std::string RangeLine(float first, float second);
    // The two values of a range line (Unformat6_3): after the error box, throws when one
    // does not convert, leaving both as they were.
    static void UnformatRange(const std::string& line, float& first, float& second);

private:
    std::vector<std::string> paths_;
};

namespace printfiles {

// Writes the lines as CP932, each ended by CR LF, to a temporary file beside `path` and
// renames it over `path` (the old file's mode kept). On failure the old file stays and no
// temporary file is left; throws msg::NumberedError 75 naming the file.
void ReplaceLines(const std::string& path, const std::vector<std::string>& lines);

} // namespace printfiles
