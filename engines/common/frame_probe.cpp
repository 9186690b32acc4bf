// Test engine: reads PROBE.INP (line 1 a mode in column 1, line 2 a path) and ends as the
// mode says: 0 normal end, 1 fatal box, 2 stop with a text.
#include "engines/common/runframe.h"

int main()
{
    eng::EngineTraits traits{"PROBE.INP", "Probe.err", "Probe.log", true};
    return eng::runEngine(traits, [](eng::RunFrame& f) {
        f.OpenRunFiles();
        auto lines = f.ReadControlLines(2, 255);
        int mode = eng::RunFrame::ReadFixedInt(lines[0], 1);
        eng::FixedFile input = eng::FixedFile::read(f.PathOf(lines[1]));
        f.WriteLogAndConsole({" 入力 " + std::to_string(input.size()) + " 行"}, eng::Order::LogFirst);
        if (mode == 1)
            f.FatalBox({"*****", " 河川名が不正です", "*****"});
        if (mode == 2)
            f.StopWithText(" SUB:INPUT ");
    });
}
