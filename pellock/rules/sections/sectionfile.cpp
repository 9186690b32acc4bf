/*
 * Reads and writes the fixed-column text file of a river's cross sections, planned or present. A
 * record is four lines of attributes followed by lines of up to four points each, and one
 * SectionLayout per kind drives both directions, so a change to a layout moves fields in reading
 * and writing alike. ReadSections runs a RecordReader over the lines, logs what it finds and
 * returns the records only when each of them can be stored. writeSections loads the points and
 * sections from the database and gives WriteRiverFile a callback that builds the lines of one
 * section.
 */
#include "pellock/rules/sections/sectionfile.h"
#include "shared/common/quantities.h"

#include "platform/text/cp932.h"
#include "platform/msg/errors.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/modulemain.h"
#include "pellock/rules/registration/exporter.h"
#include "pellock/rules/registration/kindsupport.h"
#include "shared/common/numbers.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pellock::sections {

namespace {

constexpr const char* Blank10 = "          ";
constexpr std::size_t SegmentColumn = 111;
constexpr std::size_t SegmentWidth = 10;
// Two columns of code and three fields of ten: distance, height, roughness.
constexpr std::size_t PointWidth = 32;
constexpr std::size_t PointsPerLine = 4;

const SectionLayout& planLayout()
{
    // A slot gives the name used in messages, the database column, a constant and the quantity
    // whose range applies. Its place in the list is its place on the line. A slot without a column
    // still takes ten columns in the file: it is skipped on reading and its constant is written.
    // The layout is static, so references to it and its strings stay valid.
    static const SectionLayout layout{
        "計画河道断面", "計画河道断面テーブル", "計画横断面図座標テーブル", "Q_計画河道断面", "Q_計画断面削除", "Q_計画座標",
        "計画河道断面  ", "計画年度", "本支川区分が本川、支川に該当しません", "計画断面座標：", "WritePlanDuzoz",
        "計画セグメント分類",
        {{nullptr, nullptr, "      .000"},
         {"計画高水位", "計画高水位", nullptr, &quantities::Level},
         {"余裕高", "余裕高", nullptr, &quantities::Freeboard},
         {"計画堤防天端高", "計画堤防天端高", nullptr, &quantities::Level},
         {nullptr, nullptr, "      .000"},
         {"計画左岸天端幅", "計画左岸天端幅", nullptr, &quantities::Offset},
         {"計画右岸天端幅", "計画右岸天端幅", nullptr, &quantities::Offset},
         {"計画幅", "計画川幅", nullptr, &quantities::Offset},
         {"計画低水路幅", "計画低水路幅", nullptr, &quantities::Offset},
         {"計画河床高", "計画河床高", nullptr, &quantities::Level},
         {"計画河床勾配", "計画河床勾配", nullptr, &quantities::BedSlope}},
        {{"計画左岸堤内地比高", "計画左岸堤内地比高", nullptr, &quantities::Level},
         {"計画右岸堤内地比高", "計画右岸堤内地比高", nullptr, &quantities::Level},
         {"計画左岸高水敷高", "計画左岸高水敷高", nullptr, &quantities::Level},
         {"計画右岸高水敷高", "計画右岸高水敷高", nullptr, &quantities::Level},
         {"計画左岸高水敷幅", "計画左岸高水敷幅", nullptr, &quantities::Offset},
         {"計画右岸高水敷幅", "計画右岸高水敷幅", nullptr, &quantities::Offset}},
        "      .000", {"計画川積", "計画河積", nullptr, &quantities::SectionArea}, ""};
    return layout;
}

const SectionLayout& presentLayout()
{
    static const SectionLayout layout{
        "現況河道断面", "現況河道断面テーブル", "現況横断面図座標テーブル", "Q_現況河道断面", "Q_現況断面削除", "Q_現況座標",
        "現況河道断面  ", "測量年度", "本支川区分が本川、支川に該当しません不正です", "現況断面座標：",
        "WriteNowDuzoz", "現況セグメント分類",
        {{"現況計算水位", "計算水位", nullptr, &quantities::Level},
         {"計画高水位", "計画高水位", nullptr, &quantities::Level},
         {"余裕高", "余裕高", nullptr, &quantities::Freeboard},
         {"左岸堤防天端高", "左岸堤防天端高", nullptr, &quantities::Level},
         {"右岸堤防天端高", "右岸堤防天端高", nullptr, &quantities::Level},
         {"現況左岸天端幅", "現況左岸天端幅", nullptr, &quantities::Offset},
         {"現況右岸天端幅", "現況右岸天端幅", nullptr, &quantities::Offset},
         {"現況川幅", "川幅", nullptr, &quantities::Offset},
         {"現況低水路幅", "低水路幅", nullptr, &quantities::Offset},
         {"現況河床高", "河床高", nullptr, &quantities::Level},
         {"現況河床勾配", "河床勾配", nullptr, &quantities::BedSlope}},
        {{"左岸堤内地盤高", "左岸堤内地盤高", nullptr, &quantities::Level},
         {"右岸堤内地盤高", "右岸堤内地盤高", nullptr, &quantities::Level},
         {"現況左岸高水敷高", "左岸高水敷高", nullptr, &quantities::Level},
         {"現況右岸高水敷高", "右岸高水敷高", nullptr, &quantities::Level},
         {"現況左岸高水敷幅", "左岸高水敷幅", nullptr, &quantities::Offset},
         {"現況右岸高水敷幅", "右岸高水敷幅", nullptr, &quantities::Offset}},
        Blank10, {"現況河積", "現況河積", nullptr, &quantities::SectionArea}, "                                                  "};
    return layout;
}

// Reads one record from `at`; advances `at` past it. Returns false when some field of it
// cannot be stored; sets `stop` when the reader cannot go on. With `stopsUnconverted`, a
// value the range checks convert (区間距離, the year, a point's 距離 and 粗度係数) that is not
// numeric stops the check at its record.
class RecordReader {
public:
    RecordReader(const SectionLayout& layout, const std::vector<std::string>& lines, ImportLog& log, bool stopsUnconverted)
        : layout_(layout), lines_(lines), log_(log), stopsUnconverted_(stopsUnconverted),
          attributeCount_(PileSlots().size() + layout.line2.size() + layout.line3.size() + 1)
    {
    }

    bool read(std::size_t& at, SectionRecord& record, bool& stop)
    {
        storable_ = true;
        const std::string& line1 = next(at);
        riverfile::FieldCutter l1(line1);
        const std::string division = l1.Division();
        if (division != "0" && division != "1")
            fault(layout_.divisionFault);
        // Two separate questions: a division other than 0 or 1 is a fault, but any single digit
        // still fits the field. A 7 is logged and kept, while an empty or longer text makes the
        // record unstorable.
        if (division.size() == 1 && division[0] >= '0' && division[0] <= '9')
            record.division = std::int16_t(division[0] - '0');
        else
            storable_ = false;
        record.river = l1.RiverName();
        if (record.river.empty())
            fault("河川名が定義されていません");
        auto distance = number(line1, 21, "距離標"), interval = number(line1, 31, "区間距離");
        record.attributes.clear();
        record.attributes.reserve(attributeCount_);
        // The four pile coordinates stand at columns 41, 51, 61 and 71, which leaves the year at
        // 81.
        std::size_t column = 41;
        for (const auto& slot : PileSlots()) {
            record.attributes.push_back(measure(line1, column, slot.name, *slot.quantity).single());
            column += 10;
        }
        auto year = riverfile::NumberAt(line1, 81);
        if (!year.numeric)
            notNumeric(layout_.yearName);
        // A plain assignment, so it also clears the flag of the previous record; point() can only
        // add to it. The stop itself waits until the whole record is read, so its remaining faults
        // are logged too.
        unconverted_ = stopsUnconverted_ && (!interval.numeric || !year.numeric);
        record.distance = distance.single();
        record.interval = interval.single();
        CheckRange(log_, lineNo_, distance, quantities::Distance, "距離標");
        CheckRange(log_, lineNo_, interval, quantities::SectionInterval, "区間距離");
        if (year.numeric) {
            // 9999 passes: the store pass asks for the year. A year is one the year's box takes:
            // a fraction stored rounded would be another year.
            const storedvalue::Fault yearFault =
                quantities::Check(quantities::Year, year.value, storedvalue::Column::Integer);
            if (yearFault == storedvalue::Fault::NotWhole)
                fault(storedvalue::Message(storedvalue::Style::Pellock, layout_.yearName, yearFault));
            else if (yearFault != storedvalue::Fault::None)
                fault(std::string(layout_.yearName) + "が有効範囲外です");
            // A zero in any spelling, such as 0.0, becomes "0". Another year keeps the text as
            // typed, without the blanks around it.
            record.yearText = year.value == 0 ? "0" : ModuleMain::Trimmed(cp932::toUtf8(lineText(line1, 81, 10)));
        }

        const std::string& line2 = next(at);
        attributeLine(line2, layout_.line2, record.attributes);
        // The columns are bytes of CP932 text, so the cut has to come before the conversion to
        // UTF-8, in which Japanese characters have another length.
        record.segment = cp932::toUtf8(lineText(line2, SegmentColumn, SegmentWidth));
        attributeLine(next(at), layout_.line3, record.attributes);

        const std::string& line4 = next(at);
        record.attributes.push_back(measure(line4, 11, layout_.area.name, *layout_.area.quantity).single());
        auto countField = riverfile::NumberAt(line4, 21);
        const std::optional<std::int16_t> count = countField.numeric ? Integer16(countField.value) : std::nullopt;
        if (!count) {
            // Without the count nobody knows where the next record starts.
            fault("断面座標数が数値ではありません");
            stop = true;
            return false;
        }
        record.count = *count;
        // A count of zero or less is a warning and the record stays storable, with no points: the
        // loop below does not run.
        if (*count < 1)
            warn("断面座標数が０以下です");
        else if (*count > sectionkind::kMaxPoints)
            fault("断面座標数が有効範囲外です"); // its points are still read, to find the next section
        record.points.clear();
        // A negative count cast straight to size_t would ask for an enormous reservation.
        record.points.reserve(std::size_t(std::max<int>(*count, 0)));
        for (int i = 0; i < *count; ++i) {
            // A new line is taken for points 0, 4, 8 and so on. Point 5 is thus the second on the
            // second line and starts at column 1 + 1 * 32 = 33.
            if (i % PointsPerLine == 0)
                pointLine_ = &next(at);
            record.points.push_back(point(*pointLine_, 1 + (i % PointsPerLine) * PointWidth));
        }
        if (unconverted_)
            stop = true;
        return storable_;
    }

private:
    const std::string& next(std::size_t& at)
    {
        // A record cut short, or a count larger than the points that follow, ends here with an
        // error and not with a partial record. The number reported is that of the first line that
        // is not there.
        if (at >= lines_.size())
            throw msg::NumberedError(msg::ErrInputPastEnd, "ファイルの終わりを越えて読み込もうとしました。 " +
                                                               std::to_string(log_.FileLineNo(long(at) + 1)) + "行目");
        lineNo_ = long(at) + 1; // every line read counts, a point line once
        return lines_[at++];
    }
    static std::string lineText(const std::string& line, std::size_t column, std::size_t width)
    {
        // substr throws when its start lies beyond the end of the text, so a short line gives an
        // empty field. A line that ends inside the field gives the part that is there.
        return line.size() < column ? "" : line.substr(column - 1, width);
    }
    // Logging a fault leaves storable_ alone. Code that finds a value impossible to store has to
    // clear the flag itself, as notNumeric() does; a value merely out of range is logged and still
    // kept in the record.
    void fault(const std::string& message) { log_.Fault(lineNo_, "行目 ," + message); }
    void warn(const std::string& message) { log_.Warn(lineNo_, "行目 ," + message); }
    // The names are put together only for a fault: the pass reads millions of fields.
    void notNumeric(const char* name, const char* prefix = "")
    {
        fault(std::string(prefix) + name + "が数値ではありません");
        storable_ = false;
    }
    riverfile::NumberField number(std::string_view line, std::size_t at, const char* name, const char* prefix = "")
    {
        auto f = riverfile::NumberAt(line, at);
        if (!f.numeric)
            notNumeric(name, prefix);
        return f;
    }
    // A section's levels, widths, slopes and areas: numbers no river holds (1E+30) are faults.
    riverfile::NumberField measure(std::string_view line, std::size_t at, const char* name,
                                      const quantities::Quantity& quantity)
    {
        auto f = number(line, at, name);
        CheckRange(log_, lineNo_, f, quantity, name);
        return f;
    }
    void attributeLine(const std::string& line, const std::vector<AttributeSlot>& slots, std::vector<float>& values)
    {
        std::size_t column = 1;
        for (const auto& slot : slots) {
            if (slot.column)
                values.push_back(measure(line, column, slot.name, *slot.quantity).single());
            column += 10;
        }
    }
    // The point lines are most of the file: their fields are read in place.
    SectionPoint point(std::string_view line, std::size_t at)
    {
        const char* prefix = layout_.pointName;
        SectionPoint p;
        // Relative to the point's start the fields lie at 0, 2, 12 and 22. For the second point on
        // a line, starting at 33, they are read at 33, 35, 45 and 55.
        auto code = riverfile::NumberAt(line, at, 2);
        const std::optional<std::int16_t> code16 = code.numeric ? Integer16(code.value) : std::nullopt;
        if (!code16)
            notNumeric("座標コード", prefix);
        // The 0 only fills the field when the code is unreadable: notNumeric() has already marked
        // the record as unstorable, so it is not returned.
        p.code = code16.value_or(0);
        const auto distance = number(line, at + 2, "距離", prefix), height = number(line, at + 12, "高さ", prefix);
        p.distance = distance.single();
        p.height = height.single();
        // The range is tested first without a name, because putting prefix and name together for
        // each point would cost time on a large file. Only when one of the two fails are both
        // checked again, with their names, to log the right one.
        if (!WithinRange(distance, quantities::CrossPosition) || !WithinRange(height, quantities::Level)) {
            CheckRange(log_, lineNo_, distance, quantities::CrossPosition, std::string(prefix) + "距離");
            CheckRange(log_, lineNo_, height, quantities::Level, std::string(prefix) + "高さ");
        }
        auto roughness = number(line, at + 22, "粗度係数", prefix);
        p.roughness = roughness.single();
        unconverted_ = unconverted_ || (stopsUnconverted_ && (!distance.numeric || !roughness.numeric));
        // The case save and the engines take no other roughness: one outside is a fault, as the
        // levee import's and the point editor's.
        if (!WithinRange(roughness, quantities::Roughness)) {
            // The check is repeated on the single-precision value, the form the point keeps, to
            // pick the message: a value that would turn into zero or into another number gets a
            // text saying so, the rest the general one.
            const storedvalue::Fault written = quantities::Check(quantities::Roughness, roughness.single());
            fault(written == storedvalue::Fault::WrittenAsZero || written == storedvalue::Fault::NotAsTyped
                      ? quantities::Message(storedvalue::Style::Pellock, std::string(prefix) + "粗度係数", written,
                                            quantities::Roughness, roughness.single())
                      : std::string(prefix) + "粗度係数が有効範囲外です");
        }
        return p;
    }

    const SectionLayout& layout_;
    const std::vector<std::string>& lines_;
    ImportLog& log_;
    const bool stopsUnconverted_;
    const std::size_t attributeCount_; // at most; line 2 has slots without a column
    long lineNo_ = 0;
    bool storable_ = true;
    bool unconverted_ = false;
    // Points into lines_, so the vector must not change while a record is being read. It is set by
    // the first point of each line and used for the up to three after it.
    const std::string* pointLine_ = nullptr;
};

std::string integer10(const jet::Value& value)
{
    return cp932::padLeft(numbers::Format(double(value.toLong()), "0"), 10);
}

// "#0" in two columns; a code that needs more is not cut but refused.
std::string code2(std::int64_t code, const riverfile::FieldPlace& place)
{
    // 4 becomes " 4", and 10 or -1 fill both columns. A third character would shift all later
    // fields of the line. The test must also come before the padding, where 2 minus a larger size
    // would wrap around to a huge length.
    const std::string text = std::to_string(code);
    if (text.size() > 2)
        throw msg::NumberedError(msg::ErrOverflow, place.field + " の値 " + text + " が 2 桁に収まりません。河川 " + place.river +
                                                       " 距離標 " + place.distance);
    return std::string(2 - text.size(), ' ') + text;
}

bool writeSections(PellockState& state, SectionKind kind, const std::string& path, const std::string& river,
                   const std::string& yearText)
{
    const SectionLayout& layout = Layout(kind);
    const std::string section = jet::quoteName(layout.sectionTable), points = jet::quoteName(layout.pointTable);
    const YearFilter year = YearCondition(yearText);
    // The values follow the order of the question marks in the condition below: kind, river, then
    // whatever the year's condition needs. Both queries share condition and values, so both must
    // have the master table in their FROM.
    std::vector<jet::Value> params = {sectionkind::ToFlag(kind), river};
    params.insert(params.end(), year.params.begin(), year.params.end());
    const std::string where = " WHERE 河川マスターテーブル.情報管理フラグ = ? AND 河川マスターテーブル.支流名 = ?" + year.condition;

    // The points are read once, grouped by their record.
    std::map<std::int64_t, std::vector<SectionPoint>> pointsOf;
    std::optional<jet::Recordset> rows;
    // Both queries run inside the trap. If either fails, the function returns before
    // WriteRiverFile is called, and past this point rows is known to hold a recordset.
    if (!mdlMsgBox::Trapped(layout.writerName, "警告", [&] {
        // Ordering by 順序 within the record matters: the points are appended as they arrive and
        // written in that order.
        auto cursor = state.gdbMaster->openCursor(
            "SELECT " + points + ".レコード情報, 座標コード, 距離, 高さ, 粗度係数 FROM 河川マスターテーブル, " + points + where +
                " AND 河川マスターテーブル.レコード情報 = " + points + ".レコード情報 ORDER BY " + points + ".レコード情報, " +
                points + ".順序",
            params);
        while (cursor.next())
            pointsOf[cursor.value(0).toLong()].push_back({std::int16_t(cursor.value(1).toLong()), cursor.value(2).toSingle(),
                                                          cursor.value(3).toSingle(), cursor.value(4).toSingle()});
        // The point table is not joined here, so a section without points still gives a row and is
        // written. The section's columns come in whole, because the layouts ask for them by name.
        rows = state.gdbMaster->openRecordset("SELECT 河川マスターテーブル.距離標, 河川マスターテーブル.測量年度, "
                                              "河川マスターテーブル.区間距離, 河川マスターテーブル.本流名, " +
                                                  section + ".* FROM 河川マスターテーブル, " + section + where +
                                                  " AND 河川マスターテーブル.レコード情報 = " + section + ".レコード情報 ORDER BY " +
                                                  section + ".レコード情報",
                                              jet::RecordsetType::Snapshot, params);
    }))
        return false;
    return WriteRiverFile(
        state, layout.writerName, path, river, std::move(*rows),
        [&](const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines) {
            // Says which river, distance and field a value belongs to, for the error raised when
            // it does not fit. The field has to be set before each conversion, which real() does
            // for itself.
            riverfile::FieldPlace place{river, numbers::Format(row["距離標"].toSingle(), "0.000"), ""};
            auto real = [&](const char* column) {
                place.field = column;
                return riverfile::Real10(row[column].toSingle(), place);
            };
            // Must match the columns read() uses: the division, the river up to column 20, 距離標 at
            // 21, 区間距離 at 31, the piles from 41 and the year at 81.
            std::string line = numbers::Format(double(row["本支流区分"].toLong()), "0") + riverField + real("距離標") + real("区間距離");
            for (const auto& slot : PileSlots())
                line += real(slot.column);
            lines.push_back(line + integer10(row["測量年度"]));
            line.clear();
            // A slope in three decimals comes back as another (1/800 as 0.001): it takes the
            // digits its field holds.
            auto slope = [&](const char* column) {
                const std::string text = quantities::BedSlope.field.text(row[column].toSingle());
                // A text of more than ten characters would push the following fields out of place,
                // so such a slope falls back to the ordinary number format.
                return text.size() <= 10 ? cp932::padLeft(text, 10) : real(column);
            };
            // The slope is recognised by the address of its quantity, so a layout has to point at
            // quantities::BedSlope itself and not at a copy. The test for a missing column comes
            // first, because such a slot has only its constant.
            for (const auto& slot : layout.line2)
                line += !slot.column ? slot.constant : slot.quantity == &quantities::BedSlope ? slope(slot.column) : real(slot.column);
            lines.push_back(line + cp932::padRight(row[layout.segmentColumn].toString(), SegmentWidth));
            line.clear();
            for (const auto& slot : layout.line3)
                line += real(slot.column);
            lines.push_back(line + std::string(20, ' '));
            const auto found = pointsOf.find(row["レコード情報"].toLong());
            const std::vector<SectionPoint> none;
            const std::vector<SectionPoint>& pts = found == pointsOf.end() ? none : found->second;
            // The count is that of the points about to be written and not the stored 座標数. The
            // reader finds the next section by this number, so it has to agree with the lines that
            // follow.
            lines.push_back(layout.line4Lead + real(layout.area.column) + integer10(jet::Value(long(pts.size()))) +
                            layout.line4Tail);
            line.clear();
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const SectionPoint& p = pts[i];
                place.field = "座標コード";
                line += code2(p.code, place);
                for (auto [value, field] : {std::pair{p.distance, "距離"}, {p.height, "高さ"}, {p.roughness, "粗度係数"}}) {
                    place.field = field;
                    line += riverfile::Real10(value, place);
                }
                // A line is closed after its fourth point or after the last one. Five points give
                // a line of four and a line of one; four points meet both conditions at once and
                // give a single line, with no empty one behind it.
                if (i % PointsPerLine == PointsPerLine - 1 || i + 1 == pts.size()) {
                    lines.push_back(line);
                    line.clear();
                }
            }
        });
}

} // namespace

std::optional<std::int16_t> Integer16(double value)
{
    // Rounds to the nearest integer, by default with halves going to the even one: 2.5 gives 2 and
    // 3.5 gives 4. The range is tested after rounding, so 32767.4 is accepted and 32767.5 is not.
    // The condition is written as a negation so that NaN, for which each comparison is false, is
    // refused as well.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -32768 && rounded <= 32767))
        return std::nullopt;
    return std::int16_t(rounded);
}

const SectionLayout& Layout(SectionKind kind) { return kind == SectionKind::Planned ? planLayout() : presentLayout(); }

const std::vector<AttributeSlot>& PileSlots()
{
    static const std::vector<AttributeSlot> slots = {{"左岸杭座標(X)", "左岸杭座標Ｘ", nullptr, &quantities::PileCoordinate},
                                                     {"左岸杭座標(Y)", "左岸杭座標Ｙ", nullptr, &quantities::PileCoordinate},
                                                     {"右岸杭座標(X)", "右岸杭座標Ｘ", nullptr, &quantities::PileCoordinate},
                                                     {"右岸杭座標(Y)", "右岸杭座標Ｙ", nullptr, &quantities::PileCoordinate}};
    return slots;
}

std::vector<const char*> AttributeColumns(SectionKind kind)
{
    const SectionLayout& layout = Layout(kind);
    std::vector<const char*> columns;
    for (const auto* slots : {&PileSlots(), &layout.line2, &layout.line3})
        for (const auto& slot : *slots)
            if (slot.column)
                columns.push_back(slot.column);
    columns.push_back(layout.area.column);
    return columns;
}

std::optional<std::vector<SectionRecord>> ReadSections(SectionKind kind, const std::vector<std::string>& lines,
                                                       ImportLog& log)
{
    // The present sections' check cannot go on past a value its range checks convert.
    RecordReader reader(Layout(kind), lines, log, kind == SectionKind::Present);
    std::vector<SectionRecord> records;
    bool storable = true;
    // There is no step in the loop header: read() moves the position past the lines it took, whose
    // number depends on the record's point count.
    for (std::size_t at = 0, end = riverfile::RecordsEnd(lines); at < end;) {
        SectionRecord record;
        bool stop = false;
        // read() must stay on the left of the &&. On the right it would be skipped after the first
        // unstorable record, the position would no longer move and the loop would not end. This
        // way the later records are still checked and their faults logged.
        storable = reader.read(at, record, stop) && storable;
        if (stop) {
            log.Stop();
            return std::nullopt;
        }
        records.push_back(std::move(record));
    }
    // One unstorable record withholds the whole list. Returned records do not mean a log without
    // faults, since a value out of range is logged but does not clear the flag.
    if (!storable)
        return std::nullopt;
    return records;
}

bool WritePlanDuzoz(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    return writeSections(state, SectionKind::Planned, path, river, yearText);
}

bool WriteNowDuzoz(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    return writeSections(state, SectionKind::Present, path, river, yearText);
}

} // namespace pellock::sections
