#pragma once
// The rules of the plot window: the page and rate boxes, the spin, the scroll ranges, the
// page's distance range of a profile, and the arguments of drawing and printing.
#include "viewer/rules/settingsfiles.h"
#include "shared/common/twips.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace viewer {

// The drawing area, in twips.
constexpr double PictureWidthTwips = 11505;
constexpr double PictureHeightTwips = 7755;

// Arguments of one call of the rendering library.
struct DrawRequest {
    std::vector<std::int16_t> pages; // empty: every page
    float offsetX = 0;
    float offsetY = 0;
    float scale = 0; // also the text scale
};

class PlotWindowRules {
public:
    // The page file is <rootDir>/simulate/page.
    PlotWindowRules(DisplaySettings& settings, std::string rootDir);

    // Page box "1", rate box "1.0", page 1 at rate 1, scroll bars at 0.
    void Form_Init();
    const std::string& PageText() const { return pageText_; }
    const std::string& RateText() const { return rateText_; }

    // What the user types; the page is kept within 16 bits.
    void PageChanged(const std::string& text);
    void RateChanged(const std::string& text);
    // The spin button: the new page box text (nothing below page 1).
    std::string SpinUp();
    std::optional<std::string> SpinDown();

    // 再描画: the typed page and rate become the drawn ones. False after the warning box
    // when the rate is 0 or below (nothing changes).
    [[nodiscard]] bool Redraw();
    // The current page; for profiles also the page's distance range from the page file.
    void ApplyPage(std::int16_t page);

    std::int16_t CurrentPage() const { return currentPage_; }
    float AppliedRate() const { return appliedRate_; }
    // Maximum of both scroll bars: (rate - 1) x 100 above rate 1, kept within 16 bits.
    int ScrollMaximum() const;

    // The current page on the screen, panned by the scroll bars' values.
    DrawRequest ScreenDrawing(int horizontal, int vertical) const;
    // Printing: every page for a negative page number, else that page; whole, at the
    // plot's own scale whatever the rate on the screen.
    DrawRequest Printing(std::int16_t page) const;
    std::string Caption() const;

private:
    DisplaySettings& settings_;
    std::string rootDir_;
    std::string pageText_ = "1";
    std::string rateText_ = "1.0";
    std::int16_t typedPage_ = 1;
    std::int16_t currentPage_ = 1;
    float typedRate_ = 1;
    float appliedRate_ = 1;
};

} // namespace viewer
