// The run: control file, input and result files, set-up, time loop, end.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include "platform/files/files.h"
#include "engines/common/runframe.h"

#include <memory>

namespace durnel {

const eng::EngineTraits kTraits{"DURNEL.INP", "Durnel.err", "Durnel.log", false};

void SetUp(Model& m)
{
    RJYOKEN(m);
    RDANMEN(m);
    RSUIRI(m);
    RKADO(m);
    KOUZOU(m);
    KADOSETTEI(m);
    RRYURYOU(m);
    KSETTEI(m);
    GAISO(m);
    RCHK(m);
}

void RunDurnel(eng::RunFrame& frame)
{
    frame.OpenRunFiles();
    const std::vector<eng::FixedRecord> lines = frame.ReadControlLines(13, 256);
    frame.WriteConsole("");
    frame.WriteConsole(" CASE COMMENT1    : " + lines[0].text(1, 256));

    // Some tens of megabytes: the model lives on the heap for the run.
    auto m = std::make_unique<Model>();
    m->io.frame = &frame;
    auto input = [&](int line) { return eng::FixedFile::read(frame.PathOf(lines[static_cast<std::size_t>(line - 1)])); };
    m->io.tobrin = input(2);
    m->io.ostrin = input(3);
    m->io.jouken = input(4);
    m->io.danmen = input(5);
    m->io.kouzou = input(7);
    m->io.hydro = input(8);
    for (int k = 0; k < 5; ++k)
        m->io.res[static_cast<std::size_t>(k)] =
            eng::LineWriter(frame.PathOf(lines[static_cast<std::size_t>(8 + k)]));

    SetUp(*m);
    CALCU(*m);

    for (eng::LineWriter& w : m->io.res)
        w.close();
    // The end message comes only after the marker is gone; the frame then closes the log.
    files::remove(frame.inDir(frame.traits().marker));
    frame.WriteConsole(msg::kEnd);
}

} // namespace durnel
