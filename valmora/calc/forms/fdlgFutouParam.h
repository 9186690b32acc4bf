#pragma once
// The flow options dialog "不等流計算実行": a thin form over FutouParamDialog.
#include "runoptions.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

class fdlgFutouParam : public QDialog {
public:
    fdlgFutouParam(QWidget* owner, FutouParamDialog& rules);
    // Fills from the document's options, shows modally over the owner; the rules' blnOK
    // tells the caller whether OK was pressed.
    static bool ShowModal(QWidget* owner, clsResult& result, bool plantZeroExists);

    QCheckBox* Check1;
    QCheckBox* Check2;
    QPushButton* cmdUpdate;
    QPushButton* cmdClose;

private:
    FutouParamDialog& rules_;
};
