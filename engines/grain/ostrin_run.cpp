/*
 * Carries one run from control file to work file: four named inputs are read into one model, the
 * conditions before the samples because the sample reader needs their modes, and the class
 * fractions are then computed and written.
 */
#include "engines/grain/ostrin.h"

namespace ostrin {

const eng::EngineTraits kTraits{"OSTRIN.INP", "Ostrin.err", "Ostrin.log", false};

void RunOstrin(eng::RunFrame& frame)
{
    std::vector<eng::FixedRecord> control = frame.ReadControlLines(5, 256, {5});
    const std::string workPath = frame.PathOf(control[4]);
    frame.OpenRunFiles();
    OstrinInputs in{eng::FixedFile::read(frame.PathOf(control[0])), eng::FixedFile::read(frame.PathOf(control[1])),
                    eng::FixedFile::read(frame.PathOf(control[2])), eng::FixedFile::read(frame.PathOf(control[3]))};
    eng::LineWriter work(workPath);

    OstrinModel m;
    RJYOKEN2(m, in, frame);
    RZAIRYO(m, in, frame);
    std::vector<int> empty = KZAIRYO(m);
    // All samples are tried first, so one stop names every sample without a share, before OUTPUT
    // is reached.
    if (!empty.empty()) {
        std::vector<std::string> lines;
        for (int s : empty)
            lines.push_back(std::string(" ") + kNoFractionText + SampleName(m, s));
        StopWithReports(frame, lines);
    }
    OUTPUT(m, work);
    work.close();
}

} // namespace ostrin
