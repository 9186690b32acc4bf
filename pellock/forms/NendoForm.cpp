/*
 * Asks for a survey year and leaves the answer in Year. OK passes the typed text and the current
 * year to NendoFormRules and accepts the dialog once a year comes back; a refusal leaves it open
 * for another try. Cancel also asks the rules first, so the dialog can stay open after it.
 */
#include "pellock/forms/NendoForm.h"
#include "shared/widgets/trappedslot.h"

#include "pellock/forms/formsupport.h"
#include "pellock/rules/registration/surveyyear.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

NendoForm::NendoForm(QWidget* parent) : QDialog(parent)
{
    pellockforms::DialogFrame(this, "測量年度入力");
    auto* grid = new QGridLayout(this);
    Text1 = new QLineEdit(QString::number(pellock::NendoFormRules::CurrentYear()), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    grid->addWidget(new QLabel(QStringLiteral("測量年度を入力してください。")), 0, 0, 1, 3);
    grid->addWidget(Text1, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("年")), 1, 1);
    grid->addWidget(cmdOK, 2, 1);
    grid->addWidget(cmdCancel, 2, 2);
    connect(cmdOK, &QPushButton::clicked, this, trappedslot::TrappedSlot("NendoForm.cmdOK_Click", [this] {
                // The test is whether the optional holds a year, not its value. A refused entry
                // empties Year and the form stays.
                Year = pellock::NendoFormRules::cmdOK_Click(pellockforms::S(Text1->text()),
                                                            pellock::NendoFormRules::CurrentYear());
                if (Year)
                    accept();
            }));
    connect(cmdCancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("NendoForm.cmdCancel_Click", [this] {
                if (pellock::NendoFormRules::cmdCancel_Click())
                    reject();
            }));
    // Centred across, its lower edge at nine tenths of the screen's height.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Relies on adjustSize() having set the size. On a 1920 by 1080 screen a 400 by 150 form
        // goes to x = 760 and y = 972 - 150 = 822.
        move(area.x() + (area.width() - frameGeometry().width()) / 2,
             area.y() + area.height() * 9 / 10 - frameGeometry().height());
    }
}
