/*
 * Turns the control file and the fixed-column inputs it names into the shared Model. FILSET has to
 * come first, since the other readers open paths it stores. TREAD, PREAD and readSelmar then fill
 * the tree groups, the coefficients and the calculation sections. Counts are checked against their
 * limits before rows are stored, and values refused here are reported with the place they stand
 * in.
 */
#include "engines/sections/files/messages.h"
#include "engines/sections/ruvane/ruvane.h"

namespace ruvane {

void FILSET(eng::RunFrame& frame, Model& m)
{
    const eng::FixedFile ctl = frame.ReadControlFile();
    const std::vector<eng::FixedRecord> lines = frame.ControlLines(ctl, 13, 255, {9, 10, 11, 12});
    auto line = [&](int n) -> const eng::FixedRecord& { return lines[static_cast<std::size_t>(n - 1)]; };

    m.PavlekPath = frame.PathOf(line(9));
    m.TablePath = frame.PathOf(line(10));
    m.OudanPath = frame.PathOf(line(11));
    m.RivJknPath = frame.PathOf(line(12));
    m.CaseLine = line(1).text(1, 101);
    m.SelmarPath = frame.PathOf(line(2));
    m.AdjustQuantity = line(3).integer(1, 1);
    m.SectionKind = line(4).integer(1, 1) == 0 ? 'K' : 'G';
    m.SectionPath = frame.PathOf(line(m.SectionKind == 'K' ? 5 : 6));
    m.TreePath = frame.PathOf(line(7));
    m.CoefficientPath = frame.PathOf(line(8));
    m.PlantDeadAreaEnabled = line(13).integer(1, 10);

    m.ranges.clear();
    if (ctl.size() < 14)
        return;
    // The count is what stands before the first blank of its line.
    const eng::FixedRecord countLine = frame.ControlLines(ctl, 14, 255).back();
    // A line starting with a blank leaves `count` empty and means 0 rows: "2 " gives 2, " 2" gives
    // 0.
    std::string count(countLine.bytes().substr(0, countLine.bytes().find(' ')));
    int rows = count.empty() ? 0 : eng::parseFixedInt32(count, countLine.where(1, static_cast<int>(count.size())));
    if (rows < 0)
        throw eng::InputError(countLine.where(1, static_cast<int>(count.size())) + ": 断面内挿区間の数 " +
                              std::to_string(rows) + " が負です");
    if (rows > kMaxRangeRows)
        frame.FatalBox(sect::msg::limitBox("断面内挿区間の数が制限を越えました。MAX=" + std::to_string(kMaxRangeRows) +
                                           " 指定=" + std::to_string(rows) + " (RUVANE.INP 14行目)"));
    // Checked before the rows are indexed; a count of 2 needs 16 lines.
    if (static_cast<int>(ctl.size()) < 14 + rows)
        frame.Abort(frame.traits().controlFile + ": 断面内挿区間が " + std::to_string(rows) + " 行必要ですが " +
                    std::to_string(ctl.size() - 14) + " 行しかありません");
    const std::vector<eng::FixedRecord> rangeLines = frame.ControlLines(ctl, 14 + rows, 255);
    for (int k = 1; k <= rows; ++k) {
        const eng::FixedRecord& row = rangeLines[static_cast<std::size_t>(13 + k)];
        m.ranges.push_back(InterpolationRange{row.text(1, 19), row.real(20, 10), row.real(30, 10), row.real(40, 10),
                                              row.integer(50, 10)});
    }
}

void TREAD(eng::RunFrame& frame, Model& m)
{
    eng::FixedFile file = eng::FixedFile::read(m.TreePath);
    m.trees.clear();
    for (const eng::FixedRecord& r : file.records()) {
        // Tested before the row is stored, so 1000 groups pass and one more stops the run.
        if (static_cast<int>(m.trees.size()) >= kMaxTreeGroups)
            frame.FatalBox(sect::msg::treeGroupLimit());
        r.real(21, 10, 3); // the mark is kept as text and read later: a bad one is reported here, with its line
        m.trees.push_back(TreeGroup{r.text(2, 19), r.text(21, 10), r.integer(31, 10), r.real(41, 10), r.real(51, 10),
                                    r.real(61, 10), r.real(71, 10), r.integer(91, 1)});
        // A group's extents across and along the river, and its height above the ground: a top
        // on the ground meets the ground line nowhere inside the group.
        const auto refuse = [&](int col, const std::string& what) {
            throw eng::InputError(r.where(col, 10) + ": 河川 " + r.text(2, 19) + " 距離標 " + r.text(21, 10) +
                                  " の樹木群の" + what);
        };
        // Zero width or length is accepted; only a negative one is refused.
        for (const auto& [col, name] : {std::pair{51, "植生幅"}, {61, "植生長さ"}})
            if (r.real(col, 10) < 0.0f)
                refuse(col, std::string(name) + "が負です");
        // The negated test refuses zero, negative heights and NaN alike.
        if (!(r.real(71, 10) > 0.0f))
            refuse(71, "植生高さが 0 以下です");
    }
}

// Reads ten fields of ten columns from one record; k = 8 starts at column 81 and is what
// DiscountRate1 returns.
void PREAD(Model& m)
{
    eng::FixedFile file = eng::FixedFile::read(m.CoefficientPath);
    const eng::FixedRecord& r = file.next();
    for (int k = 0; k < 10; ++k)
        m.coefficients.values[static_cast<std::size_t>(k)] = r.real(1 + 10 * k, 10);
}

// Fills m.calc from the count on the first record and one record per calculation section. The
// section references and links are not read from the file and keep their zeros here.
void readSelmar(eng::RunFrame& frame, Model& m)
{
    eng::FixedFile file = eng::FixedFile::read(m.SelmarPath);
    const eng::FixedRecord& head = file.next();
    int n = head.integer(1, 5);
    if (n < 0)
        throw eng::InputError(head.where(1, 5) + ": 計算区間の数 " + std::to_string(n) + " が負です");
    // A count of 100 is still accepted. The limit is tested before m.calc is cleared and refilled.
    if (n > kMaxCalcSections)
        frame.FatalBox(sect::msg::limitBox("計算区間の数が制限を越えました。MAX=" + std::to_string(kMaxCalcSections) +
                                           " 指定=" + std::to_string(n) + " (selmar.wrk)"));
    m.calc.clear();
    for (int k = 0; k < n; ++k) {
        const eng::FixedRecord& r = file.next();
        CalcSection c;
        // The fields abut from column 1 to 158, so changing one width shifts the start of those
        // after it.
        c.Rank = r.integer(1, 5);
        c.UpstreamLinked = r.integer(6, 5);
        c.Discharge = r.real(11, 8);
        c.StartLevel = r.real(19, 8);
        c.River = r.text(27, 19);
        c.FromKm = r.real(46, 8);
        c.ToKm = r.real(54, 8);
        c.DownstreamRiver = r.text(62, 19);
        c.DownstreamKm = r.real(81, 8);
        c.UpstreamRiver = r.text(89, 19);
        c.UpstreamKm = r.real(108, 8);
        c.OwnWidthBefore = r.real(116, 7);
        c.OtherWidthBefore = r.real(123, 7);
        c.WidthAfter = r.real(130, 7);
        c.OwnAngle = r.real(137, 7);
        c.OtherAngle = r.real(144, 7);
        c.WeirSwitch = r.integer(151, 2);
        c.PierSwitch = r.integer(153, 2);
        c.SubmergedBridgeSwitch = r.integer(155, 2);
        c.BendSwitch = r.integer(157, 2);
        m.calc.push_back(std::move(c));
    }
}

} // namespace ruvane
