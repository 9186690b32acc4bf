#include "shared/common/bedsample.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using storedvalue::Style;

// A sample that may be stored: sizes rising, two of them equal, a sand's density.
std::array<std::string, bedsample::kValues> sample(const std::map<int, std::string>& changed = {})
{
    std::array<std::string, bedsample::kValues> boxes = {"0.1", "0.2", "0.2", "0.4", "0.5", "0.6", "0.7",
                                                         "0.8", "0.9", "1",   "0.5", "0.4", "2.65"};
    for (const auto& [index, text] : changed)
        boxes[std::size_t(index)] = text;
    return boxes;
}

} // namespace

// One check in one order for both programs: box after box (blank, no number, negative, not
// allowed), then the grading curve; only the words differ.
TEST(BedSample, TheFirstFaultInColumnOrderInEachProgramsWords)
{
    const struct {
        const char* what;
        std::map<int, std::string> changed;
        const char* valmora;
        const char* pellock;
    } cases[] = {
        {"a whole sample, equal sizes staying", {}, "", ""},
        {"every size equal", {{1, "0.1"}, {2, "0.1"}, {3, "0.1"}, {4, "0.1"}, {5, "0.1"}, {6, "0.1"}, {7, "0.1"},
                              {8, "0.1"}, {9, "0.1"}}, "", ""},
        {"density just above water's", {{12, "1.01"}}, "", ""},
        // No engine reads the density: an imported 0 stays correctable.
        {"density 0", {{12, "0"}}, "", ""},
        {"d50 emptied", {{4, ""}}, "粒径加積(d50)が入力されていません。", "粒径加積(d50)が未入力です"},
        {"mean blank", {{10, "  "}}, "平均粒径が入力されていません。", "平均粒径が未入力です"},
        {"d100 no number", {{9, "x"}}, "粒径加積(d100) 数値チェックエラー", "粒径加積(d100)が数値ではありません"},
        {"representative beyond a single", {{11, "1e99"}}, "代表粒径 数値チェックエラー", "代表粒径が保存できる範囲を超えています"},
        {"d50 negative", {{4, "-1"}}, "粒径加積(d50) 数値有効範囲エラー", "粒径加積(d50)が負の値です"},
        {"density beyond its range", {{12, "200000"}}, "密度 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ≦ (密度) ≦ 100000",
         "密度が有効範囲外です"},
        {"density negative", {{12, "-2.65"}}, "密度 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ≦ (密度) ≦ 100000", "密度が負の値です"},
        // A size its data file writes as 0 would reach the engines as none at all.
        {"d10 written as 0", {{0, "1e-9"}}, "粒径加積(d10) 数値桁数エラー (0 と書かれます)", "粒径加積(d10)が小さすぎて 0 と書かれます"},
        {"d100 written as 0", {{9, "1e-9"}}, "粒径加積(d100) 数値桁数エラー (0 と書かれます)", "粒径加積(d100)が小さすぎて 0 と書かれます"},
        {"mean written as 0", {{10, "1e-9"}}, "平均粒径 数値桁数エラー (0 と書かれます)", "平均粒径が小さすぎて 0 と書かれます"},
        {"representative written as 0", {{11, "1e-9"}}, "代表粒径 数値桁数エラー (0 と書かれます)", "代表粒径が小さすぎて 0 と書かれます"},
        {"density written as 0", {{12, "0.0004"}}, "密度 数値桁数エラー (0 と書かれます)", "密度が小さすぎて 0 と書かれます"},
        {"d20 below d10", {{1, "0.05"}}, "粒径加積(d20)が粒径加積(d10)より小さくなっています。",
         "粒径加積(d20)が粒径加積(d10)より小さくなっています"},
        {"d100 below d90", {{9, "0.85"}}, "粒径加積(d100)が粒径加積(d90)より小さくなっています。",
         "粒径加積(d100)が粒径加積(d90)より小さくなっています"},
        // Two faults: the earlier box's, whatever its kind; the curve only once every box may be stored.
        {"d30 negative before d50 no number", {{2, "-1"}, {4, "x"}}, "粒径加積(d30) 数値有効範囲エラー", "粒径加積(d30)が負の値です"},
        {"d30 no number before d50 blank", {{2, "x"}, {4, ""}}, "粒径加積(d30) 数値チェックエラー", "粒径加積(d30)が数値ではありません"},
        {"falling sizes and a blank density", {{1, "0.05"}, {12, ""}}, "密度が入力されていません。", "密度が未入力です"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bedsample::Fault(Style::Valmora, sample(c.changed)), c.valmora);
        EXPECT_EQ(bedsample::Fault(Style::Pellock, sample(c.changed)), c.pellock);
    }
}
