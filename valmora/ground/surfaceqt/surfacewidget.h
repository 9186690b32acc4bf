#pragma once
// The picture box: a widget that paints its display list, nothing else. Painting never
// shows a box; a list that cannot be drawn paints nothing.
#include "valmora/ground/surface/displaylist.h"

#include <QWidget>

namespace surface {

class SurfaceWidget : public QWidget {
public:
    explicit SurfaceWidget(QWidget* parent = nullptr);

    DisplayList& List() { return list_; }
    const DisplayList& List() const { return list_; }
    // Schedules a repaint after the list changed.
    void Refresh() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DisplayList list_;
};

} // namespace surface
