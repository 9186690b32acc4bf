#include "engines/grain/ostrin.h"

#include <cmath>
#include <filesystem>

namespace ostrin {

namespace {

std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The report of a value no bed material has, naming its field.
[[noreturn]] void refuseField(eng::RunFrame& frame, const eng::FixedRecord& r, int col, int width, const char* text)
{
    StopWithReports(frame, {" " + r.where(col, width) + ": " + text});
}

// What a sample's porosity or exchange-layer thickness must be for the riverbed computation:
// the value is checked where it was read (columns 31-40 of a per-sample line, or the uniform
// value's own field).
struct ValueRule {
    bool (*takes)(float);
    const char* text;
};
const ValueRule kPorosityRule{[](float v) { return v >= 0.0f && v <= kLoosestPorosity; }, kPorosityRangeText};
const ValueRule kExchangeLayerRule{[](float v) { return v > 0.0f; }, kExchangeLayerRangeText};

// Per-sample values of Dataku.Dat or Datakok.Dat. The main program writes one line per
// section mark of the main river, the value of the km range that holds the mark whatever the
// river; a file without river names pairs its lines with the samples by order. A sample takes
// the line of its own river and mark; failing that, the line of the nearest mark of its river
// (a sample between section marks), and a river without lines (a tributary) the line of the
// nearest mark of any river, as the ranges apply by km alone. Only a file without any line
// for a sample is reported, with `missingText`, and ends the run.
std::vector<float> perSampleValues(const OstrinModel& m, const eng::FixedFile& file, const char* missingText,
                                   const ValueRule& rule, eng::RunFrame& frame)
{
    bool named = false;
    for (const eng::FixedRecord& r : file.records())
        named = named || !r.isBlank(2, 19);

    struct Place {
        std::string river;
        double km;
        float value;
        const eng::FixedRecord* line;
    };
    std::vector<Place> places;
    if (named)
        for (const eng::FixedRecord& r : file.records())
            places.push_back({r.trimmed(2, 19), r.real8(21, 10), r.real(31, 10), &r});
    // Only the lines a sample takes are computed with, so only those are checked.
    const auto checked = [&](const eng::FixedRecord& line, float value) {
        if (!rule.takes(value))
            refuseField(frame, line, 31, 10, rule.text);
        return value;
    };

    // The nearest line among those `take` accepts; the first of equally near ones.
    auto nearest = [&](double km, auto take) -> const Place* {
        const Place* best = nullptr;
        for (const Place& p : places)
            if (take(p) && (!best || std::fabs(p.km - km) < std::fabs(best->km - km)))
                best = &p;
        return best;
    };

    const std::string fileName = std::filesystem::path(file.path()).filename().string();
    std::vector<float> values;
    std::vector<std::string> missing;
    for (std::size_t s = 0; s < static_cast<std::size_t>(m.SampleCount); ++s) {
        if (named) {
            const std::string river = rtrim(m.SampleRiver[s]);
            const double km = static_cast<double>(m.SampleKm[s]);
            const Place* p = nearest(km, [&](const Place& q) { return q.river == river; });
            if (!p)
                p = nearest(km, [](const Place&) { return true; });
            if (p) {
                values.push_back(checked(*p->line, p->value));
                continue;
            }
        } else if (s < file.size()) {
            values.push_back(checked(file[s], file[s].real(31, 10)));
            continue;
        }
        values.push_back(0.0f);
        missing.push_back(std::string(" ") + missingText + SampleName(m, static_cast<int>(s)) + " (" + fileName + ")");
    }
    if (!missing.empty())
        StopWithReports(frame, missing);
    return values;
}

// Mode 1: the uniform value for every sample; mode 2: a value per sample from the file.
// `uniformAt` is the column of the uniform value's field (10 columns) on line 1 of the conditions.
std::vector<float> sampleSetting(const OstrinModel& m, int mode, float uniform, const eng::FixedRecord& conditions,
                                 int uniformAt, const eng::FixedFile& file, const char* modeText,
                                 const char* missingText, const ValueRule& rule, eng::RunFrame& frame)
{
    if (mode == 1) {
        if (!rule.takes(uniform))
            refuseField(frame, conditions, uniformAt, 10, rule.text);
        return std::vector<float>(static_cast<std::size_t>(m.SampleCount), uniform);
    }
    if (mode != 2)
        StopWithReports(frame, {std::string(" ") + modeText + " " + std::to_string(mode)});
    return perSampleValues(m, file, missingText, rule, frame);
}

} // namespace

std::string SampleName(const OstrinModel& m, int s)
{
    const std::string km = eng::fmtF(m.SampleKm[static_cast<std::size_t>(s)], 10, 3).text();
    return " 河川名 " + rtrim(m.SampleRiver[static_cast<std::size_t>(s)]) + " 距離標 " +
           km.substr(std::min(km.find_first_not_of(' '), km.size()));
}

void StopWithReports(eng::RunFrame& frame, const std::vector<std::string>& lines)
{
    frame.WriteLogAndConsole(lines, eng::Order::LogFirst);
    frame.StopWithText(kStopText);
}

void RJYOKEN2(OstrinModel& m, OstrinInputs& in, eng::RunFrame& frame)
{
    const eng::FixedRecord& settings = in.conditions.next();
    m.PorosityMode = settings.integer(1, 1);
    m.UniformPorosity = settings.real(2, 10);
    m.ExchangeLayerMode = settings.integer(12, 1);
    m.UniformExchangeLayer = settings.real(13, 10);

    const eng::FixedRecord& classes = in.conditions.next();
    m.GrainClassCount = classes.integer(1, 2);
    if (m.GrainClassCount > kMaxClasses || m.GrainClassCount <= 0)
        StopWithReports(frame, {std::string(" ") + kClassCountText + " " + std::to_string(m.GrainClassCount)});
    m.ClassBoundary.clear();
    // A class lies between two boundaries: each is a grain size above the one before.
    for (int j = 0; j <= m.GrainClassCount; ++j) {
        m.ClassBoundary.push_back(classes.real(3 + 10 * j, 10));
        if (m.ClassBoundary.back() < 0.0f)
            refuseField(frame, classes, 3 + 10 * j, 10, kNegativeBoundaryText);
        if (j > 0 && m.ClassBoundary[static_cast<std::size_t>(j)] <= m.ClassBoundary[static_cast<std::size_t>(j - 1)])
            refuseField(frame, classes, 3 + 10 * j, 10, kBoundaryNotRisingText);
    }
}

void RZAIRYO(OstrinModel& m, OstrinInputs& in, eng::RunFrame& frame)
{
    for (const eng::FixedRecord& r : in.samples.records()) {
        if (static_cast<int>(m.SampleRiver.size()) == kMaxSamples)
            StopWithReports(frame, {std::string(" ") + kSampleLimitText + " " +
                                        std::filesystem::path(in.samples.path()).filename().string() + " " +
                                        std::to_string(r.lineNo()) + " 行目"});
        m.SampleCode.push_back(r.integer(1, 1));
        m.SampleRiver.push_back(r.text(2, 19));
        m.SampleKm.push_back(r.real(21, 10));
        std::array<float, kCurvePoints> curve{};
        // Grain sizes at rising passing fractions: none below 0, none below the one before.
        for (int k = 0; k < kCurvePoints; ++k) {
            curve[static_cast<std::size_t>(k)] = r.real(51 + 10 * k, 10);
            if (curve[static_cast<std::size_t>(k)] < 0.0f)
                refuseField(frame, r, 51 + 10 * k, 10, kNegativeSizeText);
            if (k > 0 && curve[static_cast<std::size_t>(k)] < curve[static_cast<std::size_t>(k - 1)])
                refuseField(frame, r, 51 + 10 * k, 10, kFallingSizeText);
        }
        m.GradingCurve.push_back(curve);
    }
    m.SampleCount = static_cast<int>(m.SampleRiver.size());

    const eng::FixedRecord& settings = in.conditions[0];
    m.Porosity = sampleSetting(m, m.PorosityMode, m.UniformPorosity, settings, 2, in.porosity, kPorosityModeText,
                               kNoPorosityText, kPorosityRule, frame);
    m.ExchangeLayerThickness = sampleSetting(m, m.ExchangeLayerMode, m.UniformExchangeLayer, settings, 13,
                                             in.exchange, kExchangeModeText, kNoExchangeLayerText,
                                             kExchangeLayerRule, frame);
}

} // namespace ostrin
