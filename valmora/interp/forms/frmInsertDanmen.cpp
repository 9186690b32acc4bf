/*
 * Lays out the automatic insertion dialog in code and carries values between its widgets and the
 * rules object, which holds the real state. Picking a river or pressing 内挿実行 goes through busy(),
 * which runs one rule and then has showRules() copy the rules' fields back over the widgets. Text
 * typed in the boxes therefore counts only once cmdOK_Click() has copied it into the rules.
 * Show2() builds both objects on the stack and blocks until the dialog closes.
 */
#include "valmora/interp/forms/frmInsertDanmen.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/trappedslot.h"

#include "shared/widgets/MSFlexGrid.h"
#include "platform/print/fontmap.h"
#include "shared/widgets/hourglass.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// 1440 twips to the inch at the screen's 96 dots.
int twips(int t) { return t * 96 / 1440; }

} // namespace

// Keeps a reference to the rules, so they must outlive the dialog. The widgets are made without a
// parent; the layouts give them one.
frmInsertDanmen::frmInsertDanmen(QWidget* owner, frmInsertDanmenRules& rules)
    : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), rules_(rules)
{
    setWindowTitle("断面挿入区間入力画面");
    QFont font(fonts::Family("ＭＳ Ｐゴシック"));
    font.setPointSizeF(9.75);
    setFont(font);
    // 9615 twips * 96 / 1440 = 641 pixels wide and 5955 * 96 / 1440 = 397 high.
    setFixedSize(twips(9615), twips(5955));

    txtStartKukan = new QLineEdit;
    txtEndKukan = new QLineEdit;
    txtKyori = new QLineEdit;
    Check1 = new QCheckBox("植生直下流に発生する死水域を考慮する。");
    cmdOK = new QPushButton("内挿実行");
    auto* frame = new QGroupBox("内挿区間設定");
    auto* boxes = new QGridLayout(frame);
    boxes->addWidget(new QLabel("設定区間From(km):"), 0, 0);
    boxes->addWidget(txtStartKukan, 0, 1);
    boxes->addWidget(new QLabel("設定区間To(km):"), 1, 0);
    boxes->addWidget(txtEndKukan, 1, 1);
    boxes->addWidget(new QLabel("内挿距離(m):"), 2, 0);
    boxes->addWidget(txtKyori, 2, 1);
    boxes->addWidget(Check1, 3, 0, 1, 2);
    boxes->addWidget(cmdOK, 4, 1, Qt::AlignRight);

    // chooseRiver() reads the name back from the item's text, so an item must hold exactly the
    // name the rules gave.
    dblstRiver = new QListWidget;
    for (const auto& river : rules_.Rivers())
        dblstRiver->addItem(QString::fromStdString(river));
    auto* rivers = new QVBoxLayout;
    rivers->addWidget(new QLabel("河川名:"));
    rivers->addWidget(dblstRiver);

    MSFlexGrid1 = new MSFlexGrid;
    MSFlexGrid1->Cols(4);
    const char* headers[] = {"設定区間From(km)", "設定区間To(km)", "内挿距離(m)", "死水域を考慮する。"};
    for (int c = 0; c < 4; ++c) {
        MSFlexGrid1->TextMatrix(0, c, headers[c]);
        // The headings' format string right-aligns every one of them.
        MSFlexGrid1->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Each column as wide as its heading, as the headings' format string sets them.
    MSFlexGrid1->resizeColumnsToContents();

    cmdCancel = new QPushButton("閉じる");
    auto* top = new QHBoxLayout;
    top->addLayout(rivers);
    top->addWidget(frame);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(MSFlexGrid1);
    layout->addLayout(bottom);

    choicelists::FollowChoice(*dblstRiver, "frmInsertDanmen.dblstRiver_Click", [this](int row) { chooseRiver(row); });
    connect(cmdOK, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmInsertDanmen.cmdOK_Click", [this] { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The rules set their opening state first; showRules() then copies it, so the reverse order
    // would show the state from before Show2().
    rules_.Show2();
    showRules();
}

template <class F> void frmInsertDanmen::busy(F&& f)
{
    {
        // The inner scope ends the hourglass before showRules() redraws the widgets.
        const Hourglass hourglass;
        cmdOK->setEnabled(false);
        cmdCancel->setEnabled(false);
        f();
        cmdOK->setEnabled(true);
        cmdCancel->setEnabled(true);
    }
    showRules();
}

void frmInsertDanmen::showRules()
{
    txtStartKukan->setText(QString::fromStdString(rules_.txtStartKukan));
    txtEndKukan->setText(QString::fromStdString(rules_.txtEndKukan));
    txtKyori->setText(QString::fromStdString(rules_.txtKyori));
    Check1->setChecked(rules_.deadZone == 1);
    MSFlexGrid1->Redraw(false);
    // Cuts the grid back to its heading row, so a repeated call replaces the intervals instead of
    // adding to them. One registered interval gives Rows() == 2.
    MSFlexGrid1->Rows(1);
    for (const auto& row : rules_.grid)
        MSFlexGrid1->AddItem(row[0] + "\t" + row[1] + "\t" + row[2] + "\t" + row[3]);
    MSFlexGrid1->Redraw(true);
}

void frmInsertDanmen::chooseRiver(int row)
{
    // The rules keep a river once one is chosen: a choice undone (ctrl+click) puts it back.
    if (row < 0) {
        if (riverRow_ >= 0)
            dblstRiver->setCurrentRow(riverRow_);
        return;
    }
    riverRow_ = row;
    const std::string river = dblstRiver->item(row)->text().toStdString();
    busy([&] { rules_.dblstRiver_Click(river); });
}

void frmInsertDanmen::cmdOK_Click()
{
    // The rules read their own fields, not the widgets, and busy() ends by overwriting the boxes
    // from those fields. Without these copies the typed values would be lost.
    rules_.txtStartKukan = txtStartKukan->text().toStdString();
    rules_.txtEndKukan = txtEndKukan->text().toStdString();
    rules_.txtKyori = txtKyori->text().toStdString();
    rules_.deadZone = Check1->isChecked() ? 1 : 0;
    busy([&] { rules_.cmdOK_Click(); });
}

void frmInsertDanmen::Show2(QWidget* owner, AutoDanmen::Databases db, jet::Database& index, SectionKind kind, std::int16_t& insertMode,
                            std::int16_t& naisoDone)
{
    // Declared before the dialog, so the rules are destroyed after it.
    frmInsertDanmenRules rules(db, index, kind, insertMode, naisoDone);
    frmInsertDanmen dialog(owner, rules);
    // The size is fixed in the constructor, so the dialog can be centred before it is first shown.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
}
