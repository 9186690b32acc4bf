#include "pellock/rules/convert/convertoutput.h"

#include "shared/common/basString2.h"
#include "platform/text/cp932.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "pellock/rules/registration/riverfile.h"

#include <algorithm>
#include <vector>

namespace pellock::convert {

namespace {

// A fault of the data that keeps the file from being written; its text is the row's message.
struct DataFault {
    std::string message;
};

// A number in 10 columns with as many decimals as fit; a value that does not fit is a fault
// rather than a field that would push every later column out of place.
std::string F10(double value)
{
    std::string text = basString2::Format10Col3(value);
    if (text.size() > 10)
        throw DataFault{"警告: 値が 10 桁に収まりません。 '" + numbers::Text(value) + "'"};
    return text;
}

// A count or code given as text, right-aligned in its width.
std::string Aligned(const std::string& text, std::int32_t width)
{
    if (std::int32_t(text.size()) > width)
        throw DataFault{"警告: 値が " + std::to_string(width) + " 桁に収まりません。 '" + text + "'"};
    return basString2::AlignRight(text, width);
}

std::string Zeros(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += F10(0);
    return out;
}

const std::string kBlank10(10, ' ');

// The river columns 1-20 of a record line 1.
std::string RiverColumns(const OutputRiver& river) { return std::to_string(river.division) + riverfile::RiverField(river.name); }

// The 距離 of the levee-shoulder points of a cross-section, in point order.
std::vector<double> LeveeShoulders(jet::Database& work, std::int64_t widthId)
{
    std::vector<double> at;
    auto c = work.openCursor("SELECT 距離 FROM JWidthCoordSection WHERE JWidthID = ? AND 節点名 = 3 ORDER BY 順序", {widthId});
    while (c.next())
        at.push_back(c.value(0).toDouble());
    return at;
}

// A survey item stored as text, as a number.
double Item(const jet::Value& value, int k)
{
    const auto number = numbers::Convert(value.isNull() ? "" : value.toString());
    if (!number)
        throw DataFault{"警告: 項目" + std::to_string(k) + " が数値ではありません。 '" + value.toString() + "'"};
    return *number;
}

std::string ItemText(const jet::Value& value) { return value.isNull() ? "" : value.toString(); }

// The failure of a writing step: its box with the pending error; the target stays as it was.
void FailureBox(const char* step) { mdlMsgBox::MsgWarning(std::string("ErrorHandler_") + step); }

// The record of each row, its location read from `distanceColumn`; a row whose data is at
// fault is reported at its location. The file is written whole, or, when any row was at
// fault, not at all, and the report says so.
template <class Record>
void WriteRecords(const std::string& path, jet::Cursor& rows, int distanceColumn, ConvertReport& report, Record record)
{
    std::vector<std::string> lines;
    bool faulty = false;
    while (rows.next()) {
        const std::string location = DistanceLocation(rows.value(distanceColumn).toDouble());
        std::vector<std::string> recordLines;
        try {
            record(location, recordLines);
            lines.insert(lines.end(), recordLines.begin(), recordLines.end());
        } catch (const DataFault& fault) {
            report.Add(location, fault.message);
            faulty = true;
        }
    }
    if (faulty)
        report.Add(path, "警告: エラーのため出力ファイルを作成しませんでした。");
    else
        riverfile::ReplaceFile(path, lines);
}

// The section record of one longitudinal row; adds its lines, or throws a fault.
void SectionRecord(jet::Database& work, jet::Cursor& length, SectionKind kind, const OutputRiver& river,
                   const clsJacicConvert& parameters, const std::string& location, std::vector<std::string>& lines,
                   ConvertReport& report)
{
    const double distance = length.value(0).toDouble();
    auto width = work.openCursor("SELECT ID, 流心間距離, 左岸堤内地平均, 右岸堤内地平均, 左岸堤防法尻, 右岸堤防法尻 "
                                 "FROM JWidth WHERE 距離標 = ? ORDER BY ID",
                                 {distance});
    if (!width.next()) {
        report.Add(location, "警告: 横断成果が存在しません。");
        return;
    }
    const std::string date = ItemText(length.value(4));
    const auto year = FiscalYear(date);
    if (!year)
        throw DataFault{"警告: 測量年月日が日付ではありません。 '" + date + "'"};
    const std::int64_t widthId = width.value(0).toLong();
    const bool present = kind == SectionKind::Present;

    // Points first: line 4 carries their count.
    const auto shoulders = LeveeShoulders(work, widthId);
    double reference = 0;
    if (shoulders.size() < 2)
        report.Add(location, "警告: 断面座標の節点名 '堤防法肩' が正しく定義されていません。断面座標を正しく変換できません。");
    else
        reference = shoulders[1];
    std::vector<std::string> pointLines;
    std::string line;
    int s = 0, w = 0, count = 0;
    auto points = work.openCursor("SELECT 節点名, 距離, 高さ FROM JWidthCoordSection WHERE JWidthID = ? ORDER BY 順序", {widthId});
    while (points.next()) {
        const double name = points.value(0).toDouble();
        int code = 0;
        if (name == 3) {
            ++s;
            code = s % 4 == 2 ? 1 : s % 4 == 3 ? 4 : 0;
        } else if (name == 13) {
            ++w;
            code = w % 2 == 1 ? 2 : 3;
        }
        line += Aligned(std::to_string(code), 2) + F10(points.value(1).toDouble() - reference) +
                F10(points.value(2).toDouble()) + F10(parameters.CrossSectionCoordSodoKeisu);
        if (++count % 4 == 0) {
            pointLines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        pointLines.push_back(line);

    lines.push_back(RiverColumns(river) + F10(distance) + F10(width.value(1).toDouble()) + Zeros(4) +
                    Aligned(std::to_string(*year), 10));
    lines.push_back(Zeros(3) + F10(length.value(1).toDouble()) + (present ? F10(length.value(2).toDouble()) : F10(0)) +
                    Zeros(4) + F10(length.value(3).toDouble()) + F10(0) + kBlank10);
    lines.push_back((present ? F10(width.value(2).toDouble()) + F10(width.value(3).toDouble()) : Zeros(2)) +
                    F10(width.value(4).toDouble()) + F10(width.value(5).toDouble()) + Zeros(2));
    lines.push_back(Zeros(2) + Aligned(std::to_string(count), 10));
    lines.insert(lines.end(), pointLines.begin(), pointLines.end());

    if (s != 0 && s != 4)
        report.Add(location, "警告: 断面座標の節点名 '堤防法肩' が " + std::to_string(s) + " 個あります。");
    if (w != 2)
        report.Add(location, "警告: 断面座標の節点名 '低水路肩' が " + std::to_string(w) + " 個あります。");
}

// The two lines of one structure.
void StructureRecord(jet::Database& work, jet::Cursor& row, const OutputRiver& river, const clsJacicConvert& parameters,
                     const std::string& location, std::vector<std::string>& lines, ConvertReport& report)
{
    const double distance = row.value(1).toDouble();
    const int flag = int(row.value(2).toLong());
    const std::string name = ItemText(row.value(3));
    auto item = [&](int k) { return Item(row.value(3 + k), k); };
    auto count = [&](int k) { return Aligned(ItemText(row.value(3 + k)), 10); };
    static const int kType[] = {0, 2, 1, 4, 3}; // survey flag -> structure type
    std::string items;
    switch (flag) {
    case 1: {
        const auto shoulders = LeveeShoulders(work, row.value(0).toLong());
        double channel = 0;
        if (shoulders.size() < 2)
            report.Add(location, "警告: 構造物橋脚のピア上流端の水路幅は正しく算出されません。");
        else
            channel = shoulders[1] - shoulders[0];
        items = F10(parameters.ConstructionKyokaykuKoryokuKeisu) + F10(channel) +
                F10(std::max(0.0, channel - item(1) * item(2))) + F10(item(1)) + kBlank10 + kBlank10 + count(2);
        break;
    }
    case 2:
        items = F10(item(1)) + F10(item(2)) + F10(item(4)) + F10(item(5)) + F10(item(3)) + kBlank10 + kBlank10;
        break;
    case 3:
        items = F10(item(1)) + F10(item(2)) + std::string(50, ' ');
        break;
    default:
        items = F10(item(1)) + F10(parameters.ConstructionSensuiKyoKyokyakuKoryokuKeisu) + F10(item(2)) + F10(item(3)) +
                F10(item(4)) + F10(parameters.ConstructionSensuiKyoKetaKoryokuKeisu) + count(5);
        break;
    }
    // The structure file holds 20 bytes of a name; a longer one is cut there, and said so.
    if (cp932::fromUtf8(name).size() > 20)
        report.Add(location, "警告: 構造物名称が 20 バイトを超えるため切り詰めました。 '" + name + "'");
    lines.push_back(RiverColumns(river) + cp932::padRight(name, 20) + F10(distance) + Aligned(std::to_string(kType[flag]), 10));
    lines.push_back(items);
}

} // namespace

std::string DistanceLocation(double distance) { return numbers::Format(distance, "0.000") + " (km)"; }

std::optional<int> FiscalYear(const std::string& yyyymmdd)
{
    if (yyyymmdd.size() != 8 || !std::all_of(yyyymmdd.begin(), yyyymmdd.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int year = std::stoi(yyyymmdd.substr(0, 4)), month = std::stoi(yyyymmdd.substr(4, 2)),
              day = std::stoi(yyyymmdd.substr(6, 2));
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return std::nullopt;
    return month < 4 ? year - 1 : year;
}

void OutputCrossSection(jet::Database& work, const std::string& path, SectionKind kind, const OutputRiver& river,
                        const clsJacicConvert& parameters, ConvertReport& report)
{
    report.Working(path);
    try {
        auto length = work.openCursor("SELECT 距離標, 左岸堤防高, 右岸堤防高, 平均河床高, 測量年月日 FROM JLength ORDER BY 距離標, ID");
        WriteRecords(path, length, 0, report, [&](const std::string& location, std::vector<std::string>& lines) {
            SectionRecord(work, length, kind, river, parameters, location, lines, report);
        });
    } catch (...) {
        FailureBox("OutputCrossSection");
    }
}

void OutputConstruction(jet::Database& work, const std::string& path, const OutputRiver& river,
                        const clsJacicConvert& parameters, ConvertReport& report)
{
    report.Working(path);
    try {
        auto rows = work.openCursor("SELECT ID, 距離標, 河川構造物フラグ, 構造物名称, 項目1, 項目2, 項目3, 項目4, 項目5 "
                                    "FROM JWidth WHERE 河川構造物フラグ IN (1, 2, 3, 4) ORDER BY 距離標, ID");
        WriteRecords(path, rows, 1, report, [&](const std::string& location, std::vector<std::string>& lines) {
            StructureRecord(work, rows, river, parameters, location, lines, report);
        });
    } catch (...) {
        FailureBox("OutputConstruction");
    }
}

} // namespace pellock::convert
