/*
 * Carries the axis limits between the chart and editable texts. DispScale fills the texts,
 * Valid_Scale checks them with a warning for the first bad axis, and SaveScale writes them back as
 * fixed limits. Valid_Scale has to come before SaveScale, which does not compare minimum with
 * maximum and throws on a text that is not a number.
 */
#include "valmora/chart/rules/qdscale.h"

#include "platform/msg/errors.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"

namespace {

double toDouble(const std::string& text)
{
    const auto value = numbers::Convert(text);
    if (!value)
        throw msg::error(msg::ErrTypeMismatch);
    return *value;
}

} // namespace

QdScaleTexts DispScale(const colQdAxes& axes)
{
    const clsQdAxis& x = axes.Item("X");
    const clsQdAxis& y = axes.Item("Y");
    const clsQdAxis& y2 = axes.Item("Y2");
    QdScaleTexts t;
    t.xMax = numbers::Text(x.Max.Value);
    t.xMin = numbers::Text(x.Min.Value);
    t.yMin = numbers::Text(y.Min.Value);
    t.yMax = numbers::Text(y.Max.Value);
    t.y2Max = numbers::Text(y2.Max.Value);
    t.y2Min = numbers::Text(y2.Min.Value);
    t.XEnabled = x.IsShowing;
    t.YEnabled = y.IsShowing;
    t.Y2Enabled = y2.IsShowing;
    return t;
}

int Valid_Axis(const std::string& minText, const std::string& maxText, const std::string& axisName)
{
    double low = 0, high = 0;
    try {
        low = toDouble(minText);
        high = toDouble(maxText);
    } catch (const msg::NumberedError&) {
        mdlMsgBox::MsgWarning(axisName + " が不正です。");
        return -1;
    }
    // Equal limits fail as well: 5 and 5 give the warning and -1.
    if (low < high)
        return 0;
    mdlMsgBox::MsgWarning(axisName + "最小値" + " < " + "最大値" + "を満たしていません。", 0, msg::TrappedError{});
    return -1;
}

int Valid_Scale(const QdScaleTexts& t)
{
    // Stops at the first failure, so one call shows at most one warning. Hidden axes are checked
    // too.
    if (Valid_Axis(t.xMin, t.xMax, "X軸") != 0)
        return -1;
    if (Valid_Axis(t.yMin, t.yMax, "Y軸") != 0)
        return -1;
    return Valid_Axis(t.y2Min, t.y2Max, "Y2軸");
}

void SaveScale(colQdAxes& axes, const QdScaleTexts& t)
{
    // The false marks the limit as fixed, so Adjust keeps it instead of following the data.
    auto fix = [](clsQdDerivedDouble& limit, const std::string& text) { limit = {toDouble(text), false}; };
    fix(axes.Item("Y").Min, t.yMin);
    fix(axes.Item("Y").Max, t.yMax);
    fix(axes.Item("X").Min, t.xMin);
    fix(axes.Item("X").Max, t.xMax);
    fix(axes.Item("Y2").Min, t.y2Min);
    fix(axes.Item("Y2").Max, t.y2Max);
}
