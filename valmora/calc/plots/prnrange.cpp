/*
 * Asks for the distance range of one plot kind and stores it. PrintRange reads the stored range,
 * shows it as text, lets the callback edit the fields, then turns them back into numbers and
 * writes them. Three kinds keep the range in a print area file, the flow capacity in a one-line
 * file of its own. A field left as shown goes back as the stored float, so shown_ and stored_ have
 * to match the texts last put in the fields.
 */
#include "valmora/calc/plots/prnrange.h"

#include "shared/common/apppaths.h"
#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "platform/files/lines.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/printarea/prnarea.h"
#include "shared/common/quantities.h"
#include "shared/common/storedvalue.h"

#include <fstream>
#include <optional>

namespace {

// The print area of a kind; the flow capacity keeps its range apart.
std::optional<PrintAreaFile> areaOf(std::int16_t kind)
{
    switch (kind) {
    case clsPrintRange::Profile: return PrintAreaFile::Profile;
    case clsPrintRange::CrossSection: return PrintAreaFile::CrossSection;
    case clsPrintRange::Characteristics: return PrintAreaFile::Characteristics;
    default: return std::nullopt;
    }
}

} // namespace

clsPrintRange::clsPrintRange(std::string rootDir) : simulate_(apppaths::FillFolders(rootDir).gstrSimulateDir)
{
    // The same quantity limits typed numbers in distance(), so spin buttons and keyboard share one
    // pair of limits.
    const storedvalue::Range& distances = clsPrnArea::QuantityOf(PrintRangeField::Distance).range();
    for (clsZvSpbSng* spin : {&begin_, &end_}) {
        spin->psngMin = float(distances.low);
        spin->psngMax = float(distances.high);
    }
}

std::optional<float> clsPrintRange::distance(const std::string& typed, const std::string& shown, float stored) const
{
    float value = stored;
    // A box left as shown keeps the stored distance; each goes to the print area's 10 columns.
    if (numbers::BoxEdited(typed, shown)) {
        const double number = storedvalue::Typed(typed);
        // Judged as a double, before the number is narrowed to float.
        if (!quantities::Accepts(clsPrnArea::QuantityOf(PrintRangeField::Distance), number))
            return std::nullopt;
        value = float(number);
    }
    // An untouched value meets this test alone: a stored 12345.678 passes because it fits its
    // column, even when typing it would be refused.
    if (!clsPrnArea::Written(value))
        return std::nullopt;
    return value;
}

std::string clsPrintRange::ItemName(std::int16_t kind)
{
    switch (kind) {
    case Profile: return "水位縦断図";
    case CrossSection: return "水位横断図";
    case Characteristics: return "断面特性図";
    case FlowCapacity: return "流下能力図";
    default: return "";
    }
}

bool clsPrintRange::CanRun() const
{
    return distance(txtDistBegin, shown_[0], stored_[0]) && distance(txtDistEnd, shown_[1], stored_[1]);
}

bool clsPrintRange::PrintRange(std::int16_t plotKind, const std::function<bool(clsPrintRange&)>& ask)
{
    // Unknown kinds must stop here: areaOf gives none for them as well as for the flow capacity,
    // and none is taken below to mean the flow capacity.
    if (ItemName(plotKind).empty())
        return false;
    kind = plotKind;
    // The stored range to start from; none yet is 0 to 0.
    float begin = 0, end = 0;
    if (const std::optional<PrintAreaFile> file = areaOf(kind)) {
        clsPrnArea area(simulate_);
        try {
            area.Read(*file);
        } catch (...) {
        }
        begin = area.gsngDistBegin;
        end = area.gsngDistEnd;
    } else if (files::exists(RyukaRangPath())) {
        // A failed read has shown its box and left both at 0, so the dialog still opens, at 0 to
        // 0.
        discard(FileIn_Ryuka(begin, end), DiscardReason::AlreadyReported);
    }
    // Set before asking, since CanRun compares the fields with these while the dialog is open.
    stored_ = {begin, end};
    txtDistBegin = shown_[0] = numbers::ShortestText(begin);
    txtDistEnd = shown_[1] = numbers::ShortestText(end);
    if (!ask(*this))
        return false;
    // Checked again because the callback may answer true without consulting CanRun; one refused
    // field leaves both unwritten.
    const auto typedBegin = distance(txtDistBegin, shown_[0], begin);
    const auto typedEnd = distance(txtDistEnd, shown_[1], end);
    if (!typedBegin || !typedEnd)
        return false;
    return (kind == FlowCapacity ? FileOut_Ryuka(*typedBegin, *typedEnd) : PrnArea(kind, *typedBegin, *typedEnd)) == 0;
}

std::int16_t clsPrintRange::PrnArea(std::int16_t plotKind, float begin, float end)
{
    try {
        const std::optional<PrintAreaFile> file = areaOf(plotKind);
        // Thrown for the flow capacity too; the handler below turns it into the box and 1.
        if (!file)
            throw msg::error(msg::ErrInvalidCall);
        // The flags and ranges stored with it stay: the plot engines read the whole file.
        clsPrnArea area(simulate_);
        try {
            area.Read(*file);
        } catch (...) {
        }
        area.gsngDistBegin = begin;
        area.gsngDistEnd = end;
        area.Write(*file);
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsPrintRange.PrnArea");
        return 1;
    }
}

std::int16_t clsPrintRange::FileOut_Ryuka(float begin, float end)
{
    try {
        printfiles::ReplaceLines(RyukaRangPath(), {clsPrnArea::RangeLine(begin, end)});
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsPrintRange.FileOut_Ryuka");
        return 1;
    }
}

std::int16_t clsPrintRange::FileIn_Ryuka(float& begin, float& end)
{
    try {
        // An empty file fails like a missing one, with the same error.
        std::ifstream in(files::resolve(RyukaRangPath()), std::ios::binary);
        std::string line;
        if (!in || !files::ReadLine(in, line))
            throw msg::error(msg::ErrFileNotFound, " " + RyukaRangPath());
        clsPrnArea::UnformatRange(line, begin, end);
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsPrintRange.FileIn_Ryuka");
        return 1;
    }
}
