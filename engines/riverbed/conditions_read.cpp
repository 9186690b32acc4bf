// Calculation conditions (Kasyojou02.Dat): one record of codes, echoed in words.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

namespace durnel {

using eng::fmtI;

void RJYOKEN(Model& m)
{
    const eng::FixedRecord& r = m.io.jouken.next();
    m.IRYU = r.integer(1, 1);
    m.ISELS = r.integer(2, 1);
    m.ISELF = r.integer(3, 1);
    m.ISTPJYO = r.integer(11, 1);
    m.DTFIX = r.real(12, 10);
    m.NYEAR = r.integer(31, 10);
    m.NOUTY = r.integer(41, 10);
    m.KYOKYU = r.integer(51, 10);
    m.NGAISO = r.integer(61, 10);

    SayLog(m, "");
    SayLog(m, msg::kJoukenHead);
    SayConsole(m, "");
    SayConsole(m, msg::kJoukenHead);

    // Each field in turn: its words, and a stop after them when the code is unknown.
    auto say = [&](const eng::Formatted& line, bool stop) {
        Say(m, line);
        if (stop)
            Stop(m);
    };
    if (m.IRYU == 0 || m.IRYU == 1)
        say(m.IRYU == 0 ? msg::kIryu0 : msg::kIryu1, false);
    else
        say(std::string(msg::kIryuBad) + " " + Num(m.IRYU), true);

    if (m.ISELS >= 0 && m.ISELS <= 3)
        say(msg::kIsels[m.ISELS], m.ISELS == 0);
    else
        say(msg::kIselsBad + fmtI(m.ISELS, 5), true);

    if (m.ISELF >= 0 && m.ISELF <= 2)
        say(msg::kIself[m.ISELF], false);
    else
        say(msg::kIselfBad + fmtI(m.ISELF, 5), true);

    if (m.KYOKYU == 1 || m.KYOKYU == 2)
        say(m.KYOKYU == 1 ? msg::kKyokyu1 : msg::kKyokyu2, false);
    else
        say(msg::kKyokyuBad + fmtI(m.KYOKYU, 5), true);

    if (m.ISTPJYO == 1)
        say(msg::kStep1, false);
    else if (m.ISTPJYO == 2)
        say(msg::kStep2 + FitF(m.DTFIX, 10, 3) + "(sec)", false);
    else if (m.ISTPJYO == 3)
        say(msg::kStep3, false);
    else
        say(std::string(msg::kStepBad) + " " + Num(m.ISTPJYO), true);

    if (m.NGAISO <= MXGAI)
        say(msg::kGaiso + fmtI(m.NGAISO, 5), false);
    else
        say(std::string(msg::kGaisoBad) + " " + Num(m.NGAISO), true);

    // A negative count of years computes nothing, and would end as if it had results.
    if (m.NYEAR < 0)
        say(msg::kNoYears + Num(m.NYEAR), true);
}

} // namespace durnel
