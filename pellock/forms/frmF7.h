#pragma once
// The vegetation import dialog: the import dialog with the year list "測量年度", filled
// from the chosen file's years; replace mode deletes the river's patches of that year
// (of every year when it is empty).
#include "pellock/forms/frmF1.h"
#include "pellock/rules/registration/vegetation.h"

class QComboBox;

// The vegetation (植生) import dialog.
class frmF7 : public frmF1 {
public:
    frmF7(pellock::PellockState& state, pellock::VegetationImport& kind, QWidget* parent = nullptr);
    QComboBox* Combo1;
};
