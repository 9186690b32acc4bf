#include "viewer/rules/printrange.h"

#include "shared/common/numbers.h"

#include <cmath>

namespace viewer {
namespace {

const char* const DistBeginLabel = "下流端距離標";
const char* const DistEndLabel = "上流端距離標";

bool isProfile(std::int16_t kind) { return kind == 2 || kind == 5; }

// The text as a single that fits the print area's 10 columns; nothing otherwise.
std::optional<float> fieldValue(const std::string& text)
{
    const auto typed = numbers::Convert(text);
    if (!typed)
        return std::nullopt;
    const double v = *typed;
    if (std::fabs(v) > 3.402823e38 || !clsPrnArea::FitsReal10(float(v)))
        return std::nullopt;
    return float(v);
}

} // namespace

const std::array<ItemBox, ItemCount> ItemBoxes{{
    {"chkKeisanSuii", "計算水位", &PrintAreaValues::gintKeisanSuii},
    {"chkKeikakuDakaSuii", "計画高水位", &PrintAreaValues::gintKeikakuDakaSuii},
    {"chkSaganGY", "左岸（堤防高－余裕高）", &PrintAreaValues::gintSaganGY},
    {"chkSaganG", "左岸堤防高", &PrintAreaValues::gintSaganG},
    {"chkUganGY", "右岸（堤防高－余裕高）", &PrintAreaValues::gintUganGY},
    {"chkUganG", "右岸堤防高", &PrintAreaValues::gintUganG},
    {"chkKasyouDaka", "河床高", &PrintAreaValues::gintKasyouDaka},
    {"chkEnergyKoubai", "エネルギー勾配", &PrintAreaValues::gintEnergyKoubai},
    {"chkKonsekiSuii", "痕跡水位", &PrintAreaValues::gintKonsekiSuii},
    {"chkSyokusei", "植生", &PrintAreaValues::gintSyokusei},
    {"chkKouzoubutuMeisyou", "構造物", &PrintAreaValues::gintKouzoubutuMeisyou},
}};

PrintRangeRules::PrintRangeRules(DisplaySettings& settings, std::int16_t kind) : settings_(settings), kind_(kind)
{
    option = settings.gintAutoScale == 0 ? 0 : 1;
    txtDistBegin = numbers::SingleText(settings.gsngDistBegin);
    txtDistEnd = numbers::SingleText(settings.gsngDistEnd);
    txtRyuuryouMax = numbers::SingleText(settings.gsngRyuuryouMax);
    txtRyuuryouMin = numbers::SingleText(settings.gsngRyuuryouMin);
    for (int i = 0; i < ItemCount; ++i)
        items[i] = settings.*ItemBoxes[i].flag;
    begin_.psngMax = settings.gsngDistBeginMax;
    begin_.psngMin = settings.gsngDistBeginMin;
    begin_.SetValue(txtDistBegin);
    end_.psngMax = settings.gsngDistEndMax;
    end_.psngMin = settings.gsngDistEndMin;
    end_.SetValue(txtDistEnd);
}

std::string PrintRangeRules::MaxLabel() const { return isProfile(kind_) ? "上限水位" : "最大流量"; }
std::string PrintRangeRules::MinLabel() const { return isProfile(kind_) ? "下限水位" : "最小流量"; }

Enabling PrintRangeRules::EnabledNow() const
{
    Enabling e;
    auto enable = [&e](std::initializer_list<int> which) {
        for (int i : which)
            e.items[i] = true;
    };
    switch (kind_) {
    case 1:
        e.ranges = true;
        enable({10});
        break;
    case 2:
        e.ranges = true;
        enable({0, 1, 2, 3, 4, 5, 6, 7, 8, 10});
        break;
    case 5:
        e.ranges = true;
        enable({1, 2, 3, 4, 5, 6, 8, 10});
        break;
    case 3:
    case 6:
        enable({9});
        break;
    default:
        break;
    }
    if (option == 1)
        e.distances = e.ranges = false;
    return e;
}

std::optional<std::string> PrintRangeRules::Ok()
{
    // The distances are written to the print area too, so they must fit its columns.
    if (!begin_.SetValue(txtDistBegin) || !clsPrnArea::FitsReal10(begin_.psngValue))
        return std::string(DistBeginLabel) + " が不正です。";
    if (!end_.SetValue(txtDistEnd) || !clsPrnArea::FitsReal10(end_.psngValue))
        return std::string(DistEndLabel) + " が不正です。";
    if (!(begin_.psngValue < end_.psngValue))
        return std::string(DistBeginLabel) + " ＜ " + DistEndLabel + " である必要があります。";
    const auto max = fieldValue(txtRyuuryouMax);
    if (!max)
        return MaxLabel() + "が不正です。";
    const auto min = fieldValue(txtRyuuryouMin);
    if (!min)
        return MinLabel() + "が不正です。";
    if (!(*min < *max))
        return MinLabel() + " ＜ " + MaxLabel() + " である必要があります。";

    settings_.gintAutoScale = std::int16_t(option);
    settings_.gsngDistBegin = begin_.psngValue;
    settings_.gsngDistEnd = end_.psngValue;
    settings_.gsngRyuuryouMax = *max;
    settings_.gsngRyuuryouMin = *min;
    for (int i = 0; i < ItemCount; ++i)
        settings_.*ItemBoxes[i].flag = items[i] ? 1 : 0;
    return std::nullopt;
}

} // namespace viewer
