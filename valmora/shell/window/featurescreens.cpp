/*
 * Makes the bed material and vegetation forms and opens one of them at a river and distance. Open
 * reads the record into the rules object the form is made from, then loads the form, fills it,
 * marks it in OpenViewFlags and shows it. The menu state is set last, after that flag.
 */
#include "featurescreens.h"

#include "featureforms.h"
#include "fmdiMain.h"

#include <QApplication>

FeatureScreens::FeatureScreens(Shell& shell, fmdiMain& window)
    : bedMaterial(shell.state, features::ShellDatabases(shell)), vegetation(shell.state, features::ShellDatabases(shell)),
      shell_(shell), window_(window)
{
}

QWidget* FeatureScreens::MakeForm18() { return new Form18(bedMaterial); }

QWidget* FeatureScreens::MakeForm19()
{
    return new Form19(vegetation, [this] {
        shell_.SetMenuState();
        window_.RefreshMenus();
    });
}

PositionTargets::Outcome FeatureScreens::Open(int dispKind, const std::string& river, const std::string& distance)
{
    // Kinds 10 and 11 open the same two forms with editable false.
    const bool editable = dispKind == 2 || dispKind == 3;
    if (dispKind == 2 || dispKind == 10) {
        bedMaterial.Fm18_Read(river, distance);
        // -1 means no record was found; returning here loads no form and leaves flags and menus
        // alone.
        if (bedMaterial.glngKasyoRecInfo == -1) {
            QApplication::restoreOverrideCursor();
            return PositionTargets::Outcome::NotFound;
        }
        if (auto* form = dynamic_cast<Form18*>(window_.LoadScreen(5263)))
            form->Disp(editable);
        shell_.state.OpenViewFlags |= 0x4;
        window_.ShowScreen(5263);
    } else {
        vegetation.Fm19_Read(river, distance);
        if (auto* form = dynamic_cast<Form19*>(window_.LoadScreen(5264)))
            form->Disp(editable);
        shell_.state.OpenViewFlags |= 0x8;
        window_.ShowScreen(5264);
    }
    shell_.SetMenuState();
    window_.RefreshMenus();
    return PositionTargets::Outcome::Opened;
}
