#include "valmora/shell/rules/screens.h"

#include <gtest/gtest.h>

namespace {
struct RecordingScreens : ScreenHost {
    std::vector<std::string> calls;
    void hideScreen(std::int32_t code) override { calls.push_back("hide " + std::to_string(code)); }
    void unloadScreen(std::int32_t code) override { calls.push_back("unload " + std::to_string(code)); }
    void showScreen(std::int32_t code) override { calls.push_back("show " + std::to_string(code)); }
};
} // namespace

TEST(ScreenSwitcher, HidesOrUnloadsOnlyTheScreensThatGiveWay)
{
    struct Row {
        std::int32_t current, next;
        std::vector<std::string> calls;
    } rows[] = {
        {0, 5411, {"show 5411"}},
        {5411, 5261, {"hide 5411", "show 5261"}}, // the condition screen gives way to an editor
        {5261, 5411, {"show 5411"}},              // an editor stays open
        {525, 525, {"unload 525", "show 525"}},   // the position search starts fresh
        {512, 512, {"hide 512", "show 512"}},
        {522, 531, {"hide 522", "show 531"}},
        {523, 5412, {"hide 523", "show 5412"}},
        {524, 52651, {"hide 524", "show 52651"}},
        {541, 5263, {"hide 541", "show 5263"}},
        {54111, 54112, {"hide 54111", "show 54112"}},
        {54112, 5262, {"hide 54112", "show 5262"}},
        {5412, 5267, {"show 5267"}},
        {52662, 9999, {}},                        // a code without a screen shows nothing
        {9999, 52655, {"show 52655"}},
    };
    for (const auto& r : rows) {
        RecordingScreens host;
        std::int32_t current = r.current;
        screens::ShowScreen(current, r.next, host);
        EXPECT_EQ(host.calls, r.calls) << r.current << " -> " << r.next;
        EXPECT_EQ(current, r.next);
    }
}

TEST(ScreenSwitcher, CenterInMdi)
{
    EXPECT_EQ(screens::CenterInMdi(8600, 12000, 3000, 4000).top, 2500);
    EXPECT_EQ(screens::CenterInMdi(8600, 12000, 3000, 4000).left, 4000);
    EXPECT_EQ(screens::CenterInMdi(8601, 12001, 3000, 4000).top, 2500); // 2500.5 rounds to even
    auto big = screens::CenterInMdi(3000, 12000, 5000, 4000);           // taller than the window
    EXPECT_EQ(big.top, 0);
    EXPECT_EQ(big.left, 0);
}

TEST(ScreenStacking, TheScreenWithTheKeyboardInFrontTheMapBehind)
{
    using screens::Layer;
    const std::vector<Layer> screens = {Layer::Map, Layer::Ordinary, Layer::Kept, Layer::Dialog, Layer::Ordinary};
    struct Row {
        std::ptrdiff_t active;
        std::vector<std::size_t> order;
    } rows[] = {
        {-1, {0, 1, 4, 2, 3}}, // no screen has the keyboard: the layers alone
        {4, {0, 1, 2, 3, 4}},  // an editor clicked goes above the kept screen and the dialog
        {2, {0, 1, 4, 3, 2}},  // so does a kept screen above a dialog
        {3, {0, 1, 4, 2, 3}},
        {0, {0, 1, 4, 2, 3}},  // the map activated stays behind
    };
    for (const auto& r : rows)
        EXPECT_EQ(screens::StackingOrder(screens, r.active), r.order) << r.active;
    // A map raised above the screens goes back under them.
    EXPECT_EQ(screens::StackingOrder({Layer::Kept, Layer::Ordinary, Layer::Map}, 1), (std::vector<std::size_t>{2, 0, 1}));
}
