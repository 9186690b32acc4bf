// Calculation sections of the network tied to the section list.
#include "engines/sections/files/messages.h"
#include "engines/sections/ruvane/ruvane.h"

#include <algorithm>
#include <filesystem>

namespace ruvane {

namespace {

bool blank(const std::string& s)
{
    return s.find_first_not_of(' ') == std::string::npos;
}

// The section of a river at a km, as 1-based (river, section). A river without the km gives
// its last section with a message; no river of the name at all stops the run, since the pair
// would otherwise hold whatever the previous lookup left.
std::array<int, 2> GETIRD(eng::RunFrame& frame, const Model& m, const std::string& name, float km)
{
    std::array<int, 2> found{};
    bool riverFound = false;
    for (int r = 0; r < m.data.RiverCount(); ++r) {
        const sect::River& river = m.data.rivers[z(r)];
        if (river.RiverName != name)
            continue;
        for (int i = river.RiverFirstSection; i <= river.RiverLastSection; ++i)
            if (sect::kmOf(m.data.sections[z(i)].KmLabel) == km)
                return {r + 1, i + 1};
        found = {r + 1, river.RiverLastSection + 1};
        riverFound = true;
    }
    frame.WriteLogAndConsole({sect::msg::noSectionForCalc(name, km)}, eng::Order::LogFirst);
    if (!riverFound)
        frame.StopAfterLines();
    return found;
}

// The 1-based row of the table whose river ends at the km; none stops the run, naming the
// row (0-based `row`) of the network work file that asks for it.
int GETKKN(eng::RunFrame& frame, const Model& m, const std::string& name, float km, int row)
{
    for (int j = 0; j < static_cast<int>(m.calc.size()); ++j)
        if (m.calc[z(j)].River == name && m.calc[z(j)].ToKm == km)
            return j + 1;
    const std::string file = std::filesystem::path(m.SelmarPath).filename().string();
    frame.WriteLogAndConsole({sect::msg::noCalcEndingAt(name, km, file, row + 2)}, eng::Order::LogFirst);
    frame.StopAfterLines();
}

// 0.000 at the mouth is sea level where its section holds water below it; where the section's
// lowest point stands at 0.000 or above, no water stands at that level: it was never entered.
void checkMouthLevel(eng::RunFrame& frame, const Model& m, const CalcSection& c)
{
    if (c.StartLevel != 0.0f || !blank(c.DownstreamRiver) || c.FromSectionRef[1] < 1)
        return;
    const sect::Section& s = m.data.sections[z(c.FromSectionRef[1] - 1)];
    if (s.PointHeight.empty())
        return;
    const double lowest = *std::min_element(s.PointHeight.begin(), s.PointHeight.end());
    if (lowest < 0.0)
        return;
    frame.WriteLogAndConsole({sect::msg::mouthLevelNotEntered(c.River, s.KmLabel, lowest)}, eng::Order::LogFirst);
    frame.StopAfterLines();
}

} // namespace

void TBLSET(eng::RunFrame& frame, Model& m)
{
    readSelmar(frame, m);
    int n = static_cast<int>(m.calc.size());
    for (int k = 0; k < n; ++k) {
        CalcSection& c = m.calc[z(k)];
        c.FromSectionRef = GETIRD(frame, m, c.River, c.FromKm);
        c.ToSectionRef = GETIRD(frame, m, c.River, c.ToKm);
        checkMouthLevel(frame, m, c);
        // The mouth, with no river below it, starts from its level, 0.000 (sea level) included.
        if (c.StartLevel == 0.0f && !blank(c.DownstreamRiver)) {
            c.DownstreamLink[0] = GETKKN(frame, m, c.DownstreamRiver, c.DownstreamKm, k);
            c.DownstreamLink[1] = GETIRD(frame, m, c.DownstreamRiver, c.DownstreamKm)[1] - 1;
        }
    }
    for (int k = 0; k < n; ++k) {
        CalcSection& c = m.calc[z(k)];
        bool junction = c.OwnWidthBefore + c.OtherWidthBefore + c.WidthAfter + c.OwnAngle + c.OtherAngle > 0.0f;
        if (junction && !blank(c.DownstreamRiver) && c.DownstreamRiver != c.River) {
            for (int j = 0; j < n; ++j) {
                CalcSection& o = m.calc[z(j)];
                int from = o.FromSectionRef[1];
                if (o.River == c.DownstreamRiver && from > 0 &&
                    sect::kmOf(m.data.sections[z(from - 1)].KmLabel) == c.DownstreamKm) {
                    c.JunctionLink = {j + 1, from};
                    o.JunctionLink = {k + 1, c.FromSectionRef[1]};
                    break;
                }
            }
        }
        if (!blank(c.UpstreamRiver))
            c.UpstreamEndRef = GETIRD(frame, m, c.UpstreamRiver, c.UpstreamKm);
    }
}

} // namespace ruvane
