// Valmora: start-up, then the main window's event loop until the user quits.
#include "fmdiMain.h"
#include "japanese.h"
#include "msg_qt.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    japanese::Use(app);
    msg::QtMessages messages;
    msg::install(&messages);
    msg::setProgramTitle("Valmora");

    Shell shell;
    fmdiMain window(shell);
    messages.setParent(&window);
    if (mdlKadoMain::Main(shell, window) == mdlKadoMain::Started::Ended)
        return 0;
    window.RefreshMenus();
    return app.exec();
}
