/*
 * Builds import files with the values of two contrasting rivers, one below the datum and one high
 * in the mountains. Small helpers produce fixed-width fields and whole cross sections, and
 * RealRiverFiles puts them together into nine files for each river. The files of a river describe
 * the same places: distances, beds, structures and water levels have to agree across them, so a
 * changed value in one usually needs a change in the others.
 */
#include "pellock/testing/realrecords.h"

#include "pellock/rules/registration/riverfile.h"
#include "pellock/rules/testing/sectiontesting.h"
#include "platform/text/cp932.h"
#include "shared/common/numbers.h"

namespace pellocktest {

namespace {

using sectiontest::pt;
using sectiontest::r10;

std::string ints(long v) { return riverfile::Int10(v); }
// A field as the data program's own writer writes the single.
std::string real(float v) { return riverfile::Real10(v, {}); }
std::string head(const std::string& river) { return "0" + riverfile::RiverField(river); }

// Joins the lines of the sections in the order given, which the callers keep by rising distance.
std::vector<std::string> sections(std::vector<sectiontest::Sec> secs)
{
    std::vector<std::string> out;
    for (const auto& s : secs)
        for (const auto& l : sectiontest::lines(s))
            out.push_back(l);
    return out;
}

// Makes a five-point section whose heights all hang on bed, its lowest point. With bed -5.2 the
// level is 1.3 and the points are 2.8, -4.8, -5.2, -4.6 and 3.0, so one number moves the whole
// shape up or down.
sectiontest::Sec section(const std::string& river, const std::string& km, const std::string& interval,
                         const std::string& year, double bed)
{
    sectiontest::Sec s;
    s.river = river, s.km = km, s.interval = interval, s.year = year;
    // Three decimals drop the binary remainder of the sum, so -5.2 + 0.4 is written as -4.800.
    const auto h = [bed](double above) { return numbers::Format(bed + above, "0.000"); };
    s.level = h(6.5);
    s.points = {pt("1", "0.000", h(8)), pt("2", "12.500", h(0.4)), pt("0", "40.000", h(0)), pt("3", "75.000", h(0.6)),
                pt("4", "90.000", h(8.2))};
    return s;
}

} // namespace

std::map<std::string, std::vector<RiverFile>> RealRiverFiles()
{
    const std::string s = head("SHIOIRI"), t = head("TAKANE");
    const std::string weir = cp932::padRight("SHIOIRI-SEKI", 20);
    // Every TAKANE record at this distance uses this one string, sections, levee and dam alike.
    // Writing 0.900 in one of them could give the neighbouring single there, and an exact
    // comparison of distances would then fail.
    const std::string nine = real(9 * 0.1f); // 0.90000004, the single beside 0.9
    std::string clay, gravel;
    // Ten values in rising order, as many as gravel below has, because both fill the same columns
    // of a bed material line. They need four decimals, since 0.0004 would become 0.000 with three.
    for (const char* d : {"0.0004", "0.0010", "0.0020", "0.0040", "0.0060", "0.0100", "0.0200", "0.0400", "0.0600", "0.0750"})
        clay += r10(d);
    for (const char* d : {"2.000", "5.000", "12.000", "25.000", "40.000", "60.000", "90.000", "130.000", "200.000", "300.000"})
        gravel += r10(d);
    // Look files up by kind and not by position: SHIOIRI lists its survey (3) before its plan (2).
    // Counts must match the lines after them. Both SHIOIRI banks end in 1 and 1, so two berm lines
    // follow each and the levee takes seven lines; TAKANE's banks end in 0 and 0, which leaves
    // three. The observed levels announce 3 and 2 values, and the level in the first line, 0.800
    // or 1524.800, is the highest and last of them. The two SHIOIRI flow ranges meet at 12.500
    // without a gap.
    return {
        {"SHIOIRI",
         {{1, "a flood from sea level, 12.5 km ranges", {s + r10("0.000") + r10("12.500") + r10("500.000") + r10("0.000"),
                                                         s + r10("12.500") + r10("25.000") + r10("400.000") + r10("0.000")}},
          {3, "1953 survey below the datum",
           sections({section("SHIOIRI", "0.000", "0.000", "1953", -5.2), section("SHIOIRI", "12.500", "12500.000", "1953", -3.1),
                     section("SHIOIRI", "25.000", "12500.000", "1953", -1.0)})},
          {2, "plan", sections({section("SHIOIRI", "0.000", "0.000", "1978", -5.0), section("SHIOIRI", "12.500", "12500.000", "1978", -3.0),
                                section("SHIOIRI", "25.000", "12500.000", "1978", -0.9)})},
          {4, "concrete walls on faces 1 to 3",
           {s + r10("0.000") + r10("12.500") + r10("0.025") + r10("0.025"),
            r10("0.035") + r10("0.035") + r10("4.500") + r10("1.000") + ints(1) + ints(1),
            r10("0.000") + r10("3.000") + r10("0.000"), r10("0.000") + r10("2.000") + r10("0.000"),
            r10("0.035") + r10("0.035") + r10("4.400") + r10("1.000") + ints(1) + ints(1),
            r10("0.000") + r10("3.000") + r10("0.000"), r10("2.000") + r10("1.500") + r10("3.000")}},
          {5, "clay 12 km from the left pile",
           {s + r10("12.500") + ints(0) + r10("12000.000") + clay + r10("0.012") + r10("0.010") + r10("2.650")}},
          {6, "reeds of 1953", {s + r10("6.000") + ints(0) + r10("15.000") + r10("40.000") + r10("800.000") + r10("2.000") +
                                    r10("0.000") + ints(1) + ints(1) + ints(1953)}},
          // A plain weir; the structure kinds and their fit to the sections are tried with the structures.
          {7, "weir", {s + weir + r10("12.500") + ints(1),
                       r10("-1.500") + r10("2.000") + r10("0.500") + r10("0.200") + r10("60.000") + r10("0.000") + ints(0)}},
          {8, "typhoon of 1953", {s + r10("6.000") + r10("2.850") + r10("2.700") + "195309251800",
                                  s + r10("12.500") + r10("3.400") + r10("3.350") + "195309251800"}},
          {9, "tide every half minute", {s + r10("0.000") + "1195309251800" + r10("0.800") + r10("0.500") + ints(3),
                                         r10("-0.350") + r10("0.120") + r10("0.800")}}}},
        {"TAKANE",
         {{1, "a torrent's small discharges", {t + r10("0.000") + nine + r10("0.120") + r10("1523.400"),
                                               t + nine + r10("2.000") + r10("0.100") + r10("0.000")}},
          {2, "2005 plan at 1,500 m",
           sections({section("TAKANE", "0.000", "0.000", "2005", 1521.0), section("TAKANE", nine, "900.000", "2005", 1523.1),
                     section("TAKANE", "2.000", "1100.000", "2005", 1525.7)})},
          {3, "2005 survey at 1,500 m",
           sections({section("TAKANE", "0.000", "0.000", "2005", 1521.3), section("TAKANE", nine, "900.000", "2005", 1523.4),
                     section("TAKANE", "2.000", "1100.000", "2005", 1526.0)})},
          {4, "levee", {t + r10("0.000") + nine + r10("0.040") + r10("0.040"),
                        r10("0.045") + r10("0.045") + r10("1526.000") + r10("0.600") + ints(0) + ints(0),
                        r10("0.045") + r10("0.045") + r10("1526.100") + r10("0.600") + ints(0) + ints(0)}},
          {5, "gravel", {t + nine + ints(1) + r10("15.000") + gravel + r10("60.000") + r10("60.000") + r10("2.650")}},
          {6, "willows of 2005", {t + nine + ints(1) + r10("8.000") + r10("30.000") + r10("300.000") + r10("4.000") +
                                      r10("1.000") + ints(2) + ints(2) + ints(2005)}},
          // Filled as check dams fill: the 2005 survey's bed lies 5 cm above its crest.
          {7, "silted check dam", {t + cp932::padRight("TAKANE-SABO", 20) + nine + ints(1),
                                   r10("1523.350") + r10("3.000") + r10("0.500") + r10("0.200") + r10("20.000") + r10("0.000") + ints(0)}},
          {8, "flood of 2005", {t + nine + r10("1524.600") + r10("1524.500") + "200509061200"}},
          {9, "hydrograph of 2005", {t + nine + "2200509060900" + r10("1524.800") + r10("60.000") + ints(2),
                                     r10("1523.900") + r10("1524.800")}}}},
    };
}

} // namespace pellocktest
