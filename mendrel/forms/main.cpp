// Mendrel <export argument file>: writes data712.dat and data713.dat of a case database.
// With a display it shows its window and boxes; without one it reports on standard error.
// The exit status is 0 only when both files were written.
#include "mendrel/forms/CMendrelDlg.h"
#include "mendrel/rules/export.h"
#include "platform/msg/qt/msg_qt.h"
#include "shared/widgets/japanese.h"
#include "shared/widgets/programicon.h"
#include "mendrel/rules/stderrmessages.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    const std::string argumentFile = argc > 1 ? argv[1] : "";
    mendrel::MendrelExport run(argumentFile);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        mendrel::StderrMessages messages(std::cerr);
        msg::install(&messages);
        return run.Run();
    }
    japanese::BeforeApplication();
    QApplication app(argc, argv);
    japanese::Use(app);
    QApplication::setWindowIcon(ProgramIcon());
    msg::QtMessages messages;
    msg::install(&messages);
    CMendrelDlg window;
    window.show();
    QApplication::processEvents();
    const int status = run.Run();
    window.hide();
    return status;
}
