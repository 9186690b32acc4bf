/*
 * Checks a window's geometry in global screen coordinates. ExpectFitsTheScreen waits for the
 * framed window, then compares its frame with the available area and asks UnreachableButtons for
 * controls out of view. That search clips the allowed rectangle by each scroll area between a
 * control and the form, and returns names, so a failed test says which control is hidden.
 */
#include "shared/testing/screenfit.h"
#include "shared/testing/manageddisplay.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPoint>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

namespace testapp {

QRect OnScreen(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

std::string UnreachableButtons(const QWidget& form, const QRect& visible)
{
    std::string names;
    for (const QWidget* control : form.findChildren<QWidget*>()) {
        // A disabled combo box is skipped, while line edits, spin boxes and buttons count even
        // when disabled.
        const bool entry = qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
                           (qobject_cast<const QComboBox*>(control) && control->isEnabled());
        // isVisibleTo leaves out controls hidden within the form, and the window check those that
        // sit in a child window.
        if ((!qobject_cast<const QAbstractButton*>(control) && !entry) || !control->isVisibleTo(&form) ||
            control->window() != form.window())
            continue;
        // A box of a grid's cell editor or a spin box's own line edit is not one of the form's.
        if (qobject_cast<const QLineEdit*>(control) && (qobject_cast<const QAbstractSpinBox*>(control->parentWidget()) ||
                                                        qobject_cast<const QComboBox*>(control->parentWidget())))
            continue;
        // Nested areas narrow the view in turn: with a viewport covering y 100 to 399, a button
        // from 390 to 419 is reported.
        QRect seen = visible;
        for (const QWidget* p = control->parentWidget(); p && p != &form; p = p->parentWidget())
            if (const auto* area = qobject_cast<const QScrollArea*>(p))
                seen = seen.intersected(OnScreen(*area->viewport()));
        if (!seen.contains(OnScreen(*control))) {
            const auto* button = qobject_cast<const QAbstractButton*>(control);
            const QString caption = button && !button->text().isEmpty() ? button->text() : control->objectName();
            names += " " + (caption.isEmpty() ? QString(control->metaObject()->className()) : caption).toStdString();
        }
    }
    return names;
}

std::string UnreachableButtons(const QWidget& window)
{
    return UnreachableButtons(window, QGuiApplication::primaryScreen()->availableGeometry().intersected(OnScreen(window)));
}

void ExpectFitsTheScreen(QWidget& window, const std::string& name)
{
    // A failed assertion ends only this function; the caller goes on.
    ASSERT_TRUE(WaitUntil([&] { return Managed(window); })) << name;
    Settle();
    // Saved before the checks, so a window that fails them still leaves its picture.
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString(testsupport::PictureFile("small_" + name + ".png")));
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame))
        << name << ": " << frame.width() << "x" << frame.height() << " at " << frame.x() << "," << frame.y();
    EXPECT_EQ(UnreachableButtons(window), "") << name;
}

} // namespace testapp
