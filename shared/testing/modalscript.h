#pragma once
// Drivers of the main window's tests: the modal dialogs a command opens, acted on in order,
// and the batches it starts, run to their end.
#include "platform/process/process.h"
#include "platform/testing/scratch.h"

#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QWidget;

namespace testapp {

// Acts on the modal dialogs that the next commands open, in order: each step waits until the
// active modal dialog is of its type. Steps left over when it goes fail the test.
// A dialog is acted on as soon as it is shown, so that timed runs measure the program and not
// the script; the timer finds the dialogs that become active again when another one closes.
class ModalScript : private QObject {
public:
    ModalScript();
    ~ModalScript();
    template <class Dialog, class Act> void on(Act act)
    {
        steps_.push_back([act](QWidget* w) {
            auto* dialog = dynamic_cast<Dialog*>(w);
            if (dialog)
                act(*dialog);
            return dialog != nullptr;
        });
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void poll();
    QTimer timer_;
    std::deque<std::function<bool(QWidget*)>> steps_;
};

// Runs each started batch as its window would, to its end, before returning; the output goes
// to run.txt in the batch's folder.
class BatchRunner : public process::Launcher {
public:
    std::vector<process::Command> started;
    std::int64_t start(const process::Command& command) override;
};

// The engines of the build run for real on a data root: those named copied into its Bin, the
// build's programs first on PATH, and every batch the program starts run to its end by
// `runner`. The launcher and PATH are put back when it goes.
class EngineRun {
public:
    EngineRun(const std::filesystem::path& root, std::initializer_list<const char*> engines);
    ~EngineRun();
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;
    BatchRunner runner;

private:
    testsupport::ScopedPath path_;
    process::Launcher* previous_;
};

// A stand-in for the viewer in the root's Bin that writes its arguments, a line each, to
// viewer-args.txt in the folder it runs in.
void InstallViewerStandIn(const std::filesystem::path& root);

} // namespace testapp
