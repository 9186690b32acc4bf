/*
 * Sends the engine's messages to the run's frame and ends runs that cannot go on. CheckLimit and
 * StopUnlessFinite give their reason through Say, then call Stop, whose throw keeps the caller
 * from continuing. Without a frame the text is dropped, but the stop still happens.
 */
#include "engines/riverbed/messages.h"

#include "engines/common/runframe.h"

#include <cmath>

namespace durnel {

void SayLog(Model& m, const eng::Formatted& line)
{
    if (m.io.frame)
        m.io.frame->WriteLog(line);
}

void SayConsole(Model& m, const eng::Formatted& line)
{
    if (m.io.frame)
        m.io.frame->WriteConsole(line);
}

void Say(Model& m, const eng::Formatted& line)
{
    SayLog(m, line);
    SayConsole(m, line);
}

void Stop(Model& m, const std::string& text)
{
    if (m.io.frame && !text.empty())
        m.io.frame->StopWithText(text);
    // A stop without a text of its own shows nothing more.
    if (m.io.frame)
        m.io.frame->EndKeepingMarker(eng::kExitStopped);
    // Thrown with or without a frame, which keeps the [[noreturn]] promise.
    throw eng::RunEnd{eng::kExitStopped};
}

void CheckLimit(Model& m, int count, int limit, const std::string& what, const std::string& where)
{
    // A count equal to the limit passes: 20 grain classes fit MXK, 21 stop. Table indexing is
    // unchecked, so call this before using count as an index.
    if (count <= limit)
        return;
    Say(m, std::string(msg::kTableLimit) + what + " > " + std::to_string(limit) + " " + where);
    Stop(m);
}

void StopUnlessFinite(Model& m, const char* procedure, int I, Level H, std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v)) {
            Say(m, msg::kHydraulicsOverflow + std::string(procedure) + " 河川=" + m.RIVNAM(I) + " 距離標=" + Km(m.XKM(I)) +
                       " 水位=" + Num(H) + " 流量=" + Num(m.QS(I)));
            Stop(m);
        }
}

std::string Num(int v)
{
    return std::to_string(v);
}

std::string Num(double v)
{
    return eng::fmtPlain(v);
}

std::string FitF(double v, int width, int decimals)
{
    // Leaves before the loop below, which has no upper bound on width.
    if (!std::isfinite(v))
        return Num(static_cast<float>(v));
    for (;; ++width)
        if (const eng::Formatted f = eng::fmtF(v, width, decimals); !f.overflowed())
            return f.text();
}

std::string Km(float km)
{
    return eng::fmtF(km, 10, 3).text();
}

} // namespace durnel
