#pragma once
// The feature records inside the main window: the vegetation and bed material forms that
// the position search opens (screens 5263 and 5264).
#include "bedmaterial.h"
#include "form7rules.h"
#include "vegetation.h"

class QWidget;
class fmdiMain;
struct Shell;

class FeatureScreens {
public:
    FeatureScreens(Shell& shell, fmdiMain& window);

    Form18Rules bedMaterial;
    Form19Rules vegetation;

    QWidget* MakeForm18();
    QWidget* MakeForm19();
    // The position search's ＯＫ for kinds 2, 3, 10 and 11.
    PositionTargets::Outcome Open(int dispKind, const std::string& river, const std::string& distance);

private:
    Shell& shell_;
    fmdiMain& window_;
};
