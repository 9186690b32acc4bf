// Reading the tributary conditions, with the echo to the check file.
#include "engines/network/network.h"
#include "engines/network/network_texts.h"

#include "platform/text/cp932.h"

namespace network {

// An empty string counts as blank too.
bool isBlankName(const std::string& name)
{
    return name.find_first_not_of(' ') == std::string::npos;
}

std::string nameText(const std::string& name)
{
    return eng::fmtA(cp932::toUtf8(name), kNameBytes);
}

namespace {

// The next line of a river block; a file that ends here is unreadable input.
const eng::FixedRecord& nextInBlock(eng::FixedFile& in, int river, const std::string& expected)
{
    if (in.atEnd())
        throw eng::InputError(text::fileEndsInBlock(in.path(), static_cast<int>(in.size()), river, expected));
    return in.next();
}

// A connection name written with one leading blank is meant without it.
std::string tidyConnection(std::string name)
{
    // The blank added at the end keeps the length, so the name still equals the padded name of its
    // river. Only one blank goes: two leading blanks leave one. The blank test comes first so that
    // front() is not called on an empty name.
    if (!isBlankName(name) && name.front() == ' ')
        name = name.substr(1) + ' ';
    return name;
}

// Four fields of ten columns with three implied decimals: "      1000" reads as 1.0, while a
// written point counts as it stands, so "     2.000" is 2.0.
DistributionRow readRow(const eng::FixedRecord& r)
{
    return {r.real(1, 10, 3), r.real(11, 10, 3), r.real(21, 10, 3), r.real(31, 10, 3)};
}

eng::Formatted limitLine(const char* head, int limit, int width)
{
    return head + eng::fmtI(limit, width) + text::kLimitTail;
}

} // namespace

// Returns 0 at the end of the file and 1 when a limit is passed, with Conditions emptied and
// ConditionCount 0. Input that cannot be read throws InputError instead.
int RED721(NetworkModel& m, eng::FixedFile& in)
{
    m.Conditions.clear();
    m.ConditionCount = 0;
    for (;;) {
        // The file may end only here, between two blocks. An empty file gives no rivers and
        // returns 0.
        if (in.atEnd()) {
            m.ConditionCount = static_cast<int>(m.Conditions.size());
            return 0;
        }
        // This record is used again for the row count message, after further calls of next(), so
        // records must stay in place while the file is read.
        const eng::FixedRecord& head = in.next();
        // Tested on the header alone: one more header line after 20 full blocks is enough to stop.
        if (static_cast<int>(m.Conditions.size()) == kMaxRivers) {
            m.report(limitLine(text::kRiverLimitHead, kMaxRivers, 2));
            m.Conditions.clear();
            return 1;
        }
        const int number = static_cast<int>(m.Conditions.size()) + 1;
        TributaryCondition c;
        c.Name = head.raw(1, kNameBytes);
        c.AngleMain = head.real(20, 10, 1);
        c.AngleTributary = head.real(30, 10, 1);
        c.WeirSwitch = head.integer(40, 1);
        c.PierSwitch = head.integer(41, 1);
        c.SubmergedBridgeSwitch = head.integer(42, 1);
        c.BendSwitch = head.integer(43, 1);
        c.RowCount = head.integer(44, 10);
        c.WidthMainBefore = head.real(54, 10, 1);
        c.WidthTributaryBefore = head.real(64, 10, 1);
        c.WidthMainAfter = head.real(74, 10, 1);
        // A width of 0 leaves the junction without its rise; below 0 it has no meaning.
        for (const auto& [col, name] : {std::pair{54, "合流前本川"}, {64, "合流前支川"}, {74, "合流後本川"}})
            if (head.real(col, 10, 1) < 0.0f)
                throw eng::InputError(text::negativeWidth(head.where(col, 10), name));

        const eng::FixedRecord& down = nextInBlock(in, number, "下流端の接続行");
        c.DownstreamRiver = tidyConnection(down.raw(1, kNameBytes));
        c.DownstreamKm = down.real(20, 10, 3);
        const eng::FixedRecord& up = nextInBlock(in, number, "上流端の接続行");
        c.UpstreamRiver = tidyConnection(up.raw(1, kNameBytes));
        c.UpstreamKm = up.real(20, 10, 3);

        // The echo comes before the row count is judged, so the check file shows the header that
        // is about to be refused.
        for (const eng::Formatted& line : echoHead(c, number))
            m.report(line);
        // Tested before any row is read, so the limit line directly follows the echoed header.
        if (c.RowCount > kMaxRows) {
            m.report(limitLine(text::kRowLimitHead, kMaxRows, 2));
            m.Conditions.clear();
            return 1;
        }
        if (c.RowCount < 0)
            throw eng::InputError(text::negativeRowCount(head.where(44, 10), c.RowCount));
        // The row count in the header alone decides where the block ends; the line after its last
        // row is read as the next header.
        for (int j = 1; j <= c.RowCount; ++j) {
            const eng::FixedRecord& r = nextInBlock(
                in, number, "流量配分行 " + std::to_string(j) + "/" + std::to_string(c.RowCount));
            c.Rows.push_back(readRow(r));
            // Each row is echoed as soon as it is read, so a later error leaves the rows before it
            // in the check file.
            m.report(rowLine(c.Rows.back()));
        }
        m.Conditions.push_back(std::move(c));
    }
}

} // namespace network
