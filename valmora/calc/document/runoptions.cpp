/*
 * Reads and writes a case's run options as five whole numbers, one a line, and carries them
 * between memory and two dialogs. The nested SerializeIn and SerializeOut pairs must keep the same
 * order, since the lines carry no names. A dialog copies options into its boxes when it is built;
 * Ok() stores the boxes in memory first and then writes the file. Paths and writes reach the case
 * folder through Parent, which must be set before them.
 */
#include "valmora/calc/document/runoptions.h"

#include "shared/common/runoutcome.h"
#include "shared/common/apppaths.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "shared/common/filewrite.h"
#include "shared/common/messages.h"
#include "platform/msg/trapped.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace {

// Takes a whole line for each value and trims the CR that getline leaves, along with blanks and
// tabs: " 1 \r" gives 1.
std::int16_t readValue(std::istream& in)
{
    std::string line;
    if (!std::getline(in, line))
        throw msg::error(msg::ErrInputPastEnd);
    std::size_t b = line.find_first_not_of(" \t\r");
    std::size_t e = line.find_last_not_of(" \t\r");
    std::string text = b == std::string::npos ? std::string() : line.substr(b, e - b + 1);
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // An empty text is tested by itself, because strtol gives 0 for it and stops at the terminator
    // as for a good number. "1x" stops early, and 40000 is refused before the cast could change
    // it.
    if (text.empty() || *end != '\0' || errno != 0 || v < -32768 || v > 32767)
        throw msg::error(msg::ErrTypeMismatch, text);
    return std::int16_t(v);
}

void writeValue(std::ostream& out, std::int16_t v) { out << v << "\r\n"; }

} // namespace

void clsFutoParam::SerializeIn(std::istream& in)
{
    AdjustQuantity = readValue(in);
    PlantDeadAreaEnabled = readValue(in);
}

void clsFutoParam::SerializeOut(std::ostream& out) const
{
    writeValue(out, AdjustQuantity);
    writeValue(out, PlantDeadAreaEnabled);
}

void clsRyukaUnitParam::SerializeIn(std::istream& in)
{
    HyokaTakasa = readValue(in);
    FutouParam.SerializeIn(in);
}

void clsRyukaUnitParam::SerializeOut(std::ostream& out) const
{
    writeValue(out, HyokaTakasa);
    FutouParam.SerializeOut(out);
}

void clsResult::SerializeIn(std::istream& in)
{
    FutouParam.SerializeIn(in);
    RyukaUnitParam.SerializeIn(in);
}

void clsResult::SerializeOut(std::ostream& out) const
{
    FutouParam.SerializeOut(out);
    RyukaUnitParam.SerializeOut(out);
}

void clsResult::Write(std::int16_t caseNo) const
{
    filewrite::replace(inCase("Result.prm", caseNo), [&](std::ostream& out) { SerializeOut(out); });
}

void clsResult::Write(std::int16_t caseNo, files::BatchedFlushes& batch) const
{
    filewrite::replace(inCase("Result.prm", caseNo), [&](std::ostream& out) { SerializeOut(out); }, batch);
}

void clsResult::SerializeOut2(std::int16_t caseNo) const
{
    try {
        Write(caseNo);
    } catch (...) {
        mdlMsgBox::MsgWarning("clsResult.SerializeOut2");
    }
}

std::string clsResult::inCase(const std::string& name, std::int16_t caseNo) const
{
    return apppaths::GetCaseDir(Parent->RootDir(), caseNo) + "/" + name;
}

std::string clsResult::Path() const { return inCase("Result.prm"); }
std::string clsResult::PathData7311Dat() const
{
    return runoutcome::Data7311Dat(apppaths::GetCaseDir(Parent->RootDir(), Parent->CaseNumber()));
}
std::string clsResult::PathData7312Dat() const { return inCase("Data7312.Dat"); }
std::string clsResult::PathData7313Dat() const { return inCase("Data7313.Dat"); }

namespace {

// The box asks the opposite of the option: ignore the dead water below vegetation.
int invertedPlant(int value) { return value == 0 ? 1 : value == 1 ? 0 : value; }

} // namespace

FlowOptionBoxes::FlowOptionBoxes(const clsFutoParam& shown, bool plantZeroExists)
    : adjustQuantity(shown.AdjustQuantity), ignoreDeadWater(invertedPlant(shown.PlantDeadAreaEnabled)), ignoreDeadWaterEnabled(plantZeroExists)
{
}

// Inverting twice gives the value back: a stored 0 shows as 1 and returns as 0, and a greyed 2
// passes unchanged both ways.
void FlowOptionBoxes::Take(clsFutoParam& options) const
{
    options.AdjustQuantity = std::int16_t(adjustQuantity);
    options.PlantDeadAreaEnabled = std::int16_t(invertedPlant(ignoreDeadWater));
}

FutouParamDialog::FutouParamDialog(clsResult& result, bool plantZeroExists)
    : FlowOptionBoxes(result.FutouParam, plantZeroExists), result_(result)
{
}

void FutouParamDialog::Ok()
{
    Take(result_.FutouParam);
    result_.SerializeOut2();
    // Tells that the options were taken; it is set after a failed write too, since SerializeOut2
    // shows its warning and returns.
    blnOK = true;
}

// The boxes show the ordinary flow options, whatever the capacity's own hold.
RyukaUnitParamDialog::RyukaUnitParamDialog(clsResult& result, bool plantZeroExists)
    : FlowOptionBoxes(result.FutouParam, plantZeroExists), optHyoukaTakasa(result.RyukaUnitParam.HyokaTakasa),
      result_(result)
{
}

void RyukaUnitParamDialog::Ok()
{
    clsRyukaUnitParam& p = result_.RyukaUnitParam;
    // No option chosen (-1) is stored as 0.
    p.HyokaTakasa = std::int16_t(optHyoukaTakasa < 0 ? 0 : optHyoukaTakasa);
    // Only the capacity's own copy changes; the ordinary flow options that filled the boxes stay
    // as they were.
    Take(p.FutouParam);
    result_.SerializeOut2();
    blnOK = true;
}
