/*
 * Builds one window that serves as either the planned or the present plan view, depending on the
 * viewer's kind, and shows what the viewer holds. The step buttons call the viewer, which redraws
 * the window through its `shown` callback, set in the constructor. The window itself computes
 * nothing: Disp() copies the picture and three texts that the viewer has ready.
 */
#include "valmora/interp/forms/planviewform.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/ground/formparts/formparts.h"
#include "valmora/shell/rules/formrules.h"
#include "platform/msg/msg.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"
#include "shared/widgets/formcallback.h"
#include "shared/widgets/scrolledform.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QFont Font(const char* family, double size)
{
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(true);
    return f;
}

} // namespace

PlanViewForm::PlanViewForm(PlanViewer& rules, std::function<void()> closed, QWidget* parent)
    : QWidget(parent), rules_(rules), closed_(std::move(closed))
{
    // Read once: the kind fixes the object name, height and offset for the window's life.
    const bool planned = rules.kind() == SectionKind::Planned;
    setObjectName(planned ? "Form9" : "Form30");
    setWindowTitle(rules.Caption());
    // The present view sits 120 twips higher in a shorter window.
    const int top = planned ? 0 : -120;
    setFixedSize(TwipsToPixels(10485), TwipsToPixels(planned ? 9330 : 9240));
    auto place = [](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(width), TwipsToPixels(height));
    };
    Pic1 = new surface::SurfaceWidget(this);
    Pic1->setObjectName("Pic1");
    // The picture's size is in twips like the other measures. With the offset it starts at 240 in
    // the planned view and at 240 - 120 = 120 in the present one.
    place(Pic1, 240, 240 + top, int(PlanViewer::kPicWidth), int(PlanViewer::kPicHeight));
    const QFont gothic = Font("ＭＳ ゴシック", 9.75);
    // Adds `top` itself, so callers pass the planned view's y for both kinds.
    auto label = [&](const char* text, int x, int y, int width) {
        auto* l = new QLabel(text, this);
        l->setFont(gothic);
        place(l, x, y + top, width, 255);
    };
    auto box = [&](int x, int y) {
        auto* t = new QLineEdit(this);
        t->setReadOnly(true);
        t->setFont(gothic);
        // The width hangs on x: the box at 1680, for the river name, gets 2175 and the others
        // 1095. Moving that box would also narrow it.
        place(t, x, y + top, x == 1680 ? 2175 : 1095, 285);
        return t;
    };
    label("河川名", planned ? 600 : 720, 8400, 1095);
    Text1 = box(1680, 8400);
    label("距離", 4320, 8400, 855);
    Text2 = box(5160, 8400);
    label("ｋｍ", 6360, 8400, 495);
    label("川幅", 4320, 8760, 855);
    Text3 = box(5160, 8760);
    Text3->setAlignment(Qt::AlignRight);
    label("ｍ", 6360, 8760, 495);
    auto button = [&](const char* text, int x, int y, const QFont& font) {
        auto* b = new QPushButton(text, this);
        b->setFont(font);
        place(b, x, y + top, 1335, 375);
        return b;
    };
    const QFont small = Font("ＭＳ Ｐゴシック", 9);
    Command1 = button("上流", 7320, 8400, small);
    Command3 = button("下流", 7320, 8880, small);
    Command2 = button("閉じる", 8880, 8400, gothic);
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("PlanViewForm.Command1_Click", [this] { stepped(rules_.StepUp()); }));
    connect(Command3, &QPushButton::clicked, this, trappedslot::TrappedSlot("PlanViewForm.Command3_Click", [this] { stepped(rules_.StepDown()); }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("PlanViewForm.Command2_Click", [this] {
        // The window is already closed when the opener's callback runs; the callback may be empty.
        close();
        if (closed_)
            closed_();
    }));
    // The viewer is not owned by the window and holds one such callback, so a form built later on
    // the same viewer takes over the redrawing.
    rules_.shown = formcallback::EndingWith(*this, [this] { Disp(); });
    formparts::FixedBorder(*this);
    scrolledform::ScrollWhenSmall(*this, Pic1);
}

void PlanViewForm::Disp()
{
    Pic1->List() = rules_.picture;
    // Assigning the list changes only the data; the refresh puts it on screen.
    Pic1->Refresh();
    Text1->setText(QString::fromStdString(rules_.shownRiver));
    Text2->setText(QString::fromStdString(rules_.shownDistance));
    Text3->setText(QString::fromStdString(rules_.shownWidth));
}

void PlanViewForm::stepped(PlanViewer::Step step)
{
    // Other results need no action here, because the viewer has the window redrawn through
    // `shown`.
    if (step == PlanViewer::Step::NotFound)
        msg::box(kNoDataText);
}
