/*
 * Feeds queued steps to modal dialogs: a repeating timer and an application-wide filter on shown
 * windows both end in poll(). Batches become one shell line each, run while the caller waits.
 * EngineRun installs such a runner once Bin is filled and removes it in its destructor.
 */
#include "shared/testing/modalscript.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace testapp {

ModalScript::ModalScript()
{
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
    qApp->installEventFilter(this);
}

bool ModalScript::eventFilter(QObject* watched, QEvent* event)
{
    // Shown is not yet active: the step runs once the dialog's own loop has begun.
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        QTimer::singleShot(0, this, [this] { poll(); });
    return false;
}

ModalScript::~ModalScript() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialog(s) never came"; }

void ModalScript::poll()
{
    // A step that returns false stays at the front, so a dialog of another type holds up the queue
    // and no step is lost.
    QWidget* active = QApplication::activeModalWidget();
    if (!steps_.empty() && active && active->isVisible() && steps_.front()(active))
        steps_.pop_front();
}

std::int64_t BatchRunner::start(const process::Command& command)
{
    started.push_back(command);
    std::string line = "cd '" + command.workingDir + "' && '" + command.program + "'";
    // With /k, cmd would stay open after the batch; /c lets it end.
    for (const std::string& argument : command.arguments)
        line += " '" + (argument == "/k" ? std::string("/c") : argument) + "'";
    // With no input to read, a batch that prompts gets end of file instead of waiting.
    line += " < /dev/null >> run.txt 2>&1";
    return std::system(line.c_str()) == 0 ? 1 : 0;
}

EngineRun::EngineRun(const std::filesystem::path& root, std::initializer_list<const char*> engines)
    : path_(testsupport::ScopedPath::BuildProgramsFirst())
{
    const std::filesystem::path bin = std::getenv("VALMORA_BIN_DIR");
    for (const char* engine : engines)
        std::filesystem::copy_file(bin / engine, root / "Bin" / engine,
                                   std::filesystem::copy_options::overwrite_existing);
    // Installed last: if a copy throws, the destructor never runs and could not put the launcher
    // back.
    previous_ = process::install(&runner);
}

EngineRun::~EngineRun()
{
    process::install(previous_);
}

void InstallViewerStandIn(const std::filesystem::path& root)
{
    const std::filesystem::path viewer = root / "Bin" / "quillet";
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > viewer-args.txt\n";
    // A newly written file has no execute bit.
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
}

} // namespace testapp
