/*
 * Lays out the window for inserting a section and exchanges its fields with the NaisoTool rules.
 * OK writes the typed distance and the chosen direction to the rules, runs their command and reads
 * the distance back. Disp does the opposite, copying title, picture and texts from the rules; it
 * is registered as their shown callback. 閉じる hides the window instead of destroying it, so the
 * same form can be shown again.
 */
#include "valmora/interp/forms/form12.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/ground/formparts/formparts.h"
#include "valmora/shell/rules/formrules.h"
#include "shared/widgets/formcallback.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/scrolledform.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Form12::Form12(NaisoTool& rules, std::function<void()> closed, QWidget* parent)
    : QWidget(parent), rules_(rules), closed_(std::move(closed))
{
    setObjectName("Form12");
    setWindowTitle(QString::fromStdString(rules.caption.empty() ? std::string("内挿断面") : rules.caption));
    // It asks with ＯＫ and 閉じる: Return makes the section at the typed distance, Esc closes.
    keyboard::SetDialog(*this);
    // Measures are in twips, 1440 to the inch: 14400 is a width of ten inches.
    setFixedSize(TwipsToPixels(14400), TwipsToPixels(9885));
    QFont gothic("ＭＳ ゴシック");
    gothic.setBold(true);
    // The font is set widget by widget, so one placed without this helper, as Pic1 is, keeps the
    // default font.
    auto place = [&](QWidget* w, int x, int y, int width, int height) {
        w->setFont(gothic);
        w->setGeometry(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(width), TwipsToPixels(height));
    };
    auto label = [&](const char* text, int x, int y, int width) { place(new QLabel(text, this), x, y, width, 255); };
    label("表示中断面の", 120, 600, 1400);
    Combo1 = new QComboBox(this);
    Combo1->addItems({"上流", "下流"});
    Combo1->setCurrentIndex(0);
    place(Combo1, 1560, 480, 1200, 360);
    Text1 = new QLineEdit(this);
    // The limit also cuts text set by code: a longer offset from the rules is shown shortened, and
    // the next OK sends back the short form.
    Text1->setMaxLength(10);
    place(Text1, 120, 1080, 1200, 360);
    label("ｍ", 1440, 1200, 400);
    label("に新規断面を作成", 120, 1680, 2600);
    Pic1 = new surface::SurfaceWidget(this);
    Pic1->setObjectName("Pic1");
    Pic1->setGeometry(TwipsToPixels(3000), TwipsToPixels(120), TwipsToPixels(NaisoTool::kPicWidth),
                      TwipsToPixels(NaisoTool::kPicHeight));
    label("河川名", 3480, 9360, 900);
    Text2 = new QLineEdit(this);
    Text2->setReadOnly(true);
    place(Text2, 4440, 9360, 2400, 315);
    label("距離", 7080, 9360, 800);
    Text3 = new QLineEdit(this);
    Text3->setReadOnly(true);
    place(Text3, 7920, 9360, 1100, 315);
    label("ｋｍ", 9120, 9360, 500);
    Command1 = new QPushButton("ＯＫ", this);
    place(Command1, 11040, 9360, 1455, 375);
    Command1->setDefault(true);
    Command2 = new QPushButton("閉じる", this);
    place(Command2, 12720, 9360, 1455, 375);

    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form12.Command1_Click", [this] {
        // Both inputs must reach the rules before Command1_Click, which takes no arguments.
        rules_.offset = Text1->text().toStdString();
        rules_.direction = Combo1->currentText().toStdString();
        {
            const Hourglass hourglass;
            rules_.Command1_Click();
        }
        Text1->setText(QString::fromStdString(rules_.offset));
        // Optional. It runs after every OK that returns normally, without a test of whether rows
        // were really stored.
        if (StoredRowsChanged)
            StoredRowsChanged();
    }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form12.Command2_Click", [this] {
        hide();
        if (closed_)
            closed_();
    }));
    // Set last, once every widget that Disp fills exists. The lambda holds a bare this, so it must
    // not be called after the form is gone.
    rules_.shown = formcallback::EndingWith(*this, [this] { Disp(); });
    formparts::FixedBorder(*this);
    scrolledform::ScrollWhenSmall(*this, Pic1);
}

void Form12::Disp()
{
    // Unlike the constructor, this has no fallback title: an empty caption in the rules empties
    // the title.
    setWindowTitle(QString::fromStdString(rules_.caption));
    Pic1->List() = rules_.picture;
    Pic1->Refresh();
    Text1->setText(QString::fromStdString(rules_.offset));
    Text2->setText(QString::fromStdString(rules_.shownRiver));
    Text3->setText(QString::fromStdString(rules_.shownDistance));
}
