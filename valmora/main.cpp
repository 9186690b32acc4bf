// Valmora: start-up, then the main window's event loop until the user quits.
#include "valmora/app/fmdiMain.h"
#include "shared/widgets/japanese.h"
#include "shared/widgets/programicon.h"
#include "shared/widgets/trappingapp.h"
#include "platform/msg/qt/msg_qt.h"


int main(int argc, char** argv)
{
    japanese::BeforeApplication();
    TrappingApplication app(argc, argv);
    japanese::Use(app);
    QApplication::setWindowIcon(ProgramIcon());
    msg::QtMessages messages;
    msg::install(&messages);
    msg::installSaveDialogs(&messages);
    msg::setProgramTitle("Valmora");

    Shell shell;
    fmdiMain window(shell);
    messages.setParent(&window);
    // A start that ends (no data root, no master database, another program on the root)
    // is a failure to whoever started the program.
    if (mdlKadoMain::Main(shell, window) == mdlKadoMain::Started::Ended)
        return 1;
    window.RefreshMenus();
    return app.exec();
}
