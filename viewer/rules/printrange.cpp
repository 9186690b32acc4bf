/*
 * Copies the display settings into editable texts and flags, says which of them a plot kind
 * offers, and on OK checks and stores them back. The constructor also remembers each box's text as
 * shown and gives the spin objects their limits. Ok() passes each box through fieldValue, which
 * compares with that text to tell an edit from an untouched box. The settings change only when
 * every check has passed.
 */
#include "viewer/rules/printrange.h"

#include "shared/common/numbers.h"
#include "shared/common/quantities.h"

#include <cmath>

namespace viewer {
namespace {

const char* const DistBeginLabel = "下流端距離標";
const char* const DistEndLabel = "上流端距離標";

// Kinds 2 and 5 have a water level as their value range; every other number, unknown ones too,
// falls to discharge.
bool isProfile(std::int16_t kind) { return kind == 2 || kind == 5; }

// A box of a range field: its value, or nothing when it is no single, its field cannot hold
// it, or it was edited to one the field does not take. A box left as it was shown keeps the
// stored value to the bit.
struct Box {
    // The texts are held by reference, so a Box must not outlive its strings; Ok() builds one for
    // the length of a call.
    const std::string& typed;
    const std::string& shown;
    float stored;
};
std::optional<float> fieldValue(const Box& box, PrintRangeField field, std::optional<float> typed = std::nullopt)
{
    // An unedited value skips the quantity's limits: a stored 12345.678 passes even as a level,
    // while a typed 12345.6789 is refused. It still has to fit the print area's field.
    if (!numbers::BoxEdited(box.typed, box.shown))
        return clsPrnArea::Written(box.stored) ? std::optional(box.stored) : std::nullopt;
    // Distances arrive already converted by their spin object; the two range boxes pass no number
    // and are converted here.
    if (!typed) {
        const auto converted = numbers::Convert(box.typed);
        if (!converted || std::fabs(*converted) > 3.402823e38)
            return std::nullopt;
        typed = float(*converted);
    }
    const quantities::Quantity& quantity = clsPrnArea::QuantityOf(field);
    const auto written = clsPrnArea::Written(*typed);
    // Both the typed number and its written form must be accepted. The test for an empty written
    // comes first because the last one dereferences it.
    if (!written || !quantities::Accepts(quantity, *typed) || !quantities::Accepts(quantity, *written))
        return std::nullopt;
    return *typed;
}

} // namespace

// A row's position is the number used by items and by EnabledNow(), so moving a row changes which
// box a kind offers.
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
    txtDistBegin = shown_[0] = numbers::ShortestText(settings.gsngDistBegin);
    txtDistEnd = shown_[1] = numbers::ShortestText(settings.gsngDistEnd);
    txtRyuuryouMax = shown_[2] = numbers::ShortestText(settings.gsngRyuuryouMax);
    txtRyuuryouMin = shown_[3] = numbers::ShortestText(settings.gsngRyuuryouMin);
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
    // Comes last so that automatic mode overrides the range the kind has just switched on; the
    // item flags stay.
    if (option == 1)
        e.distances = e.ranges = false;
    return e;
}

std::optional<std::string> PrintRangeRules::Ok()
{
    // The values go to the print area's 10 columns: each is compared as the engines will read it.
    const auto begin = begin_.SetValue(txtDistBegin)
                           ? fieldValue({txtDistBegin, shown_[0], settings_.gsngDistBegin}, PrintRangeField::Distance,
                                        begin_.psngValue)
                           : std::nullopt;
    if (!begin)
        return std::string(DistBeginLabel) + " が不正です。";
    const auto end = end_.SetValue(txtDistEnd) ? fieldValue({txtDistEnd, shown_[1], settings_.gsngDistEnd},
                                                            PrintRangeField::Distance, end_.psngValue)
                                               : std::nullopt;
    if (!end)
        return std::string(DistEndLabel) + " が不正です。";
    // Strict order on the written numbers: 5 and 5 fail, and so would two floats that differ but
    // are written alike. The dereferences hold because fieldValue returns nothing when Written
    // does.
    if (!(*clsPrnArea::Written(*begin) < *clsPrnArea::Written(*end)))
        return std::string(DistBeginLabel) + " ＜ " + DistEndLabel + " である必要があります。";
    // The range is checked for kinds without range boxes and in automatic mode too: kind 4 with
    // abc as maximum fails as a discharge.
    const PrintRangeField values = isProfile(kind_) ? PrintRangeField::Level : PrintRangeField::Discharge;
    const auto max = fieldValue({txtRyuuryouMax, shown_[2], settings_.gsngRyuuryouMax}, values);
    if (!max)
        return MaxLabel() + "が不正です。";
    const auto min = fieldValue({txtRyuuryouMin, shown_[3], settings_.gsngRyuuryouMin}, values);
    if (!min)
        return MinLabel() + "が不正です。";
    if (!(*clsPrnArea::Written(*min) < *clsPrnArea::Written(*max)))
        return MinLabel() + " ＜ " + MaxLabel() + " である必要があります。";

    settings_.gintAutoScale = std::int16_t(option);
    settings_.gsngDistBegin = *begin;
    settings_.gsngDistEnd = *end;
    settings_.gsngRyuuryouMax = *max;
    settings_.gsngRyuuryouMin = *min;
    for (int i = 0; i < ItemCount; ++i)
        settings_.*ItemBoxes[i].flag = items[i] ? 1 : 0;
    return std::nullopt;
}

} // namespace viewer
