/*
 * Chooses a kind of river structure, edits structures of a known kind, and gives a kind to those
 * of unknown kind. The chooser writes the kind into the shared PellockState and keeps the
 * information text for whoever opened it. The two editing forms hold only a reference to an editor
 * object that owns the current record: Show copies its values into the boxes, and the buttons pass
 * moves and input back to it. The editor must therefore outlive its form.
 */
#include "pellock/forms/structureforms.h"
#include "shared/widgets/keyboard.h"
#include "pellock/rules/correction/boxchecks.h"
#include "shared/widgets/trappedslot.h"

#include "pellock/forms/editorsupport.h"
#include "pellock/forms/formsupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using pellockforms::Q;
using pellockforms::S;

frmKouzou::frmKouzou(pellock::PellockState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    pellockforms::DialogFrame(this, "構造物選択");
    auto* grid = new QGridLayout(this);
    // The number stored for a kind is not its position in the list: 落差工 is third but stored as 4,
    // 潜水橋 is fourth but stored as 3.
    const std::pair<const char*, int> kinds[] = {{"堰", 1}, {"橋脚", 2}, {"落差工", 4}, {"潜水橋", 3}, {"不明", 0}};
    int row = 0;
    for (const auto& [caption, kind] : kinds) {
        auto* option = new QRadioButton(QString::fromUtf8(caption), this);
        // Writes the kind into the shared state on the click itself, before OK. The number is
        // copied into the slot because the kinds array ends with the constructor.
        connect(option, &QRadioButton::clicked, this, trappedslot::TrappedSlot("frmKouzou.Option1_Click", [this, k = kind] { state_.gintStructureKind = std::int16_t(k); }));
        grid->addWidget(option, row++, 0, 1, 2);
        Options.push_back(option);
    }
    cmdOk = new QPushButton(QStringLiteral("ＯＫ"), this);
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    grid->addWidget(cmdOk, row, 0);
    grid->addWidget(cmdCancel, row, 1);
    connect(cmdOk, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmKouzou.cmdOk_Click", [this] {
        // Works from the state, not from the buttons. Without a text the chooser stays open;
        // otherwise InfoText is set before accept(), so it is ready when the dialog returns.
        if (auto text = pellock::KouzouChooserOk(state_.gintStructureKind)) {
            InfoText = *text;
            accept();
        }
    }));
    connect(cmdCancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmKouzou.cmdCancel_Click", [this] {
        // Undoes what an option click has already stored. The 不明 option also stores 0, so only the
        // dialog's result tells a cancel from that choice.
        state_.gintStructureKind = 0;
        reject();
    }));
    pellockforms::CentreOnScreen(this);
}

// One form serves several kinds: title and item boxes come from the editor's type. The item boxes
// must all exist before Show, which fills them by index.
StructureEditorForm::StructureEditorForm(pellock::KouzouEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    const pellock::KouzouType& type = editor_.Type();
    pellockforms::DialogFrame(this, type.caption);
    auto* grid = new QGridLayout(this);
    lblTitle = new QLabel(QString::fromUtf8(type.title), this);
    txtRiverName = pellockforms::RiverNameBox(this);
    Text2 = pellockforms::ValueBox(this);
    keyboard::NameBox(*Text2, "距離標");
    Text3 = new QLineEdit(this);
    Text3->setMaxLength(20);
    grid->addWidget(lblTitle, 0, 0, 1, 3);
    pellockforms::LabelledRows rows{grid, 1};
    rows.add(QStringLiteral("河川名"), txtRiverName);
    rows.add(QStringLiteral("距離"), Text2, QStringLiteral("km"));
    rows.add(QStringLiteral("構造物名"), Text3);
    // The boxes follow the order of type.items; Show and typed rely on this, as they match values
    // to boxes by position alone.
    for (const pellock::KouzouItem& item : type.items) {
        txtItems.push_back(pellockforms::ValueBox(this));
        keyboard::NameBox(*txtItems.back(), pellock::RefusedBox(item.message));
        rows.add(QString::fromUtf8(item.label), txtItems.back(), QString::fromUtf8(item.unit));
    }
    // The move buttons get two callbacks: one reads the boxes as typed, the other redisplays the
    // form from the editor.
    AddMoveColumn(this, grid, 3, editor_, [this] { return typed(); }, [this] { Show(); });
    Show();
    pellockforms::CentreOnScreen(this);
}

// Overwrites anything typed with the editor's values. The editor must deliver at least as many
// items as there are item boxes.
void StructureEditorForm::Show()
{
    const auto b = editor_.Boxes();
    pellockforms::ShowRiverName(txtRiverName, editor_.RiverName());
    Text2->setText(Q(b.distance));
    Text3->setText(Q(b.name));
    for (std::size_t i = 0; i < txtItems.size(); ++i)
        txtItems[i]->setText(Q(b.items[i]));
}

// Returns the texts unchecked and unconverted, items in box order, so judging them is left to the
// editor.
pellock::KouzouBoxes StructureEditorForm::typed() const
{
    pellock::KouzouBoxes b{S(Text2->text()), S(Text3->text()), {}};
    for (QLineEdit* item : txtItems)
        b.items.push_back(S(item->text()));
    return b;
}

frmFumei::frmFumei(pellock::FumeiEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    pellockforms::DialogFrame(this, "河川構造物（不明）");
    auto* grid = new QGridLayout(this);
    txtRiverName = pellockforms::RiverNameBox(this);
    Text3 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    // River, distance and name are for display only; the kind is the one thing this form can
    // change.
    for (QLineEdit* box : {txtRiverName, Text3, Text2})
        box->setReadOnly(true);
    cboType = new QComboBox(this);
    // The position in this list is what goes to Ok and comes from TypePosition. It differs from
    // the numbers frmKouzou stores: 落差工 is at position 3 here but 4 there, so the two must not be
    // mixed.
    cboType->addItems({QStringLiteral("不明"), QStringLiteral("堰"), QStringLiteral("橋脚"), QStringLiteral("落差工"),
                       QStringLiteral("潜水橋")});
    grid->addWidget(new QLabel(QStringLiteral("河川構造物  不明")), 0, 0, 1, 3);
    const std::pair<const char*, QWidget*> rows[] = {
        {"河川名", txtRiverName}, {"距離", Text3}, {"構造物名", Text2}, {"構造物種別", cboType}};
    int row = 1;
    for (const auto& [label, widget] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        grid->addWidget(widget, row++, 1);
    }
    // Row 2 is the distance row, as the rows above start at 1 with the river name.
    grid->addWidget(new QLabel(QStringLiteral("km")), 2, 2);
    cmdUp = new QPushButton(QStringLiteral("上流"), this);
    cmdDown = new QPushButton(QStringLiteral("下流"), this);
    cmdOk = new QPushButton(QStringLiteral("ＯＫ"), this);
    cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdUp, cmdDown, cmdOk, cmdCancel})
        buttons->addWidget(b);
    grid->addLayout(buttons, row, 0, 1, 3);
    auto after = [this] { Show(); };
    // A move does not pass on the kind selected in cboType; Show then sets the box to the new
    // record's kind, so a selection not confirmed with OK is dropped.
    connect(cmdUp, &QPushButton::clicked, this, trappedslot::TrappedSlot("StructureEditorForm.cmdUp_Click", [this, after] {
                editor_.Up();
                after();
            }));
    connect(cmdDown, &QPushButton::clicked, this, trappedslot::TrappedSlot("StructureEditorForm.cmdDown_Click", [this, after] {
                editor_.Down();
                after();
            }));
    // A refused re-typing has shown its box; the form stays as it is.
    connect(cmdOk, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("frmFumei.cmdOk_Click", pellockforms::Command([this] { return editor_.Ok(cboType->currentIndex()); }, [] {})));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Show();
    pellockforms::CentreOnScreen(this);
}

void frmFumei::Show()
{
    pellockforms::ShowRiverName(txtRiverName, editor_.RiverName());
    Text3->setText(Q(editor_.Distance()));
    Text2->setText(Q(editor_.Name()));
    cboType->setCurrentIndex(editor_.TypePosition());
}
