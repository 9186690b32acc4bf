#pragma once
// The rules of the small shared dialogs and form helpers, without widgets: the hard copy's
// page fit and the main window's placement.
#include "platform/jet/jet.h"
#include "shared/common/spinners.h"
#include "shared/common/twips.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Twips in whole pixels, rounded: every form places and sizes its widgets through this.
int TwipsToPixels(double twips);

// Helpers of the dialogs' controls without widgets.
namespace basControlTool {
// 1 when the recordset has no rows (BOF and EOF and a count of 0), else 0.
std::int16_t IsRecordsetEmpty(const jet::Recordset& rs);
} // namespace basControlTool

// fdlgDbl: the value as the text box shows it, and the typed text as a number (none when
// it does not convert: the dialog then stays open).
namespace fdlgDblRules {
std::string ValueText(double value);
std::optional<double> Accept(const std::string& text);
// Why the asker refuses a number ("" when it takes it).
using Refusal = std::function<std::string(double value)>;
// The number, or none when the text does not convert or after the box with the asker's
// refusal: the dialog then stays open.
std::optional<double> Accept(const std::string& text, const Refusal& refusal);
} // namespace fdlgDblRules

// frmPitch: option index of a pitch and the pitch of an option.
namespace frmPitchRules {
int OptionOf(std::int16_t pitch);
std::int16_t PitchOf(int option); // -1: none chosen, taken as the first
} // namespace frmPitchRules

// ListEditForm: the columns it may write.
namespace ListEditRules {
bool WritesColumn(std::int16_t col);
} // namespace ListEditRules

// The hard copy's picture on a landscape page: full height or full width, whichever limits
// first, proportions kept (whole units).
struct PrintSize {
    long width = 0, height = 0;
};
PrintSize FitOnPage(double pageWidth, double pageHeight, double pictureWidth, double pictureHeight);

// The main window's place on the available screen (pixels): the margins it had in twips
// on a screen of 15 twips per pixel: 10 from the top and left, 20 narrower, 370 lower.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};
ScreenRect MainWindowPlacement(const ScreenRect& available);
