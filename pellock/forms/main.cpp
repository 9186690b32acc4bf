// Pellock: start-up on the data root of davidaz.ini, then the main window until the exit.
#include "pellock/forms/MdiDuzozMain.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/widgets/japanese.h"
#include "shared/widgets/programicon.h"
#include "shared/widgets/trappingapp.h"
#include "platform/msg/qt/msg_qt.h"


// The text set-up precedes the application object, and the message handlers are installed before
// ModuleMain::Main runs.
int main(int argc, char** argv)
{
    japanese::BeforeApplication();
    TrappingApplication app(argc, argv);
    japanese::Use(app);
    QApplication::setWindowIcon(ProgramIcon());
    msg::QtMessages messages;
    msg::install(&messages);
    msg::installSaveDialogs(&messages);
    msg::setProgramTitle(pellock::kProgramTitle);

    pellock::PellockState state;
    if (ModuleMain::Main(state) == ModuleMain::Started::Ended)
        return 0;
    // Declared after state and messages, the window is destroyed before them, so both outlast it.
    // An Ended start-up returns 0 before this point.
    MdiDuzozMain window(state);
    messages.setParent(&window);
    window.show();
    return app.exec();
}
