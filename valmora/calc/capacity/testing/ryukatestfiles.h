#pragma once
// Small result files of a flow-capacity run for the list's tests, in CP932 as the engines
// write them.
#include "platform/testing/scratch.h"
#include "platform/text/cp932.h"

#include <array>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>

namespace ryukatest {

// The capacities the H-Q engine computes of the fixture's curve 2 (H + 0.5)^2 at the crowns
// of Data7311 below (12.000 and 10.300), the second section having no curve.
inline std::array<const char*, 2> CrownCapacities(int section)
{
    return section == 1 ? std::array<const char*, 2>{"-999.", "-999."} : std::array<const char*, 2>{"310.", "230."};
}

// ryuka.dat as the H-Q engine lays it out: case lines, a blank line, two headings, a blank
// line before every twentieth section.
inline std::string RyukaDat(int sections, const std::string& badR = {},
                            const std::function<std::array<const char*, 2>(int)>& capacities = CrownCapacities)
{
    std::string text = " 青葉川 2010\r\n \r\n 距離標      左岸      右岸  係数\r\n   (km)     (m3/s)    (m3/s)\r\n";
    char line[160];
    for (int i = 0; i < sections; ++i) {
        if (i % 20 == 0)
            text += " \r\n";
        const auto [left, right] = capacities(i);
        std::snprintf(line, sizeof line, " %10.3f%10s%10s     Q=%10.1f*( H %s%8.2f)**2%9.3f", 0.2 * i, left, right, 2.0,
                      "+", 0.5, i == 1 ? 999.0 : 0.95);
        std::string l = line;
        if (i == 2 && !badR.empty())
            l = l.substr(0, 66) + badR;
        text += l + "\r\n";
    }
    return cp932::fromUtf8(text);
}

inline std::string Data7311(int sections)
{
    std::string text = "title\r\n";
    char line[128];
    for (int i = 0; i < sections; ++i) {
        // distance, high water, left crown, right crown, freeboard
        std::snprintf(line, sizeof line, "    %10.3f%10.3f%10.3f%10.3f%10.3f", 0.2 * i, 11.0, 12.0, 10.3, 1.5);
        text += line + std::string("\r\n");
    }
    return text;
}

// data7312.dat of the same sections: the first 20 of the main river, the rest of its
// tributary, each named in columns 1 to 19.
inline std::string Data7312(int sections)
{
    std::string text = "title\r\n";
    for (int i = 0; i < sections; ++i)
        text += cp932::padRight(i < 20 ? "青葉川" : "白沢川", 19) + "     0.000   100.000     0.000     0.500\r\n";
    return cp932::fromUtf8(text);
}

// A case folder holding what the capacity list reads of a run over `sections` sections: the
// case database, ryuka.dat, data7311.dat, the evaluation mark and hq.dsk.
inline void WriteCapacityCase(const std::string& caseDir, int sections)
{
    std::filesystem::create_directories(caseDir);
    testsupport::WriteFile(caseDir + "/data_01.MDB", "");
    // The run's capacities at the H.W.L. (11.000): 2 (11 + 0.5)^2 on both banks.
    testsupport::WriteFile(caseDir + "/ryuka.dat", RyukaDat(sections, {}, [](int i) {
                               return i == 1 ? CrownCapacities(i) : std::array<const char*, 2>{"260.", "260."};
                           }));
    testsupport::WriteFile(caseDir + "/data7311.dat", Data7311(sections));
    testsupport::WriteFile(caseDir + "/hyouka", "2\r\n");
    testsupport::WriteFile(caseDir + "/hq.dsk", "    1    1\r\n");
}

} // namespace ryukatest
