/*
 * Answers modal dialogs from a timer while the tested code is blocked in them, and runs process
 * commands to their end through the system shell.
 */
#include "modalscript.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testapp {

ModalScript::ModalScript()
{
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

ModalScript::~ModalScript() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialog(s) never came"; }

void ModalScript::poll()
{
    QWidget* active = QApplication::activeModalWidget();
    // A step that returns false stays in front and is tried again at the next tick.
    if (!steps_.empty() && active && active->isVisible() && steps_.front()(active))
        steps_.pop_front();
}

std::int64_t BatchRunner::start(const process::Command& command)
{
    started.push_back(command);
    std::string line = "cd '" + command.workingDir + "' && '" + command.program + "'";
    // "/k" would keep a command shell open, so "/c" takes its place.
    for (const std::string& argument : command.arguments)
        line += " '" + (argument == "/k" ? std::string("/c") : argument) + "'";
    line += " < /dev/null >> run.txt 2>&1";
    return std::system(line.c_str()) == 0 ? 1 : 0;
}

} // namespace testapp
