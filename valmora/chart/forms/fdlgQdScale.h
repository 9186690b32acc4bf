#pragma once
// The modal dialog "ｽｹｰﾙ": the six axis limits around a sketch of the plot area.
#include "valmora/chart/rules/qdscale.h"

#include <QDialog>

class QLineEdit;

// The H-Q chart's axis scales.
class fdlgQdScale : public QDialog {
public:
    explicit fdlgQdScale(QWidget* owner = nullptr);

    bool blnOK = false;

    // Fills the boxes from the axes and runs the dialog; returns when it hides.
    void ShowModal(QWidget* frmOwner, colQdAxes& objDoc);
    // Fills the boxes without showing the dialog.
    void DispScale(colQdAxes& objDoc);
    QLineEdit* Box(int number) const { return boxes_[number - 1]; } // Text1 … Text6

    // "OK(&O)": checks all three axes, stores the limits and hides; stays open on a failure.
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    QdScaleTexts texts() const;
    QLineEdit* boxes_[6] = {};
    colQdAxes* axes_ = nullptr;
};
