// Test engine: reads PROBE.INP (line 1 a mode in column 1, line 2 its output, line 3 its input),
// writes a first line of its output and ends as the mode says: 0 normal end, 1 fatal box,
// 2 stop with a text, 3 a value too wide for its field in the output.
#include "engines/common/runframe.h"

int main()
{
    eng::EngineTraits traits{"PROBE.INP", "Probe.err", "Probe.log", true};
    return eng::runEngine(traits, [](eng::RunFrame& f) {
        f.OpenRunFiles();
        auto lines = f.ReadControlLines(3, 255, {2});
        int mode = eng::RunFrame::ReadFixedInt(lines[0], 1);
        eng::LineWriter output(f.PathOf(lines[1]));
        output.line(" 結果");
        eng::FixedFile input = eng::FixedFile::read(f.PathOf(lines[2]));
        f.WriteLogAndConsole({" 入力 " + std::to_string(input.size()) + " 行"}, eng::Order::LogFirst);
        if (mode == 1)
            f.FatalBox({"*****", " 河川名が不正です", "*****"});
        if (mode == 2)
            f.StopWithText(" SUB:INPUT ");
        if (mode == 3)
            output.line(eng::fmtF(1.0e9, 10, 3));
        output.close();
    });
}
