/*
 * Turns the print settings of four kinds of plot into short text files and reads them back. Write
 * and Read hold the layout, which starts with a range line of two 10-column reals and ends with
 * gintAutoScale; what lies between depends on the kind. The two switches must therefore change
 * together. The PrnAreaWrite_ and PrnAreaRead_ methods call them through writeReporting and
 * readReporting, which turn an exception into a warning box and the result 1.
 */
#include "shared/printarea/prnarea.h"

#include "shared/common/basString2.h"
#include "platform/text/cp932.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "platform/files/lines.h"
#include "platform/files/replace.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/quantities.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace printfiles {

// The lines come in as UTF-8 and go out as CP932 with CR LF ends. Any outcome but Done is thrown,
// so a caller that gets control back knows the replacement was made.
void ReplaceLines(const std::string& path, const std::vector<std::string>& lines)
{
    const files::Replaced written = files::replaceFile(path, [&](std::ostream& out) {
        for (const std::string& line : lines)
            out << cp932::fromUtf8(line) << "\r\n";
    });
    if (written != files::Replaced::Done)
        throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(files::resolve(path), errno));
}

} // namespace printfiles

namespace {

// The constructor puts these into paths_ in this order, so a position here is a position there.
const char* const FileNames[] = {"prnarea1.dat", "prnarea2.dat", "prnarea3.dat", "prnarea4.dat"};

[[noreturn]] void typeMismatch(const std::string& text)
{
    throw msg::error(msg::ErrTypeMismatch, " \"" + text + "\"");
}

// The size is tested while the value is still a double, because casting a double beyond a float's
// range is undefined in C++.
float toSingle(const std::string& text)
{
    const auto typed = numbers::Convert(text);
    if (!typed)
        typeMismatch(text);
    const double v = *typed;
    if (std::fabs(v) > 3.402823e38)
        throw msg::error(msg::ErrOverflow);
    return float(v);
}

// Rounding comes before the range test: 32767.4 becomes 32767 and is taken, 32767.5 becomes 32768
// and overflows. 2.5 gives 2 and 3.5 gives 4.
std::int16_t toInteger(const std::string& text)
{
    const auto typed = numbers::Convert(text);
    if (!typed)
        typeMismatch(text);
    const double v = std::nearbyint(*typed); // ties to even, as the runtime rounds
    if (v < -32768 || v > 32767)
        throw msg::error(msg::ErrOverflow);
    return std::int16_t(v);
}

// Builds a range line, or throws when either value has no form in its field. Write calls this
// while it is still collecting lines, so such a value stops it before the file is replaced.
std::string range(float first, float second)
{
    // Written gives an optional, and the test is whether it holds a value; a written 0 therefore
    // passes.
    if (!clsPrnArea::Written(first) || !clsPrnArea::Written(second))
        throw msg::error(msg::ErrOverflow, " " + clsPrnArea::FormatReal10(first) + " " +
                                        clsPrnArea::FormatReal10(second));
    return clsPrnArea::FormatReal10(first) + clsPrnArea::FormatReal10(second);
}

// In the profile's flag line the digits stand side by side and Read takes one character for each,
// so those flags must lie in 0 to 9. A 10 would shift the flags after it.
std::string flag(std::int16_t value) { return std::to_string(value); }

// The file's lines without their line ends; error 53 when it cannot be read.
class LineSource {
public:
    explicit LineSource(const std::string& path) : in_(files::resolve(path), std::ios::binary)
    {
        if (!in_)
            throw msg::error(msg::ErrFileNotFound, " " + path);
    }
    // A file with fewer lines than its kind needs ends in an exception here and not in settings
    // left at old values unnoticed.
    std::string next()
    {
        std::string line;
        if (!files::ReadLine(in_, line))
            throw msg::error(msg::ErrInputPastEnd);
        return line;
    }

private:
    std::ifstream in_;
};

// Unformat6_3: the two 10-column reals of a range line. A value that does not convert is the
// reader's failure, in its one box.
void unformatRange(const std::string& line, float& first, float& second)
{
    // Columns 1 to 10 are the first value and 11 to 20 the second; anything further is ignored.
    // With 12.400 ending in column 10 and 35.000 in column 20, the two values are 12.4 and 35.
    first = toSingle(line.substr(0, std::min<std::size_t>(10, line.size())));
    // The length is tested first because substr throws a standard exception when its start lies
    // past the end of the text.
    second = toSingle(line.size() > 10 ? line.substr(10, 10) : std::string());
}

const char* readerName(PrintAreaFile file)
{
    switch (file) {
    case PrintAreaFile::Profile: return "PrnAreaRead_SuiiJyuudanZu";
    case PrintAreaFile::CrossSection: return "PrnAreaRead_SuiiOudanZu";
    case PrintAreaFile::FlowCapacity: return "PrnAreaRead_RyukaNouryokuZu";
    case PrintAreaFile::Characteristics: return "PrnAreaRead_DanmenTokuseiZu";
    }
    return "";
}

} // namespace

clsPrnArea::clsPrnArea(const std::string& simulateDir)
{
    for (const char* name : FileNames)
        paths_.push_back(simulateDir + "/" + name);
}

// The width of 10 is the one unformatRange cuts by, and FitsReal10 judges a value by the length of
// this result; the three must agree.
std::string clsPrnArea::FormatReal10(float value)
{
    return basString2::AlignRight(quantities::layout::Fixed3Text(value), 10);
}

const char* clsPrnArea::WriterName(PrintAreaFile file)
{
    switch (file) {
    case PrintAreaFile::Profile: return "PrnAreaWrite_SuiiJyuudanZu";
    case PrintAreaFile::CrossSection: return "PrnAreaWrite_SuiiOudanZu";
    case PrintAreaFile::FlowCapacity: return "PrnAreaWrite_RyukaNouryokuZu";
    case PrintAreaFile::Characteristics: return "PrnAreaWrite_DanmenTokuseiZu";
    }
    return "";
}

bool clsPrnArea::FitsReal10(float value) { return FormatReal10(value).size() <= 10; }

// Discharge leaves the switch and shares the final return, which also serves a value that is none
// of the enumerators.
const quantities::Quantity& clsPrnArea::QuantityOf(PrintRangeField field)
{
    switch (field) {
    case PrintRangeField::Distance: return quantities::Distance;
    case PrintRangeField::Level: return quantities::Level;
    case PrintRangeField::Discharge: break;
    }
    return quantities::AxisDischarge;
}

// Returns the number read back from the formatted text, which is what a later reading of the file
// works with, and not the value passed in. It is empty when the quantity check says the field
// cannot hold the value.
std::optional<float> clsPrnArea::Written(float value)
{
    const std::string text = FormatReal10(value);
    if (!quantities::FieldHolds(value, text, 10))
        return std::nullopt;
    return float(numbers::Val(text));
}

std::string clsPrnArea::RangeLine(float first, float second) { return range(first, second); }

void clsPrnArea::UnformatRange(const std::string& line, float& first, float& second)
{
    unformatRange(line, first, second);
}

// The lines are complete before ReplaceLines is called, so an overflow in any range leaves the
// existing file alone. The profile has four lines, the cross section three, the flow capacity four
// and the characteristics two.
void clsPrnArea::Write(PrintAreaFile file) const
{
    std::vector<std::string> lines{range(gsngDistBegin, gsngDistEnd)};
    switch (file) {
    case PrintAreaFile::Profile:
        // The maximum goes first, unlike the distance line with its start before its end; Read
        // expects the same order.
        lines.push_back(range(gsngRyuuryouMax, gsngRyuuryouMin));
        // Ten flags form one line without separators, so a flag's position is its only name. The
        // order must match the targets array in Read.
        lines.push_back(flag(gintKeisanSuii) + flag(gintKeikakuDakaSuii) + flag(gintSaganGY) + flag(gintSaganG) +
                        flag(gintUganGY) + flag(gintUganG) + flag(gintKasyouDaka) + flag(gintKouzoubutuMeisyou) +
                        flag(gintEnergyKoubai) + flag(gintKonsekiSuii));
        lines.push_back(flag(gintAutoScale));
        break;
    case PrintAreaFile::CrossSection:
        lines.push_back(flag(gintSyokusei));
        lines.push_back(flag(gintAutoScale));
        break;
    case PrintAreaFile::FlowCapacity:
        lines.push_back(range(gsngRyuuryouMax, gsngRyuuryouMin));
        lines.push_back(flag(gintKouzoubutuMeisyou));
        lines.push_back(flag(gintAutoScale));
        break;
    case PrintAreaFile::Characteristics:
        lines.push_back(flag(gintAutoScale));
        break;
    }
    printfiles::ReplaceLines(Path(file), lines);
}

// Fields are assigned as their lines are read, so an exception part way leaves this object half
// changed; readReporting guards against that by reading into a copy. Settings the kind does not
// store keep their values: a cross section leaves the discharge range as it was.
void clsPrnArea::Read(PrintAreaFile file)
{
    LineSource in(Path(file));
    unformatRange(in.next(), gsngDistBegin, gsngDistEnd);
    switch (file) {
    case PrintAreaFile::Profile: {
        unformatRange(in.next(), gsngRyuuryouMax, gsngRyuuryouMin);
        const std::string flags = in.next();
        std::int16_t* targets[] = {&gintKeisanSuii,    &gintKeikakuDakaSuii, &gintSaganGY,
                                   &gintSaganG,        &gintUganGY,          &gintUganG,
                                   &gintKasyouDaka,    &gintKouzoubutuMeisyou, &gintEnergyKoubai,
                                   &gintKonsekiSuii};
        // Character k sets target k: \"1100000001\" turns on gintKeisanSuii, gintKeikakuDakaSuii
        // and gintKonsekiSuii and sets the other seven to 0. Past the end of a short line an empty
        // text is passed on, so substr is not called with a start out of range.
        for (std::size_t k = 0; k < std::size(targets); ++k)
            *targets[k] = toInteger(k < flags.size() ? flags.substr(k, 1) : std::string());
        gintAutoScale = toInteger(in.next());
        break;
    }
    case PrintAreaFile::CrossSection:
        gintSyokusei = toInteger(in.next());
        gintAutoScale = toInteger(in.next());
        break;
    case PrintAreaFile::FlowCapacity:
        unformatRange(in.next(), gsngRyuuryouMax, gsngRyuuryouMin);
        gintKouzoubutuMeisyou = toInteger(in.next());
        gintAutoScale = toInteger(in.next());
        break;
    case PrintAreaFile::Characteristics:
        gintAutoScale = toInteger(in.next());
        break;
    }
}

namespace {

// Runs Write and reports any exception in one box, so nothing is thrown on to the form for a
// failed write. The profile's box also gives the error's number and description; the other kinds
// show the tag alone.
std::int16_t writeReporting(const clsPrnArea& area, PrintAreaFile file)
{
    try {
        area.Write(file);
    } catch (...) {
        const std::string tag = std::string("clsPrnArea.") + clsPrnArea::WriterName(file);
        if (file == PrintAreaFile::Profile) {
            const msg::TrappedError err = msg::trappedError();
            mdlMsgBox::MsgWarning(std::to_string(err.number) + " " + err.description + tag, 0, {});
        } else {
            mdlMsgBox::MsgWarning(tag);
        }
        return 1;
    }
    return 0;
}

std::int16_t readReporting(clsPrnArea& area, PrintAreaFile file)
{
    // Read whole or not at all: half-read values written back would lose the engineer's
    // settings that followed the fault.
    clsPrnArea read = area;
    try {
        read.Read(file);
    } catch (...) {
        mdlMsgBox::MsgWarning(std::string("clsPrnArea.") + readerName(file));
        return 1;
    }
    // Reached only after Read has returned normally, so after a failure the caller's object still
    // has its former settings. The copy also carries over the fields this kind does not read.
    area = read;
    return 0;
}

} // namespace

// The writers differ only in the kind they pass on. That kind picks the path, the layout and the
// name shown in the warning, and 0 means the file was replaced.
std::int16_t clsPrnArea::PrnAreaWrite_SuiiJyuudanZu() { return writeReporting(*this, PrintAreaFile::Profile); }
std::int16_t clsPrnArea::PrnAreaWrite_SuiiOudanZu() { return writeReporting(*this, PrintAreaFile::CrossSection); }
std::int16_t clsPrnArea::PrnAreaWrite_DanmenTokuseiZu() { return writeReporting(*this, PrintAreaFile::Characteristics); }
std::int16_t clsPrnArea::PrnAreaWrite_RyukaNouryokuZu() { return writeReporting(*this, PrintAreaFile::FlowCapacity); }
// The readers return 0 with the settings taken over, or 1 with this object unchanged, so a caller
// can go on with its present values after a failure.
std::int16_t clsPrnArea::PrnAreaRead_SuiiJyuudanZu() { return readReporting(*this, PrintAreaFile::Profile); }
std::int16_t clsPrnArea::PrnAreaRead_SuiiOudanZu() { return readReporting(*this, PrintAreaFile::CrossSection); }
std::int16_t clsPrnArea::PrnAreaRead_DanmenTokuseiZu() { return readReporting(*this, PrintAreaFile::Characteristics); }
std::int16_t clsPrnArea::PrnAreaRead_RyukaNouryokuZu() { return readReporting(*this, PrintAreaFile::FlowCapacity); }
