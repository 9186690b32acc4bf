/*
 * A timer polls for a modal window that has come to the top and hands it once to the caller's
 * action, or rejects a dialog when the patience runs out; a counter tells others that an action
 * still waits.
 */
#include "shared/testing/activemodal.h"
#include "shared/testing/displayinput.h"
#include "shared/testing/manageddisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace testapp {

namespace {
int modalActionsWaiting = 0;
} // namespace

bool ModalActionWaiting() { return modalActionsWaiting > 0; }

void OnActiveModal(std::function<void(QWidget&)> act)
{
    auto* poll = new QTimer(qApp);
    auto* waited = new QElapsedTimer;
    waited->start();
    ++modalActionsWaiting;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool ready = modal && ActiveOnTop(*modal);
        if (!ready && waited->elapsed() < kPatienceMs)
            return;
        // The timer stops before the action runs, since the action may run an event loop, where
        // another tick would act again and use the freed `waited`.
        poll->stop();
        poll->deleteLater();
        delete waited;
        --modalActionsWaiting;
        if (ready)
            act(*modal);
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    poll->start(20);
}

void EscOnNextModal(bool& closed)
{
    closed = false;
    // `closed` is held by reference, so it must outlive the wait.
    OnActiveModal([&closed](QWidget& modal) {
        EXPECT_TRUE(PressKeys({"Escape"}));
        closed = WaitUntil([&] { return !modal.isVisible(); });
        if (auto* dialog = qobject_cast<QDialog*>(&modal); dialog && !closed)
            dialog->reject();
    });
}

} // namespace testapp
