/*
 * Finds the first reason a typed bed material sample may not be stored and words it for the
 * calling program. One pass reads each box and checks the edited ones, leaving at the first fault;
 * a second pass compares neighbouring grading sizes, so it runs only when the single boxes have
 * passed.
 */
#include "shared/common/bedsample.h"

#include "shared/common/numbers.h"
#include "shared/common/quantities.h"

namespace bedsample {

// The position is the key: the boxes, the grading pass over the first kCurveSizes entries and
// kDensity all index by this order.
const std::array<const char*, kValues> kColumns = {
    "粒径加積(d10)", "粒径加積(d20)", "粒径加積(d30)", "粒径加積(d40)", "粒径加積(d50)",
    "粒径加積(d60)", "粒径加積(d70)", "粒径加積(d80)", "粒径加積(d90)", "粒径加積(d100)",
    "平均粒径",      "代表粒径",      "密度",
};

namespace {
// A grading size, a mean or a representative size is a grain size; the last value a density.
const quantities::Quantity& QuantityOf(int index)
{
    return index == kDensity ? quantities::Density : quantities::GrainSize;
}
} // namespace

std::string Fault(storedvalue::Style style, const std::array<std::string, kValues>& boxes,
                  const std::array<std::string, kValues>* shown, std::string* refused)
{
    // Called left of a comma operator in the returns, so the column is noted before the message is
    // built.
    const auto in = [refused](std::size_t i) {
        if (refused)
            *refused = kColumns[i];
    };
    const bool valmora = style == storedvalue::Style::Valmora;
    std::array<double, kValues> values{};
    std::array<bool, kValues> edited{};
    for (int i = 0; i < kValues; ++i) {
        const std::string& text = boxes[std::size_t(i)];
        const std::string column = kColumns[std::size_t(i)];
        // Read even for a box that is not checked, since an edited neighbour in the grading curve
        // is compared with it.
        values[std::size_t(i)] = storedvalue::Typed(text);
        edited[std::size_t(i)] = !shown || numbers::BoxEdited(text, (*shown)[std::size_t(i)]);
        if (!edited[std::size_t(i)])
            continue;
        if (text.find_first_not_of(' ') == std::string::npos)
            return in(std::size_t(i)), column + (valmora ? "が入力されていません。" : "が未入力です");
        const storedvalue::Fault fault = quantities::Check(QuantityOf(i), values[std::size_t(i)]);
        if (fault != storedvalue::Fault::None)
            return in(std::size_t(i)), quantities::Message(style, column, fault, QuantityOf(i), values[std::size_t(i)]) +
                   (valmora && i == kDensity &&
                            (fault == storedvalue::Fault::Negative || fault == storedvalue::Fault::OutOfRange)
                        ? "\r\n\r\n入力できる範囲：" + quantities::RangeText(quantities::Density)
                        : "");
    }
    // Sizes 0.1 then 0.05 refuse at i = 1 and name d20; equal sizes pass.
    for (std::size_t i = 1; i < kCurveSizes; ++i)
        if ((edited[i] || edited[i - 1]) && values[i] < values[i - 1])
            return in(i), std::string(kColumns[i]) + "が" + kColumns[i - 1] + "より小さくなっています" + (valmora ? "。" : "");
    return {};
}

} // namespace bedsample
