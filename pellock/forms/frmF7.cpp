/*
 * Adds a survey year to the import dialog. A change of the river text rereads the chosen file and
 * lists the years found for that river, and a check before the run hands the year to the import
 * kind, or an empty one when not replacing.
 */
#include "pellock/forms/frmF7.h"

#include "platform/files/files.h"
#include "pellock/forms/formsupport.h"
#include "pellock/rules/registration/modulemain.h"
#include "pellock/rules/registration/riverfile.h"
#include "shared/widgets/trappedslot.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <fstream>
#include <iterator>

using pellockforms::Q;
using pellockforms::S;

frmF7::frmF7(pellock::PellockState& state, pellock::VegetationImport& kind, QWidget* parent)
    : frmF1(state, kind, "植生データ読み込み", parent)
{
    AllowUpdateMode();
    Combo1 = new QComboBox(this);
    Combo1->setEditable(true);
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(new QLabel(QStringLiteral("測量年度")), 5, 0);
    grid->addWidget(Combo1, 5, 1);
    // The chooser fills the river box last: the years follow it.
    connect(Text2, &QLineEdit::textChanged, this, trappedslot::TrappedSlot("frmF7.Text2_Change", [this] {
        Combo1->clear();
        std::ifstream in(files::resolve(S(Text1->text())), std::ios::binary);
        const auto lines = riverfile::SplitLines(std::string(std::istreambuf_iterator<char>(in), {}));
        for (const auto& year : pellock::FileYears(lines, S(Text2->text())))
            Combo1->addItem(Q(year));
        // The first entry added to an empty list becomes current, so this clears it and no year is
        // preset.
        Combo1->setCurrentIndex(-1);
    }));
    Rules().SetPreRunCheck([this, &kind](bool replace) {
        const std::string year = S(Combo1->currentText());
        if (replace && !pellock::VegetationImport::YearAcceptable(year))
            return ModuleMain::Refuse("測量年度が不正です。");
        // Set in both modes, so a replace run for 1998 leaves no year behind for a later update
        // run.
        kind.SetDeleteYear(replace ? year : "");
        return true;
    });
    // Centred again, since the base constructor did so before row 5 existed.
    pellockforms::CentreOnScreen(this);
}
