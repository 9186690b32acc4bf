#pragma once
// The sample discharges of a flow-capacity run: the four settings in davidaz.ini, the
// checks of their dialog, the samples built from them (each a ratio with its condition
// file con<NNNNN> in the case folder and its result folder fto<NNNNN>), and the separate
// list of discharge percentages kept in tarnel.ini.
#include "shared/common/runoutcome.h"

#include <cstdint>
#include <string>
#include <vector>

// The samples' settings; read at creation, written back by the dialog's OK and at the end.
class clsRyukaRyuryo {
public:
    // Bounds of the settings, as the dialog's spin objects hold them.
    static constexpr float PitchMin = 1, PitchMax = 100;
    static constexpr std::int16_t CaseNumMin = 1, CaseNumMax = 10;

    explicit clsRyukaRyuryo(std::string file = "davidaz.ini");
    ~clsRyukaRyuryo();
    clsRyukaRyuryo(const clsRyukaRyuryo&) = delete;
    clsRyukaRyuryo& operator=(const clsRyukaRyuryo&) = delete;

    float PitchUpper = 10;
    std::int16_t CaseNumUpper = 2;
    float PitchLower = 10;
    std::int16_t CaseNumLower = 2;

    // A value outside the dialog's bounds (a text that is no number reads 0) is brought
    // to the nearest bound, so that no two samples share a ratio.
    void ReadIniFile();
    void WriteIniFile() const;

    // The ratios of one run: the raised samples ascending, 1, the lowered descending.
    std::vector<float> Ratios() const;

private:
    std::string file_;
};

// One sample of a run.
class clsSampleCond {
public:
    float gsngRyuryoRatio = 0;
    std::string gstrDirResult; // <root>/河道データ/fto<NNNNN>
    std::string gstrCondPath;  // <case folder>/con<NNNNN>

    // Stores the ratio and makes the condition file, then the result folder; true when
    // both exist.
    [[nodiscard]] bool Init(const std::string& root, std::int16_t caseNo, float ratio);
    std::string MakeCondPath(const std::string& root, std::int16_t caseNo);
    std::string MakeDir(const std::string& root);

    std::string Path_RivJkn() const { return gstrDirResult + "/riv.jkn"; }
    std::string Path_Data7311Dat() const { return runoutcome::Data7311Dat(gstrDirResult); }
    std::string Path_Data7312Dat() const { return gstrDirResult + "/data7312.dat"; }
    std::string Path_Data7313Dat() const { return gstrDirResult + "/data7313.dat"; }

    // Removes the result folder with what it holds and the condition file; what is
    // already gone is no error.
    void Del() const;

private:
    std::int32_t condCounter_ = 0;
    std::int32_t dirCounter_ = 0;
};

// The first free name parent/prefix<NNNNN> after `counter` (counting on modulo 100000),
// made as a folder or as a file holding one empty line. "" after the box `fullText` when
// every number is taken; errors are thrown.
std::string MakeNumberedEntry(const std::string& parent, const std::string& prefix, std::int32_t& counter, bool folder,
                              const char* fullText);

// The samples of one run for the case, in the order of Ratios(); false when a sample's
// file or folder could not be made (the samples made are removed).
[[nodiscard]] bool MkRyuryoCol(const clsRyukaRyuryo& settings, const std::string& root, std::int16_t caseNo,
                               std::vector<clsSampleCond>& samples);

// The settings dialog's four values as its boxes read.
struct RyukaRyuryoValues {
    float pitchUpper = 0;
    std::int16_t caseNumUpper = 0;
    float pitchLower = 0;
    std::int16_t caseNumLower = 0;
};
// The checks of the settings dialog on its four texts: "" when they pass, with `values`
// read from them, else the message (the first failing field) and `values` untouched.
std::string RyukaRyuryoCheck(const std::string& pitchUpper, const std::string& caseNumUpper,
                             const std::string& pitchLower, const std::string& caseNumLower, RyukaRyuryoValues& values);
// A spin button's step: the text's value (the last valid one when the text is none) moved
// by `delta` within the bounds, as text.
std::string RyukaRyuryoSpin(const std::string& text, double& last, double delta, double min, double max);

// The discharge percentages of tarnel.ini [DUZOZ] (shown and stored only).
class RyukaCaseRates {
public:
    explicit RyukaCaseRates(std::string root) : root_(std::move(root)) {}
    std::vector<std::int16_t> Rates;

    // RYURYO_RATE_NUM limits how many of RYURYO_RATE's items are taken.
    void SetIniData();
    void WriteIniData() const;
    // The list's lines: each percentage right-aligned in 4 and "%", in numeric order.
    std::vector<std::string> ListLines() const;
    // 追加: false (nothing added) when the entry is not a whole number from 0 to 9999 or
    // is listed already.
    [[nodiscard]] bool Add(const std::string& entry);
    void Remove(int index);

private:
    std::string root_;
};
