#pragma once
// Replays a display list on a QPainter: the one painting code of the widget and of
// printing.
#include "valmora/ground/surface/displaylist.h"

#include <QRectF>

class QPainter;

namespace surface {
// Paints the list into `target` (device pixels of the painter's device), clipped to it: a
// user mapping fills the rectangle; twips start at its top left corner at the device's
// resolution.
void Replay(QPainter& painter, const DisplayList& list, const QRectF& target);
} // namespace surface
