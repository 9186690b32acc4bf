// quillet <plot kind> <plot file>: shows one plot file; started by the plot batches.
#include "viewer/forms/FormPlot.h"
#include "shared/widgets/japanese.h"
#include "shared/widgets/ownedwindow.h"
#include "shared/widgets/programicon.h"
#include "shared/widgets/trappingapp.h"
#include "platform/msg/qt/msg_qt.h"
#include "render/quillet.h"
#include "viewer/rules/renderlib.h"
#include "viewer/rules/simulator.h"
#include "shared/common/programstart.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

// Installs the message service, lets the Viewer judge the arguments, and opens the window only
// when there is a plot to show.
int main(int argc, char** argv)
{
    japanese::BeforeApplication();
    TrappingApplication app(argc, argv);
    japanese::Use(app);
    QApplication::setWindowIcon(ProgramIcon());
    const std::string name = viewer::ProgramName(argc > 0 ? argv[0] : "quillet");
    msg::QtMessages messages;
    // Installed before viewer.Main runs, so that a message raised during the start already has a
    // service to show it.
    msg::install(&messages);
    msg::installSaveDialogs(&messages);
    msg::setProgramTitle(name);
    quillet::SetMessageService(&messages);

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    // The end is immediate: no window is closed and no further event runs.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Qt returns an empty path when it cannot determine a runtime directory.
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    viewer::Viewer viewer(name, runtime.toStdString(),
                          {mdlZvCommon::FileExists, mdlZvCommon::ShellInDir, [] {
                               // _Exit runs no destructors or exit handlers and need not flush the
                               // C streams, so pending output is written out first.
                               std::fflush(nullptr);
                               std::_Exit(0);
                           }});
    const std::optional<std::string> root = viewer::ReadRootDir();
    // The test of root comes first because Main dereferences it. Having nothing to show also ends
    // with exit code 0.
    if (!root || viewer.Main(args, *root) != viewer::Viewer::Started::Show)
        return 0;

    viewer::RenderLibrary library(viewer::RenderLibrary::BesideProgram());
    viewer::FormPlot form(viewer, library);
    // Only now is there a window to own the message boxes.
    messages.setParent(&form);
    form.Form_Init();
    ownedwindow::ShowOnScreen(form);
    return app.exec();
}
