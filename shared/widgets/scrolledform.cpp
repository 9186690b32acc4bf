#include "shared/widgets/scrolledform.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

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

void ScrollWhenSmall(QWidget& form)
{
    const QSize whole = form.size();
    auto* content = new QWidget;
    content->setObjectName("content");
    const QObjectList children = form.children();
    for (QObject* child : children)
        if (auto* control = qobject_cast<QWidget*>(child); control && !control->isWindow())
            control->setParent(content);
    content->setFixedSize(whole);
    auto* area = new WholeContent(&form);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    form.setMinimumSize(0, 0);
    form.setMaximumSize(whole);
    form.resize(whole);
}

} // namespace scrolledform
