/*
 * Decides what becomes of the current screen when another is asked for, where a centred form sits,
 * and how open screens stack. No changing state is kept here: the caller owns the current screen
 * code, and windows are reached through ScreenHost. A switch checks the outgoing code in
 * WhenReplaced and the incoming one in ScreenForm, two separate lists that must both know a code
 * that is shown and later gives way.
 */
#include "valmora/shell/rules/screens.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

const std::map<std::int32_t, std::string>& screenForms()
{
    static const std::map<std::int32_t, std::string> forms = {
        {512, "Form6"},
        {522, "Form15"},
        {523, "fdlgSonota"},
        {524, "Form17"},
        {525, "Form7"},
        {531, "Form12"},
        {541, "Form26"},
        {5261, "fdlgDanmenKeikakuEdit"},
        {5262, "fdlgDanmenGenkyoEdit"},
        {5263, "Form18"},
        {5264, "Form19"},
        {5267, "Form9"},
        {5268, "Form30"},
        {5411, "frmCondSelect"},
        {5412, "Form29"},
        {52651, "Form20"},
        {52652, "Form21"},
        {52653, "Form22"},
        {52654, "Form23"},
        {52655, "fdlgKozobutuTokodome"},
        {52661, "fdlgKonsekiSuii"},
        {52662, "fdlgKansokuSuii"},
        {54111, "frmCondSisen"},
        {54112, "frmCondHonsen"},
    };
    return forms;
}

} // namespace

// Unlisted codes, the initial 0 among them, fall to LeftOpen, so ShowScreen asks nothing of the
// host for them.
Replaced WhenReplaced(std::int32_t code)
{
    switch (code) {
    case 512:
    case 522:
    case 523:
    case 524:
    case 541:
    case 5411:
    case 54111:
    case 54112:
        return Replaced::Hidden;
    case 525:
        return Replaced::Unloaded;
    default:
        return Replaced::LeftOpen;
    }
}

std::string ScreenForm(std::int32_t code)
{
    auto it = screenForms().find(code);
    return it == screenForms().end() ? std::string() : it->second;
}

namespace screens {

void ShowScreen(std::int32_t& CurScreenCode, std::int32_t code, ScreenHost& host)
{
    switch (WhenReplaced(CurScreenCode)) {
    case Replaced::Hidden:
        host.hideScreen(CurScreenCode);
        break;
    case Replaced::Unloaded:
        host.unloadScreen(CurScreenCode);
        break;
    case Replaced::LeftOpen:
        break;
    }
    // Stored even when the code names no screen: going from 525 to 9999 unloads 525, and the next
    // switch finds nothing to put away.
    CurScreenCode = code;
    if (!ScreenForm(code).empty())
        host.showScreen(code);
}

Placement CenterInMdi(std::int32_t mainHeight, std::int32_t mainWidth, std::int32_t formHeight, std::int32_t formWidth)
{
    // The halves are reals, rounded to even when stored as whole twips.
    Placement p{std::int32_t(std::nearbyint((mainHeight - 600) / 2.0 - formHeight / 2.0)),
                std::int32_t(std::nearbyint(mainWidth / 2.0 - formWidth / 2.0))};
    // One negative offset drops both: heights 3000 and 5000 give top -1300, so a left of 4000 is
    // lost too.
    if (p.top < 0 || p.left < 0)
        return {};
    return p;
}

std::vector<std::size_t> StackingOrder(const std::vector<Layer>& bottomUp, std::ptrdiff_t active)
{
    std::vector<std::size_t> order(bottomUp.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stability matters because equal ranks carry no other order. Kept, Ordinary, Map with index 1
    // active rank 2, 4, 0, giving 2, 0, 1.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto rank = [&](std::size_t i) {
            // The screen with the keyboard goes above every layer; the map never leaves the bottom.
            if (std::ptrdiff_t(i) == active && bottomUp[i] != Layer::Map)
                return int(Layer::Dialog) + 1;
            return int(bottomUp[i]);
        };
        return rank(a) < rank(b);
    });
    return order;
}

} // namespace screens
