/*
 * Turns four stored settings into the samples of a run, each with a discharge ratio, a condition
 * file and a result folder, and keeps a separate list of percentages. The settings object reads
 * its file on construction and writes it on destruction; its ratios drive the batch, in which each
 * sample claims a free numbered file and then a numbered folder. If one sample fails, the whole
 * batch is taken off the disk again. The dialog checks work on plain texts and hand back values
 * without touching the settings object. The percentage list has its own file and takes no part in
 * building samples.
 */
#include "valmora/calc/capacity/ryukaryuryo.h"

#include "shared/common/apppaths.h"
#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "shared/common/filewrite.h"
#include "shared/common/messages.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "shared/common/profile.h"
#include "platform/settings/settings.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <ostream>

namespace {

const char* const Section = "RyukaRyuryo";
constexpr std::int32_t LargestNumber = 99999;

// Clamping before the cast keeps it defined for large input: 40000 becomes 32767. In the default
// rounding mode halves go to the even number, so 2.5 gives 2.
std::int16_t wholeNumber(double v) { return std::int16_t(std::clamp(std::nearbyint(v), -32768.0, 32767.0)); }

// Needs 0 to 99999: a longer text would make the unsigned subtraction wrap. 42 gives "00042".
std::string fiveDigits(std::int32_t n)
{
    std::string text = std::to_string(n);
    return std::string(5 - text.size(), '0') + text;
}

} // namespace

clsRyukaRyuryo::clsRyukaRyuryo(std::string file) : file_(std::move(file)) { ReadIniFile(); }

clsRyukaRyuryo::~clsRyukaRyuryo() { WriteIniFile(); }

void clsRyukaRyuryo::ReadIniFile()
{
    const auto read = [&](const char* key, const char* byDefault) {
        return numbers::Val(basPrivateProfile::ReadProfile(Section, key, byDefault, file_));
    };
    PitchUpper = std::clamp(float(read("PitchUpper", "10")), PitchMin, PitchMax);
    // Rounding comes before the bounds, so a stored 2.6 is taken as 3, whereas the dialog check
    // refuses a fraction.
    CaseNumUpper = std::clamp(wholeNumber(read("CaseNumUpper", "2")), CaseNumMin, CaseNumMax);
    PitchLower = std::clamp(float(read("PitchLower", "10")), PitchMin, PitchMax);
    CaseNumLower = std::clamp(wholeNumber(read("CaseNumLower", "2")), CaseNumMin, CaseNumMax);
}

void clsRyukaRyuryo::WriteIniFile() const
{
    const bool written = basPrivateProfile::WriteProfileKeys(file_, Section,
                                                             {{"PitchUpper", numbers::SingleText(PitchUpper)},
                                                              {"CaseNumUpper", numbers::Text(double(CaseNumUpper))},
                                                              {"PitchLower", numbers::SingleText(PitchLower)},
                                                              {"CaseNumLower", numbers::Text(double(CaseNumLower))}});
    if (!written)
        clszvErr().MsgBox_ErrMsg("clsRyukaRyuryo.WriteIniFile",
                                 {msg::ErrPathFileAccess, msg::errorText(msg::ErrPathFileAccess) + file_});
}

std::vector<float> clsRyukaRyuryo::Ratios() const
{
    // Pitch 10 with 2 cases on both sides gives 1.1, 1.2, 1, 0.9, 0.8. The unchanged discharge is
    // always present, between the two groups.
    std::vector<float> ratios;
    for (int i = 1; i <= CaseNumUpper; ++i)
        ratios.push_back(1.0f + PitchUpper / 100.0f * float(i));
    ratios.push_back(1.0f);
    for (int i = 1; i <= CaseNumLower; ++i)
        ratios.push_back(1.0f - PitchLower / 100.0f * float(i));
    return ratios;
}

std::string MakeNumberedEntry(const std::string& parent, const std::string& prefix, std::int32_t& counter, bool folder,
                              const char* fullText)
{
    const std::int32_t start = counter;
    for (;;) {
        // The counter moves on before a name is tried, so a fresh counter of 0 tries 00001 first,
        // and 99999 is followed by 0. Coming back to the starting value ends the search.
        counter = (counter + 1) % (LargestNumber + 1);
        if (counter == start) {
            msg::box(fullText, msg::OkOnly);
            return {};
        }
        const std::string candidate = parent + "/" + prefix + fiveDigits(counter);
        if (files::exists(candidate))
            continue;
        if (folder) {
            if (!files::makeDirectories(candidate))
                throw msg::error(msg::ErrPathFileAccess, candidate);
        } else {
            // The entry has to exist on disk when the name is returned, because its existence is
            // what makes the next search pass over the number.
            filewrite::replace(candidate, [](std::ostream& out) { out << "\r\n"; });
        }
        return candidate;
    }
}

bool clsSampleCond::Init(const std::string& root, std::int16_t caseNo, float ratio)
{
    gsngRyuryoRatio = ratio;
    try {
        // Both makers show their own box and return "" on an error, so an empty path covers a
        // failure as well as used-up numbers. The folder is tried only once the file exists; if it
        // then fails, gstrCondPath stays set and Del can remove the file.
        gstrCondPath = MakeCondPath(root, caseNo);
        if (!gstrCondPath.empty())
            gstrDirResult = MakeDir(root);
        return !gstrCondPath.empty() && !gstrDirResult.empty();
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsSampleCond.Init");
        return false;
    }
}

std::string clsSampleCond::MakeCondPath(const std::string& root, std::int16_t caseNo)
{
    try {
        return MakeNumberedEntry(apppaths::GetCaseDir(root, caseNo), "con", condCounter_, false,
                                 "計算条件ファイルを作成できません。");
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsSampleCond.MakeCondPath");
        return {};
    }
}

std::string clsSampleCond::MakeDir(const std::string& root)
{
    try {
        return MakeNumberedEntry(apppaths::FillFolders(root).gstrKadoDataDir, "fto", dirCounter_, true,
                                 "不等流計算結果ファイルの待避先ディレクトリを作成できません。");
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsSampleCond.MakeDir");
        return {};
    }
}

void clsSampleCond::Del() const
{
    // A sample whose Init stopped halfway has one or both paths empty, and those are skipped. A
    // failed removal is ignored, so the condition file is still tried after the folder.
    if (!gstrDirResult.empty())
        discard(files::removeAll(gstrDirResult), DiscardReason::ReadByNoOne);
    // A condition file that stays is named by no later batch and read by nothing.
    if (!gstrCondPath.empty())
        discard(files::remove(gstrCondPath), DiscardReason::ReadByNoOne);
}

bool MkRyuryoCol(const clsRyukaRyuryo& settings, const std::string& root, std::int16_t caseNo,
                 std::vector<clsSampleCond>& samples)
{
    for (float ratio : settings.Ratios()) {
        // The sample joins the list before Init runs, so that a half-made one is cleaned up with
        // the rest. Each sample's counters start at 0; different names come from the entries
        // already on disk. On failure the cleanup covers everything in `samples`, including what
        // the caller passed in.
        samples.emplace_back();
        if (!samples.back().Init(root, caseNo, ratio)) {
            for (const auto& sample : samples)
                sample.Del();
            samples.clear();
            return false;
        }
    }
    return true;
}

namespace {

// The text's number when it is one (a whole one when `whole`) within the bounds.
std::optional<double> inBounds(const std::string& text, bool whole, double min, double max)
{
    const auto v = numbers::Convert(text);
    // Both bounds are allowed values, and text that does not convert is refused like a number out
    // of range.
    if (!v || (whole && *v != std::floor(*v)) || *v < min || *v > max)
        return std::nullopt;
    return v;
}

} // namespace

std::string RyukaRyuryoCheck(const std::string& pitchUpper, const std::string& caseNumUpper,
                             const std::string& pitchLower, const std::string& caseNumLower, RyukaRyuryoValues& values)
{
    // The order of this table decides which faulty field is reported first, and the indexes into
    // `read` below depend on it.
    const struct {
        const std::string& text;
        bool whole;
        const char* frame;
        const char* label;
    } fields[] = {{pitchUpper, false, "上方", "ピッチ (%) "},
                  {caseNumUpper, true, "上方", "ケース数"},
                  {pitchLower, false, "下方", "ピッチ (%) "},
                  {caseNumLower, true, "下方", "ケース数"}};
    double read[std::size(fields)];
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const auto& f = fields[i];
        const double min = f.whole ? clsRyukaRyuryo::CaseNumMin : clsRyukaRyuryo::PitchMin;
        const double max = f.whole ? clsRyukaRyuryo::CaseNumMax : clsRyukaRyuryo::PitchMax;
        const auto value = inBounds(f.text, f.whole, min, max);
        if (!value)
            return std::string(f.frame) + " : " + f.label + " の値が不正です。";
        read[i] = *value;
    }
    // The lowest ratio is 1 - pitch * count / 100 and must stay above 0: 25 with 4 cases is
    // refused, 33 with 3 passes and leaves 0.01. The raised side only grows and needs no such
    // test.
    if (float(read[2]) * float(read[3]) >= 100)
        return "下方 : ピッチ (%)  と ケース数の組み合わせが不正です。";
    values = {float(read[0]), std::int16_t(read[1]), float(read[2]), std::int16_t(read[3])};
    return {};
}

std::string RyukaRyuryoSpin(const std::string& text, double& last, double delta, double min, double max)
{
    // Unusable text leaves `last` alone, so the step starts from the previous value: with last 10
    // and delta 1, "abc" gives 11. Fractions are accepted here, even for a count.
    if (const auto typed = inBounds(text, false, min, max))
        last = *typed;
    last = std::clamp(last + delta, min, max);
    return numbers::Text(last);
}

void RyukaCaseRates::SetIniData()
{
    const std::string file = root_ + "/tarnel.ini";
    const long count = long(numbers::Val(settings::readString(file, "DUZOZ", "RYURYO_RATE_NUM", "0", 1000)));
    std::string rest = settings::readString(file, "DUZOZ", "RYURYO_RATE", "", 1000);
    Rates.clear();
    // Stops at the count or at the end of the text, whichever comes first: a count of 2 with
    // "80,100,120" keeps 80 and 100. A trailing comma adds no item. Order and duplicates are kept
    // as stored.
    for (long i = 0; i < count && !rest.empty(); ++i) {
        const std::size_t comma = rest.find(',');
        Rates.push_back(wholeNumber(numbers::Val(rest.substr(0, comma))));
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
}

void RyukaCaseRates::WriteIniData() const
{
    const std::string file = root_ + "/tarnel.ini";
    std::string joined;
    for (std::int16_t rate : Rates)
        joined += (joined.empty() ? "" : ",") + std::to_string(rate);
    // The list is written only if the count was, and a failure of either gives a single warning.
    if (!settings::writeString(file, "DUZOZ", "RYURYO_RATE_NUM", std::to_string(Rates.size())) ||
        !settings::writeString(file, "DUZOZ", "RYURYO_RATE", joined))
        mdlMsgBox::MsgWarning("ファイル " + file + " に書き込めません。", 0, {});
}

std::vector<std::string> RyukaCaseRates::ListLines() const
{
    // Sorting a copy leaves Rates in its stored order; Remove sorts the same way, so a line's
    // position here is the index it expects.
    std::vector<std::int16_t> sorted = Rates;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> lines;
    for (std::int16_t rate : sorted) {
        const std::string number = std::to_string(rate);
        // 80 becomes "  80%". A stored number of four or more characters gets no padding, which
        // also keeps the unsigned subtraction from wrapping.
        lines.push_back(std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + "%");
    }
    return lines;
}

bool RyukaCaseRates::Add(const std::string& entry)
{
    const auto typed = inBounds(entry, true, 0, 9999);
    if (!typed)
        return false;
    // The bounds already fit 16 bits, so the conversion changes nothing, and the duplicate test
    // compares exact values.
    const std::int16_t rate = wholeNumber(*typed);
    if (std::find(Rates.begin(), Rates.end(), rate) != Rates.end())
        return false;
    Rates.push_back(rate);
    std::sort(Rates.begin(), Rates.end());
    return true;
}

void RyukaCaseRates::Remove(int index)
{
    // `index` counts in the sorted list, not in Rates: with 120, 80, 100, index 0 removes 80 and
    // leaves Rates as 100, 120. An index outside the list, such as -1, changes nothing.
    std::vector<std::int16_t> sorted = Rates;
    std::sort(sorted.begin(), sorted.end());
    if (index < 0 || index >= int(sorted.size()))
        return;
    sorted.erase(sorted.begin() + index);
    Rates = sorted;
}
