#include "shared/common/bedsample.h"

#include "shared/common/quantities.h"

namespace bedsample {

const std::array<const char*, kValues> kColumns = {
    "粒径加積(d10)", "粒径加積(d20)", "粒径加積(d30)", "粒径加積(d40)", "粒径加積(d50)",
    "粒径加積(d60)", "粒径加積(d70)", "粒径加積(d80)", "粒径加積(d90)", "粒径加積(d100)",
    "平均粒径",      "代表粒径",      "密度",
};

storedvalue::Range Allowed(int index)
{
    return index == kDensity ? quantities::Density.range : quantities::GrainSize.range;
}

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string BlankMessage(storedvalue::Style style, int index)
{
    const std::string column = kColumns[std::size_t(index)];
    return style == storedvalue::Style::Valmora ? column + "が入力されていません。" : column + "が未入力です";
}

std::string FallingSize(storedvalue::Style style, const std::array<double, kCurveSizes>& curve)
{
    for (std::size_t i = 1; i < curve.size(); ++i)
        if (curve[i] < curve[i - 1])
            return std::string(kColumns[i]) + "が" + kColumns[i - 1] + "より小さくなっています" +
                   (style == storedvalue::Style::Valmora ? "。" : "");
    return {};
}

} // namespace bedsample
