/*
 * Keeps the typed page and rate apart from those last drawn, and turns the drawn ones into scroll
 * limits and drawing arguments. Typing and spinning touch only the typed values; Redraw checks the
 * rate and then takes both over. For plot kinds 2 and 5, applying a page also overwrites the
 * distance range in the settings object shared with the caller.
 */
#include "viewer/rules/plotwindow.h"

#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/printarea/page.h"
#include "platform/files/discard.h"

#include <algorithm>
#include <cmath>

namespace viewer {
namespace {

// Clamping before the cast keeps it in range: 99999 becomes 32767.
std::int16_t clamp16(double v) { return std::int16_t(std::clamp(std::nearbyint(v), -32768.0, 32767.0)); }

} // namespace

PlotWindowRules::PlotWindowRules(DisplaySettings& settings, std::string rootDir)
    : settings_(settings), rootDir_(std::move(rootDir))
{
}

void PlotWindowRules::Form_Init()
{
    PageChanged("1");
    RateChanged("1.0");
    currentPage_ = 1;
    appliedRate_ = 1;
}

void PlotWindowRules::PageChanged(const std::string& text)
{
    pageText_ = text;
    // Text that is no number counts as page 0.
    typedPage_ = clamp16(numbers::Convert(text).value_or(0.0));
}

void PlotWindowRules::RateChanged(const std::string& text)
{
    rateText_ = text;
    typedRate_ = float(numbers::Convert(text).value_or(0.0));
}

std::string PlotWindowRules::SpinUp()
{
    if (typedPage_ < 32767)
        ++typedPage_;
    pageText_ = std::to_string(typedPage_);
    return pageText_;
}

std::optional<std::string> PlotWindowRules::SpinDown()
{
    if (typedPage_ < 2)
        return std::nullopt;
    --typedPage_;
    pageText_ = std::to_string(typedPage_);
    return pageText_;
}

bool PlotWindowRules::Redraw()
{
    // A rate of 0 or below would draw nothing at all, or the page mirrored.
    if (!(typedRate_ > 0)) {
        mdlMsgBox::MsgWarning("倍率が不正です。", 0, {});
        return false;
    }
    // Comes after the rate check, so a refused rate leaves the page unchanged too.
    ApplyPage(typedPage_);
    appliedRate_ = typedRate_;
    return true;
}

void PlotWindowRules::ApplyPage(std::int16_t page)
{
    currentPage_ = page;
    if (settings_.gintPlotFileKind != 2 && settings_.gintPlotFileKind != 5)
        return;
    float begin = 0, end = 0;
    // A page that is not found leaves begin and end at 0, and those zeros are stored.
    discard(clsPage(rootDir_).Search(page, begin, end), DiscardReason::FallbackIsTheAnswer);
    settings_.gsngDistBeginMin = settings_.gsngDistEndMin = settings_.gsngDistBegin = begin;
    settings_.gsngDistBeginMax = settings_.gsngDistEndMax = settings_.gsngDistEnd = end;
}

int PlotWindowRules::ScrollMaximum() const
{
    if (!(appliedRate_ > 1))
        return 0;
    // Rate 1.256 gives 25.6, rounded to 26; rate 1000 gives 99900, cut to 32767.
    return std::min(32767.0, std::nearbyint((double(appliedRate_) - 1) * 100));
}

DrawRequest PlotWindowRules::ScreenDrawing(int horizontal, int vertical) const
{
    DrawRequest r;
    r.pages = {currentPage_};
    if (appliedRate_ > 1) {
        r.offsetX = float(horizontal * 20);
        // Scaled by the picture's height to width ratio: position 50 gives 1000 across but about
        // -674 down.
        r.offsetY = float(-(vertical * 20 * PictureHeightTwips / PictureWidthTwips));
    }
    // At rate 1 this is 6, against 10 on paper.
    r.scale = float(appliedRate_ * 10 * 0.6);
    return r;
}

DrawRequest PlotWindowRules::Printing(std::int16_t page) const
{
    DrawRequest r;
    if (page >= 0)
        r.pages = {page};
    // The paper takes the whole page at the plot's own scale: the screen's zoom would print
    // only the corner of the page it enlarges.
    r.scale = 10;
    return r;
}

std::string PlotWindowRules::Caption() const { return settings_.gstrTitle + " - " + settings_.gstrPath_Plot; }

} // namespace viewer
