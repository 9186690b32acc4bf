/*
 * Lays out the dialog for one bed material sample and passes its values as text between the
 * widgets and a ZairyoEditor. The constructor builds the boxes first, then gives AddMoveColumn two
 * callbacks: typed() reads the boxes for the editor, Show() redraws them from it. The form keeps
 * no copy of the values itself. Show() and typed() mirror each other field by field, so a value
 * added to one has to be added to the other.
 */
#include "pellock/forms/frmZairyo.h"
#include "shared/widgets/keyboard.h"

#include "pellock/forms/editorsupport.h"
#include "pellock/forms/formsupport.h"
#include "shared/common/bedsample.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

using pellockforms::Q;
using pellockforms::S;

frmZairyo::frmZairyo(pellock::ZairyoEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    pellockforms::DialogFrame(this, "河床材料修正");
    auto* grid = new QGridLayout(this);
    auto box = [this] { return pellockforms::ValueBox(this); };
    txtRiverName = pellockforms::RiverNameBox(this);
    txtDistance = box();
    Combo1 = new QComboBox(this);
    Combo1->addItems({QStringLiteral("左岸"), QStringLiteral("右岸")});
    txtPosition = box();
    // Each box as its refusals name it.
    keyboard::NameBox(*txtDistance, "距離標");
    keyboard::NameBox(*txtPosition, "採取位置");
    pellockforms::LabelledRows rows{grid};
    rows.add(QStringLiteral("河川名"), txtRiverName);
    rows.add(QStringLiteral("距離"), txtDistance, QStringLiteral("km"));
    rows.add(QStringLiteral("採取位置"), Combo1, QStringLiteral("から"));
    rows.add(QString(), txtPosition, QStringLiteral("ｍ"));
    const char* const grains[] = {"（ｄ１０）", "（ｄ２０）", "（ｄ３０）", "（ｄ４０）", "（ｄ５０）",
                                  "（ｄ６０）", "（ｄ７０）", "（ｄ８０）", "（ｄ９０）", "（ｄ１００）"};
    // The index ties together the box, its caption and its refusal name: i = 4 gives （ｄ５０） and
    // kColumns[4]. The loop has to run before Show(), which writes through all ten pointers.
    for (std::size_t i = 0; i < 10; ++i) {
        txtGrains[i] = box();
        keyboard::NameBox(*txtGrains[i], bedsample::kColumns[i]);
        rows.add(QStringLiteral("粒径加積") + QString::fromUtf8(grains[i]), txtGrains[i], QStringLiteral("mm"));
    }
    txtMean = box(), txtRepresentative = box(), txtDensity = box();
    // The column names go on after the grain sizes, which take 0 to 9, so the mean is 10 and the
    // representative size 11.
    keyboard::NameBox(*txtMean, bedsample::kColumns[10]);
    keyboard::NameBox(*txtRepresentative, bedsample::kColumns[11]);
    keyboard::NameBox(*txtDensity, bedsample::kColumns[bedsample::kDensity]);
    rows.add(QStringLiteral("平均粒径"), txtMean, QStringLiteral("mm"));
    rows.add(QStringLiteral("代表粒径"), txtRepresentative, QStringLiteral("mm"));
    rows.add(QStringLiteral("密度"), txtDensity, QStringLiteral("mm"));
    AddMoveColumn(this, grid, 3, editor_, [this] { return typed(); }, [this] { Show(); });
    Show();
    pellockforms::CentreOnScreen(this);
}

void frmZairyo::Show()
{
    const auto b = editor_.Boxes();
    pellockforms::ShowRiverName(txtRiverName, editor_.RiverName());
    txtDistance->setText(Q(b.distance));
    Combo1->setCurrentIndex(b.bank);
    txtPosition->setText(Q(b.position));
    for (std::size_t i = 0; i < 10; ++i)
        txtGrains[i]->setText(Q(b.grains[i]));
    txtMean->setText(Q(b.mean));
    txtRepresentative->setText(Q(b.representative));
    txtDensity->setText(Q(b.density));
}

pellock::ZairyoBoxes frmZairyo::typed() const
{
    pellock::ZairyoBoxes b;
    b.distance = S(txtDistance->text());
    // Whatever is not the second entry counts as 左岸, so a combo with nothing chosen (index -1)
    // gives 0 and not a bank that does not exist.
    b.bank = Combo1->currentIndex() == 1 ? 1 : 0;
    b.position = S(txtPosition->text());
    for (std::size_t i = 0; i < 10; ++i)
        b.grains[i] = S(txtGrains[i]->text());
    b.mean = S(txtMean->text());
    b.representative = S(txtRepresentative->text());
    b.density = S(txtDensity->text());
    return b;
}
