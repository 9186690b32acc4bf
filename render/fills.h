#pragma once
// Brushes of the polygon fills: solid, hollow, hatched, the library's 8 x 8 patterns and
// the stand-ins for the platform's predefined bitmaps.
#include "render/plotproc.h"

#include <QBrush>

#include <optional>

namespace quillet {

// The brush of a fill in the colour given; nothing when the bitmap of the index is missing.
// Bitmap brushes tile in device pixels (the caller sets their transform).
std::optional<QBrush> HatchPatternMake(const Fill& fill, const QColor& colour);

} // namespace quillet
