#pragma once
// The screen switcher: shows a screen by its code and hides or unloads only the screen it
// replaces when that one belongs to the small set that gives way; editors, viewers and
// plan views stay open side by side.
#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

// What the switcher asks of the window that holds the screens.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    virtual void hideScreen(std::int32_t code) = 0;   // stays loaded with its state
    virtual void unloadScreen(std::int32_t code) = 0;
    // Centres the screen in the main window and shows it modeless.
    virtual void showScreen(std::int32_t code) = 0;
};

enum class Replaced { Hidden, Unloaded, LeftOpen };

// What happens to the screen of `code` when another one is shown after it.
Replaced WhenReplaced(std::int32_t code);
// The form name of a screen code; "" for a code that names no screen.
std::string ScreenForm(std::int32_t code);

namespace screens {
void ShowScreen(std::int32_t& CurScreenCode, std::int32_t code, ScreenHost& host);

// Top left corner (twips) that centres a form of that size in the main window; both 0
// when either would be negative.
struct Placement {
    std::int32_t top = 0, left = 0;
};
Placement CenterInMdi(std::int32_t mainHeight, std::int32_t mainWidth, std::int32_t formHeight,
                      std::int32_t formWidth);

// How a screen of the main window stacks when it does not have the keyboard: the index map
// lies under everything, the screens kept in front (保存データ処理, the roughness
// calculators) above editors, views and lists, and dialogs above those.
enum class Layer { Map, Ordinary, Kept, Dialog };

// The new order, bottom first, of screens stacked `bottomUp` (their layers) when the screen at
// `active` has the keyboard (-1 for none): every screen in its layer, each layer keeping its
// own order, and the active one in front of all, unless it is the map.
std::vector<std::size_t> StackingOrder(const std::vector<Layer>& bottomUp, std::ptrdiff_t active);

} // namespace screens
