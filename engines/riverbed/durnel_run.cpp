// The run: control file, input and result files, set-up, time loop, end.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include "engines/common/runframe.h"

#include <memory>

namespace durnel {

const eng::EngineTraits kTraits{"DURNEL.INP", "Durnel.err", "Durnel.log", false};

void SetUp(Model& m)
{
    const auto step = [&m](const char* name, void (*procedure)(Model&)) {
        m.io.procedure = name;
        procedure(m);
    };
    step("RJYOKEN", RJYOKEN);
    step("RDANMEN", RDANMEN);
    step("RSUIRI", RSUIRI);
    step("RKADO", RKADO);
    step("KOUZOU", KOUZOU);
    step("KADOSETTEI", KADOSETTEI);
    step("RRYURYOU", RRYURYOU);
    step("KSETTEI", KSETTEI);
    step("GAISO", GAISO);
    step("RCHK", RCHK);
}

namespace {

void Run(eng::RunFrame& frame, Model& m)
{
    // The results of an earlier run go first: nothing of it may pass for this run's.
    const std::vector<eng::FixedRecord> lines = frame.ReadControlLines(13, 256, {9, 10, 11, 12, 13});
    const auto line = [&](int n) -> const eng::FixedRecord& { return lines[static_cast<std::size_t>(n - 1)]; };
    std::array<std::string, 5> results;
    for (int k = 0; k < 5; ++k)
        results[static_cast<std::size_t>(k)] = frame.PathOf(line(9 + k));
    frame.WriteConsole("");
    frame.WriteConsole(" CASE COMMENT1    : " + line(1).text(1, 256));

    auto input = [&](int n) { return eng::FixedFile::read(frame.PathOf(line(n))); };
    m.io.tobrin = input(2);
    m.io.ostrin = input(3);
    m.io.jouken = input(4);
    m.io.danmen = input(5);
    m.io.kouzou = input(7);
    m.io.hydro = input(8);

    SetUp(m);
    // Created once the set-up has passed, so that a stop in it leaves no empty results.
    m.io.procedure = "DURNEL";
    for (std::size_t k = 0; k < results.size(); ++k)
        m.io.res[k] = eng::LineWriter(results[k]);
    m.io.procedure = "CALCU";
    CALCU(m);

    for (eng::LineWriter& w : m.io.res)
        w.close();
}

} // namespace

void RunDurnel(eng::RunFrame& frame)
{
    frame.OpenRunFiles();
    // Some tens of megabytes: the model lives on the heap for the run.
    auto m = std::make_unique<Model>();
    m->io.frame = &frame;
    try {
        Run(frame, *m);
    } catch (const eng::InputError& e) {
        // Input that cannot be read, or a result that cannot be written, stops the run as the
        // procedures' own stops do: the message and the procedure, to the log and the console.
        Say(*m, " " + std::string(e.what()) + " SUB:" + m->io.procedure);
        Stop(*m);
    }
    // The end message comes only after the marker is gone (the frame says why the end is not
    // normal when it stays).
    frame.RemoveMarker();
    frame.WriteConsole(msg::kEnd);
}

} // namespace durnel
