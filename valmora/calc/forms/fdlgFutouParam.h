#pragma once
// The flow options dialog "不等流計算実行": a thin form over FutouParamDialog.
#include "valmora/calc/document/runoptions.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;

// The run options dialogs: what a dialog shows above, the two boxes of FlowOptionBoxes, and
// OK(&O) (default) and ｷｬﾝｾﾙ(&C).
class FlowOptionsDialog : public QDialog {
public:
    QCheckBox* Check1;
    QCheckBox* Check2;
    QPushButton* cmdUpdate;
    QPushButton* cmdClose;

protected:
    FlowOptionsDialog(QWidget* owner, const char* title);
    // The boxes with their captions below `above` (null: nothing), then the buttons, made
    // after `above` so that the tab order runs top to bottom. OK takes the boxes into
    // `rules`, then runs `ok`, the rules' own OK. `form` names the dialog in an error's box.
    void AddBoxes(const std::string& form, FlowOptionBoxes& rules, const char* adjust, const char* deadWater,
                  QWidget* above, const std::function<void()>& ok);
};

// The options of a non-uniform flow run (不等流計算).
class fdlgFutouParam : public FlowOptionsDialog {
public:
    fdlgFutouParam(QWidget* owner, FutouParamDialog& rules);
    // Fills from the document's options, shows modally over the owner; the rules' blnOK
    // tells the caller whether OK was pressed.
    static bool ShowModal(QWidget* owner, clsResult& result, bool plantZeroExists);
};
