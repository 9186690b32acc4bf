#include "shared/widgets/scrolledform.h"

#include <QList>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace scrolledform {

namespace {

// Asks for the whole form, not for the few lines a scroll area asks for by default.
class WholeContent : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->size() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

} // namespace

void ScrollWhenSmall(QWidget& form, const QWidget* picture)
{
    const QSize whole = form.size();
    // Where the strip under the picture starts: the top of the highest control wholly below it.
    int stripTop = whole.height();
    QList<QWidget*> controls;
    for (QObject* child : form.children())
        if (auto* control = qobject_cast<QWidget*>(child); control && !control->isWindow()) {
            controls.append(control);
            if (picture && control != picture && control->y() > picture->geometry().bottom())
                stripTop = std::min(stripTop, control->y());
        }
    auto* content = new QWidget;
    content->setObjectName("content");
    auto* strip = new QWidget;
    strip->setObjectName("strip");
    for (QWidget* control : controls) {
        const QPoint at = control->pos();
        const bool below = control->y() >= stripTop;
        control->setParent(below ? strip : content);
        control->move(below ? at - QPoint(0, stripTop) : at);
    }
    content->setFixedSize(whole.width(), stripTop);
    strip->setFixedSize(whole.width(), whole.height() - stripTop);
    auto* area = new WholeContent(&form);
    area->setFrameShape(QFrame::NoFrame);
    // A frame around the controls, not one of them: the keys go to its first box.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(content);
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(area, 1);
    if (stripTop < whole.height())
        layout->addWidget(strip);
    else
        delete strip;
    form.setMinimumSize(0, 0);
    form.setMaximumSize(whole);
    form.resize(whole);
}

} // namespace scrolledform
