#include "valmora/calc/capacity/ryukalist.h"
#include "valmora/calc/flow/stoppedrun.h"

#include "shared/common/runoutcome.h"
#include "shared/casefields/casefields.h"
#include "shared/common/quantities.h"
#include "shared/common/storedvalue.h"
#include "shared/common/apppaths.h"
#include "shared/common/basString2.h"
#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "shared/common/filewrite.h"
#include "platform/files/lines.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "valmora/calc/capacity/ryukamulti.h"
#include "platform/text/trim.h"
#include "valmora/calc/document/zvcommon.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> rawLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(files::resolve(path), std::ios::binary);
    for (std::string line; files::ReadLine(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Characters `from` (1-based) to `to` of a CP932 line, trimmed.
std::string field(const std::string& line, std::size_t from, std::size_t to)
{
    if (line.size() < from)
        return {};
    return text::Trim(cp932::toUtf8(line.substr(from - 1, to - from + 1)), text::SpacesAndTabs);
}

// A field's value; text that is not a number counts as 0.
float number(const std::string& text) { return float(numbers::Convert(text).value_or(0.0)); }

std::string right10(const std::string& text) { return basString2::AlignRight(text, 10); }

void warning(const std::string& text) { msg::box(text, msg::Exclamation, std::string("警告")); }

// The H-Q engine's R of a section it fitted no curve to (its levels changed by less than 0.01 m,
// its cases gave one discharge, or its level fell as the discharge rose); A is then -99999.0
// and B too wide for its field.
constexpr float NoFitR = 900;

// The note of a section without a curve: why, as the H-Q engine gives it after R; a report
// of an earlier version gives no reason.
std::string NoCurveNote(const std::string& reported)
{
    const std::string heading = "H-Q 曲線なし: ";
    const std::string why = reported.rfind(heading, 0) == 0 ? reported.substr(heading.size()) : reported;
    return "H-Q 曲線なし（" + (why.empty() ? std::string("水位が変わらないか、異なる流量が足りない") : why) + "）";
}
const char* const CapacityMissing = "-999.";

// The fields of a row of hq2.dsk, as the capacity plot reads them: a text wider than its ten
// columns would shift the line.
constexpr int Hq2Columns[] = {RyukaCol::Km, RyukaCol::CapL, RyukaCol::CapR};

void PutHq2Field(casefiles::LineFields& fields, const std::string& text, int column)
{
    if (text.size() > 10)
        fields.TooWide(KekkaRyukaList::Headings()[std::size_t(column)], text, 10);
    fields.Text(right10(text));
}

// The correlation R of a row, its star of a good fit taken off.
float FitR(const KekkaRyukaList::Row& row)
{
    std::string r = row[RyukaCol::R];
    if (!r.empty() && r.back() == '*')
        r.pop_back();
    return number(r);
}

// The capacity of a row's bank (the column of its level) with the α given, on the run's curve.
std::string BankCapacity(const KekkaRyukaList::Row& row, const KekkaRyukaList::RunCurve* run, int level, float alpha)
{
    const float a = run && run->exact ? (*run->exact)[0] : number(row[RyukaCol::A]);
    const float b = run && run->exact ? (*run->exact)[1] : number(row[RyukaCol::B]);
    return RyukaCapacityText(number(row[std::size_t(level)]), alpha, a, b, FitR(row));
}

// A capacity as the H-Q engine writes it: whole, ending with its point, 0 included.
std::string CapacityText(float q) { return q == 0.0f ? "0." : numbers::Format(q, "####."); }

casefiles::LineFields RowFields(const KekkaRyukaList::Row& row)
{
    casefiles::LineFields fields("流下能力計算結果リスト");
    fields.setRow(row[RyukaCol::River], number(row[RyukaCol::Km]));
    return fields;
}

} // namespace

std::string RyukaCapacityText(float level, float alpha, float a, float b, float r)
{
    if (r > NoFitR)
        return CapacityMissing;
    // A level below the curve's zero level carries nothing (the square would turn it positive),
    // as the H-Q engine computes it; the level's sign says nothing, a river may lie below the datum.
    const float sum = level - alpha + b;
    float q = sum < 0 ? 0.0f : std::trunc(a * sum * sum / 10.0f) * 10.0f;
    if (q >= 100000000.0f)
        q = 100000000.0f;
    return CapacityText(q);
}

std::string RyukaLevelsMissing(std::int16_t caseNo, const std::string& caseDir, const runoutcome::Outcome& flow)
{
    if (flow.ended)
        return {};
    const std::string n = std::to_string(caseNo);
    return "流下能力計算結果リストの計算水位は、ケース " + n + " の不等流計算の結果から求めます。" +
           (flow.lastRun || !stoppedrun::Text(caseDir).empty()
                ? stoppedrun::Refusal(caseNo, caseDir, flow)
                : "ケース " + n + " の不等流計算の結果がありません。不等流計算を実行してください。");
}

KekkaRyukaList::KekkaRyukaList(std::string root, std::string ryukaDatPath)
    : gstrRyukaDatPath(std::move(ryukaDatPath)), root_(std::move(root))
{
}

const std::array<const char*, RyukaCol::Count>& KekkaRyukaList::Headings()
{
    static const std::array<const char*, RyukaCol::Count> headings = {
        "河川名", "距離標(km)", "計算水位左岸(m)", "計算水位右岸(m)", "左岸α(m)", "右岸α(m)", "流下能力左岸(m3/s)",
        "流下能力右岸(m3/s)", "相関係数Ｒ", "  係数Ａ  ", "  係数Β  ", "備考"};
    return headings;
}

const std::vector<std::string>& KekkaRyukaList::Legend()
{
    static const std::vector<std::string> legend = {
        "相関係数Ｒの * : Ｒが 0.9 を超える H-Q 曲線",
        "流下能力 -999. : 流下能力を求められない断面（H-Q 曲線なし、または 計算水位の求まらない岸：堤防高・計画高水位が未入力）",
        "Ｒ 999.000、係数Ａ -99999.0、係数Β ******** : H-Q 曲線なし。水位の差が 0.01 m 未満の断面"
        "（下流端の水位を固定した断面など）、",
        "　　流量がどのケースでも同じ断面（比べたケースで流量が同じ支川など）、",
        "　　流量が増えると水位が下がる断面、河川にない水位のある断面。理由は備考に示します"};
    return legend;
}

std::string KekkaRyukaList::ResultFolder() const { return fs::path(gstrRyukaDatPath).parent_path().string(); }

bool KekkaRyukaList::Load(const runoutcome::Ended& ended)
{
    rows.clear();
    runCurves.clear();
    levelCaption.clear();
    if (!ended.Covers(gstrRyukaDatPath))
        return false;
    const std::string hyouka = ResultFolder() + "/Hyouka";
    if (!files::exists(hyouka)) {
        warning("Hyouka が存在しません。");
        return false;
    }
    const auto level = rawLines(hyouka);
    const std::string code = level.empty() ? std::string() : text::Trim(level.front(), text::SpacesAndTabs);
    if (code == "0")
        levelCaption = "堤防高－余裕高";
    else if (code == "1")
        levelCaption = "堤防高";
    else if (code == "2")
        levelCaption = "Ｈ．Ｗ．Ｌ";
    else
        return true;
    // Without its levels every capacity would read -999: a list refused after its box ends there.
    if (!Set_Value() || !Set_Value2()) {
        rows.clear();
        return false;
    }
    Calc_Value();
    return true;
}

bool KekkaRyukaList::Set_Value()
{
    if (!files::exists(gstrRyukaDatPath)) {
        warning(gstrRyukaDatPath + "が存在しません。");
        return false;
    }
    const auto lines = rawLines(gstrRyukaDatPath);
    FirstLine = lines.empty() ? std::string() : cp932::toUtf8(lines.front());
    int counted = -1; // -1 until the heading line is met
    for (const std::string& line : lines) {
        if (counted < 0) {
            const std::string text = cp932::toUtf8(line);
            std::size_t end = 0;
            for (int chars = 0; end < text.size() && chars < 4; ++chars)
                do
                    ++end;
                while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
            if (text::Trim(text.substr(0, end), text::SpacesAndTabs) != "距離標")
                continue;
            counted = 0;
        }
        if (text::Trim(line, text::SpacesAndTabs).empty() || ++counted <= 2)
            continue;
        Row row;
        row[RyukaCol::Km] = field(line, 1, 11);
        row[RyukaCol::AlphaL] = row[RyukaCol::AlphaR] = "0.00";
        // The star marks a good fit; a section without a fit has none.
        const std::string r = field(line, 67, 75);
        const bool fitted = numbers::IsNumeric(r) && numbers::Val(r) <= NoFitR;
        row[RyukaCol::R] = fitted && numbers::Val(r) > 0.9 ? r + "*" : r;
        row[RyukaCol::A] = field(line, 39, 48);
        row[RyukaCol::B] = field(line, 55, 62);
        RunCurve run{{field(line, 12, 21), field(line, 22, 31)}, std::nullopt};
        if (numbers::IsNumeric(r) && !fitted)
            row[RyukaCol::Note] = NoCurveNote(field(line, 76, line.size()));
        else if (const auto a = numbers::Convert(field(line, 76, 91)), b = numbers::Convert(field(line, 92, 107)); a && b)
            run.exact = std::array<float, 2>{float(*a), float(*b)};
        rows.push_back(row);
        runCurves.push_back(std::move(run));
    }
    return true;
}

bool KekkaRyukaList::Set_Value2()
{
    intCaseNoTmp = 0;
    const std::string setFile = ResultFolder() + "/rm";
    if (files::exists(setFile)) {
        clsRyukaMulti set(root_);
        set.gstrDir = ResultFolder();
        if (set.SerializeIn() != 0)
            return false;
        for (std::int16_t caseNo : set.gcolCaseSel)
            if (files::exists(apppaths::GetCaseMdbPath(root_, caseNo))) {
                intCaseNoTmp = caseNo;
                break;
            }
        if (intCaseNoTmp == 0) {
            warning("この組のケースはどれも削除されているため、流下能力計算結果リストの計算水位を求める"
                    "不等流計算の結果がありません。計算リストを開けません。");
            return false;
        }
    } else {
        intCaseNoTmp = ResultCase();
        if (intCaseNoTmp == 0)
            return true;
        if (!files::exists(apppaths::GetCaseMdbPath(root_, intCaseNoTmp))) {
            warning("ケース " + std::to_string(intCaseNoTmp) + " は削除されているため、流下能力計算結果リストの"
                    "計算水位を求める不等流計算の結果がありません。計算リストを開けません。");
            return false;
        }
    }
    const std::string caseDir = apppaths::GetCaseDir(root_, intCaseNoTmp);
    const runoutcome::Outcome flow = runoutcome::Flow(runoutcome::SimulateOfCase(caseDir), caseDir);
    if (!flow.ended) {
        warning("計算リストを開けません。" + RyukaLevelsMissing(intCaseNoTmp, caseDir, flow));
        return false;
    }
    const std::string data7311 = runoutcome::Data7311Dat(caseDir);
    const auto lines = rawLines(data7311);
    // A section data7311.dat does not reach has no levels at all.
    unenteredLevels.assign(rows.size(), {"計算水位", "計算水位"});
    for (std::size_t d = 1; d < lines.size() && d <= rows.size(); ++d) {
        const std::string& line = lines[d];
        const float hwl = number(field(line, 15, 24));
        const float crownL = number(field(line, 25, 34));
        const float crownR = number(field(line, 35, 44));
        const float freeboard = number(field(line, 45, 54));
        const auto level = [&](float crown) {
            if (levelCaption == "堤防高")
                return crown;
            if (levelCaption == "Ｈ．Ｗ．Ｌ")
                return hwl;
            return std::min(hwl, crown - freeboard);
        };
        // A level never entered is written 0.000 (a blank reads 0 too): the bank it leaves
        // without an evaluation level gets no capacity, whatever the datum of the others.
        const auto unentered = [&](float crown) {
            std::string what;
            if (levelCaption != "Ｈ．Ｗ．Ｌ" && crown == 0.0f)
                what = "堤防高";
            if (levelCaption != "堤防高" && hwl == 0.0f)
                what += (what.empty() ? "" : "・") + std::string("計画高水位");
            return what;
        };
        // With the three decimals of data7311.dat, lined up as the other columns are.
        rows[d - 1][RyukaCol::LevelL] = numbers::Format(level(crownL), "0.000");
        rows[d - 1][RyukaCol::LevelR] = numbers::Format(level(crownR), "0.000");
        unenteredLevels[d - 1] = {unentered(crownL), unentered(crownR)};
    }
    // data7312.dat lists the same sections, each with its river's name.
    const auto named = rawLines(mdlZvCommon::Path_Data7312Dat(root_, intCaseNoTmp));
    for (std::size_t d = 1; d < named.size() && d <= rows.size(); ++d)
        rows[d - 1][RyukaCol::River] = field(named[d], 1, 19);
    return true;
}

void KekkaRyukaList::Calc_Value()
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        const auto& [left, right] = i < unenteredLevels.size() ? unenteredLevels[i] : UnenteredBanks{};
        const RunCurve* run = i < runCurves.size() ? &runCurves[i] : nullptr;
        const auto capacity = [&](const std::string& unentered, int bank, int level, int alphaColumn) {
            if (!unentered.empty())
                return std::string(CapacityMissing);
            const float alpha = number(row[std::size_t(alphaColumn)]);
            // The run computed it from its levels and its curve as they stand: shown as it is.
            if (alpha == 0.0f && run)
                if (const auto q = numbers::Convert(run->capacity[std::size_t(bank)]))
                    return CapacityText(float(*q));
            return BankCapacity(row, run, level, alpha);
        };
        row[RyukaCol::CapL] = capacity(left, 0, RyukaCol::LevelL, RyukaCol::AlphaL);
        row[RyukaCol::CapR] = capacity(right, 1, RyukaCol::LevelR, RyukaCol::AlphaR);
        if (FitR(row) > NoFitR) {
            // Why, as the report said it when it was read.
            if (row[RyukaCol::Note].empty())
                row[RyukaCol::Note] = NoCurveNote({});
        } else if (!left.empty() || !right.empty())
            row[RyukaCol::Note] = left == right           ? "両岸：" + left + "が未入力"
                                  : left.empty()          ? "右岸：" + right + "が未入力"
                                  : right.empty()         ? "左岸：" + left + "が未入力"
                                                          : "左岸：" + left + "、右岸：" + right + "が未入力";
        else
            row[RyukaCol::Note].clear();
    }
}

void KekkaRyukaList::ResetAlpha()
{
    for (Row& row : rows)
        row[RyukaCol::AlphaL] = row[RyukaCol::AlphaR] = "0.00";
    Calc_Value();
}

bool KekkaRyukaList::SetAlpha(int column, int firstRow, int lastRow, const std::string& text)
{
    const auto alpha = numbers::Convert(text);
    if (!alpha || !AlphaRefusal(column, firstRow, lastRow, *alpha).empty())
        return false;
    if (column != RyukaCol::AlphaL && column != RyukaCol::AlphaR)
        return true;
    // The cell holds the number read, not the typed text: a thousands comma would split the CSV.
    for (int r = std::max(firstRow, 1); r <= lastRow && r <= int(rows.size()); ++r)
        rows[std::size_t(r - 1)][std::size_t(column)] = numbers::ShortestText(*alpha);
    return true;
}

std::string KekkaRyukaList::AlphaRefusal(int column, int firstRow, int lastRow, double alpha) const
{
    if (column != RyukaCol::AlphaL && column != RyukaCol::AlphaR)
        return {};
    const char* box = Headings()[std::size_t(column)];
    const storedvalue::Fault fault = quantities::Check(quantities::BankLowering, alpha);
    const int level = column == RyukaCol::AlphaL ? RyukaCol::LevelL : RyukaCol::LevelR;
    const int capacity = column == RyukaCol::AlphaL ? RyukaCol::CapL : RyukaCol::CapR;
    for (int r = std::max(firstRow, 1); r <= lastRow && r <= int(rows.size()); ++r) {
        const Row& row = rows[std::size_t(r - 1)];
        // A bank without an evaluation level keeps -999 whatever its α.
        if (std::size_t(r - 1) < unenteredLevels.size() &&
            !unenteredLevels[std::size_t(r - 1)][column == RyukaCol::AlphaL ? 0 : 1].empty() &&
            fault == storedvalue::Fault::None)
            continue;
        casefiles::LineFields fields = RowFields(row);
        try {
            if (fault != storedvalue::Fault::None)
                fields.Fail(0, storedvalue::Message(storedvalue::Style::Valmora, box, fault) + "\r\n\r\n入力できる範囲：" +
                                   quantities::RangeText(quantities::BankLowering));
            PutHq2Field(fields, BankCapacity(row, std::size_t(r - 1) < runCurves.size() ? &runCurves[std::size_t(r - 1)] : nullptr,
                                             level, float(alpha)),
                        capacity);
        } catch (const msg::NumberedError& e) {
            return e.what();
        }
    }
    return {};
}

std::vector<std::string> KekkaRyukaList::CsvLines() const
{
    // The sheets built on this file read the distance first and B tenth: the river and the
    // remarks only follow them.
    static const int order[] = {RyukaCol::Km,   RyukaCol::LevelL, RyukaCol::LevelR, RyukaCol::AlphaL,
                                RyukaCol::AlphaR, RyukaCol::CapL, RyukaCol::CapR,   RyukaCol::R,
                                RyukaCol::A,    RyukaCol::B,      RyukaCol::River,  RyukaCol::Note};
    static_assert(std::size(order) == RyukaCol::Count);
    const auto join = [](const auto& cell) {
        std::string line;
        for (int c : order)
            line += (c == order[0] ? "" : ",") + std::string(cell(std::size_t(c)));
        return line;
    };
    std::vector<std::string> lines{join([](std::size_t c) { return Headings()[c]; })};
    for (const Row& row : rows)
        lines.push_back(join([&row](std::size_t c) { return row[c]; }));
    return lines;
}

std::vector<std::vector<std::string>> KekkaRyukaList::PrintPages() const
{
    const std::string margin(10, ' ');
    // Each row's river in the margin, cut to its 10 columns.
    const std::vector<std::string> heading = {
        "", "", "", "", margin + FirstLine, std::string(12, ' ') + levelCaption, "",
        "河川名    " "    距離標  流下能力   流下能力  計画水位 計画水位    左岸α    右岸α              係数                    相関係数",
        margin + "      (km) 左岸(m3/s) 右岸(m3/s)  左岸(m)  右岸(m)       (m)       (m)              A             B              R    ",
        ""};
    std::vector<std::vector<std::string>> pages(1, heading);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        std::string line = cp932::padRight(row[RyukaCol::River], margin.size());
        for (int c : {RyukaCol::Km, RyukaCol::CapL, RyukaCol::CapR, RyukaCol::LevelL, RyukaCol::LevelR, RyukaCol::AlphaL,
                      RyukaCol::AlphaR})
            line += right10(row[std::size_t(c)]);
        line += "    Q= " + right10(row[RyukaCol::A]) + "*( H +" + right10(row[RyukaCol::B]) + ")**2 " + right10(row[RyukaCol::R]);
        pages.back().push_back(line);
        // A full page is followed by a new one with its heading, even after the last row.
        if ((i + 1) % RowsPerPage == 0)
            pages.push_back(heading);
    }
    return pages;
}

std::string KekkaRyukaList::WriteHq2Dsk() const
{
    const std::string folder = ResultFolder();
    const auto hq = rawLines(folder + "/hq.dsk");
    const std::string path = folder + "/hq2.dsk";
    filewrite::replace(files::resolve(path), [&](std::ostream& out) {
        for (std::size_t i = 0; i < hq.size(); ++i) {
            if (i > 0 && numbers::IsNumeric(hq[i].substr(0, 10)))
                break;
            out << hq[i] << "\r\n";
        }
        // Data rows only: the plot engine reads a line for every section it counted.
        for (const Row& row : rows) {
            casefiles::LineFields fields = RowFields(row);
            for (int column : Hq2Columns)
                PutHq2Field(fields, row[std::size_t(column)], column);
            out << cp932::fromUtf8(fields.take()) << "\r\n";
        }
    });
    return path;
}

float KekkaRyukaList::RangeBegin() const { return rows.empty() ? 0.0f : number(rows.front()[RyukaCol::Km]); }

float KekkaRyukaList::RangeEnd() const
{
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (numbers::IsNumeric((*it)[RyukaCol::Km]))
            return float(numbers::Val((*it)[RyukaCol::Km]));
    return 0;
}

std::int16_t KekkaRyukaList::ResultCase() const { return RyukaResultCase(ResultFolder()); }

std::int16_t RyukaResultCase(const std::string& resultFolder) { return apppaths::CaseNumberOf(resultFolder); }

bool KekkaRyukaList::IsSetFolder() const
{
    return files::sameIgnoringCase(fs::path(ResultFolder()).filename().string().substr(0, 2), "rm");
}

std::string KekkaRyukaList::Caption() const
{
    const std::string caption = "流下能力計算結果リスト";
    if (const std::int16_t caseNo = ResultCase(); caseNo != 0)
        return caption + " (ケース " + std::to_string(caseNo) + ")";
    if (IsSetFolder()) {
        std::error_code ec;
        for (const clsRyukaMulti& set : ListRyukaMulti(root_))
            if (fs::equivalent(files::resolve(set.gstrDir), files::resolve(ResultFolder()), ec)) {
                std::string cases;
                for (std::int16_t n : set.gcolCaseSel)
                    cases += (cases.empty() ? "" : ", ") + std::to_string(n);
                return caption + " (複数ケース「" + set.gstrTitle + "」: ケース " + cases + ")";
            }
    }
    return caption;
}
