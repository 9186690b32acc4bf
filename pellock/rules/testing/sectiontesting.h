#pragma once
// Section files for the tests, built field by field.
#include "platform/text/cp932.h"
#include "pellock/rules/registration/riverfile.h"

#include <string>
#include <vector>

namespace sectiontest {

inline std::string r10(const std::string& text) { return std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text; }

// One point of 32 columns.
inline std::string pt(const std::string& code, const std::string& distance, const std::string& height = "5.000",
                      const std::string& roughness = "0.035")
{
    return std::string(2 - code.size(), ' ') + code + r10(distance) + r10(height) + r10(roughness);
}

struct Sec {
    std::string division = "0";
    std::string river = "AOBA";
    std::string km = "1.000";
    std::string interval = "100.000";
    std::string year = "2004";
    std::string pileX = "0.050"; // 左岸杭座標Ｘ, line 1 columns 41-50
    std::string level = "12.000"; // 計画高水位, line 2 columns 11-20
    std::string slope = "0.001";  // line 2 columns 101-110
    std::string area = "50.000";
    std::vector<std::string> points = {pt("1", "0.000"), pt("2", "10.000"), pt("3", "20.000"), pt("4", "30.000")};
    std::string count; // the number of points when empty
};

// The lines of a section record (UTF-8); the present and plan layouts share these widths.
inline std::vector<std::string> lines(const Sec& s)
{
    std::vector<std::string> out;
    out.push_back(s.division + riverfile::RiverField(s.river) + r10(s.km) + r10(s.interval) + r10(s.pileX) + r10("1.000") +
                  r10("-0.050") + r10("1.000") + r10(s.year));
    std::string line2 = r10("9.000") + r10(s.level);
    for (int i = 0; i < 8; ++i)
        line2 += r10("1.500");
    out.push_back(line2 + r10(s.slope) + "2-1       ");
    out.push_back(r10("2.000") + r10("2.000") + r10("8.500") + r10("8.500") + r10("7.000") + r10("7.000") + std::string(20, ' '));
    out.push_back(std::string(10, ' ') + r10(s.area) + r10(s.count.empty() ? std::to_string(s.points.size()) : s.count));
    std::string line;
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        line += s.points[i];
        if (i % 4 == 3 || i + 1 == s.points.size()) {
            out.push_back(line);
            line.clear();
        }
    }
    return out;
}

// The file's bytes: CP932, CR LF.
inline std::string file(const std::vector<Sec>& sections)
{
    std::string bytes;
    for (const auto& s : sections)
        for (const auto& l : lines(s))
            bytes += cp932::fromUtf8(l) + "\r\n";
    return bytes;
}

} // namespace sectiontest
