/*
 * Runs the two dead-zone windows, a list of points and a settings window for the chosen point, and
 * switches between them. A search fills the list; choosing a row loads the point into the settings
 * rules and shows that window; 設定 or キャンセル hides it and brings back the refilled list. The windows
 * know each other only through callbacks, which ShisuiScreens supplies along with the rules
 * objects they share. It makes the windows on first need and deletes them at the end.
 */
#include "valmora/interp/forms/shisuiforms.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/ground/formparts/formparts.h"
#include "valmora/shell/rules/formrules.h"
#include "shared/widgets/hourglass.h"
#include "platform/msg/msg.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

void place(QWidget* w, int x, int y, int width, int height)
{
    w->setGeometry(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(width), TwipsToPixels(height));
}

// Shows a form with the frame it sits in, when it has one.
void Reveal(QWidget* form, bool topLeft = false)
{
    // The frame is the form's parent widget, null when the form stands alone; then showing the
    // form is enough.
    QWidget* frame = form->parentWidget();
    form->show();
    if (!frame)
        return;
    if (topLeft)
        frame->move(0, 0);
    frame->show();
    // An already visible frame may lie behind others, and showing it again would not bring it
    // forward.
    frame->raise();
}

void Conceal(QWidget* form)
{
    form->hide();
    if (QWidget* frame = form->parentWidget())
        frame->hide();
}

// Unloads a form with the frame it sits in, when it has one, so that no empty frame stays.
void Unload(QWidget* form)
{
    if (!form)
        return;
    QWidget* frame = form->parentWidget();
    // Deleting the frame also deletes the form as its child, so exactly one of the two is deleted
    // here.
    delete (frame ? frame : form);
}


} // namespace

FormShisuiSet::FormShisuiSet(FormShisuiSetRules& rules, std::function<void()> showList, QWidget* parent)
    : QWidget(parent), rules_(rules), showList_(std::move(showList))
{
    setObjectName("FormShisuiSet");
    setWindowTitle("死水域設定");
    setFixedSize(TwipsToPixels(11280), TwipsToPixels(8400));
    Picture1 = new surface::SurfaceWidget(this);
    Picture1->setObjectName("Picture1");
    place(Picture1, 120, 120, int(FormShisuiSetRules::kPicWidth), int(FormShisuiSetRules::kPicHeight));
    auto label = [&](const char* text, int x, int y, int width) { place(new QLabel(text, this), x, y, width, 255); };
    auto box = [&](int x, int y, int width) {
        auto* t = new QLineEdit(this);
        t->setReadOnly(true);
        place(t, x, y, width, 285);
        return t;
    };
    label("河川名", 8160, 240, 855);
    Text1 = box(8160, 520, 2880);
    label("距離", 8160, 960, 855);
    Text2 = box(8160, 1240, 1500);
    label("ｋｍ", 9780, 1240, 495);
    Text3 = box(8160, 1720, 1500);
    // Makes the two choices for one side and returns them through the reference parameters. The
    // buttons are children of the group box, so each pair is exclusive by itself and their
    // positions count from the box's corner.
    auto frame = [&](const char* caption, int y, QRadioButton*& on, QRadioButton*& off) {
        auto* f = new QGroupBox(caption, this);
        place(f, 8160, y, 2880, 1200);
        on = new QRadioButton("死水域にする", f);
        off = new QRadioButton("死水域にしない", f);
        place(on, 120, 300, 2600, 300);
        place(off, 120, 720, 2600, 300);
        return f;
    };
    Frame1 = frame("上流側", 2400, Option1, Option2);
    Frame2 = frame("下流側", 3840, Option3, Option4);
    Command1 = new QPushButton("設定", this);
    place(Command1, 8160, 5520, 1335, 375);
    Command2 = new QPushButton("キャンセル", this);
    place(Command2, 9660, 5520, 1335, 375);
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormShisuiSet.Command1_Click", [this] {
        bool changed = false;
        {
            const Hourglass hourglass;
            // Either 死水域にする button makes this true. With 死水域にしない chosen, or nothing, it is false.
            changed = rules_.Apply(Option1->isChecked() || Option3->isChecked());
        }
        // The window stays open when Apply() reports no change. The hourglass is already gone by
        // then.
        if (changed)
            leave();
    }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormShisuiSet.Command2_Click", [this] { leave(); }));
    formparts::FixedBorder(*this, formparts::ControlBox::CloseOnly);
}

void FormShisuiSet::Display()
{
    // Copies what the rules hold now, so their own Display() must have loaded the point first, as
    // FormShisuiList::choose() does.
    Picture1->List() = rules_.picture;
    Picture1->Refresh();
    Text1->setText(QString::fromStdString(rules_.shownRiver));
    Text2->setText(QString::fromStdString(rules_.shownDistance));
    Text3->setText(QString::fromStdString(rules_.shownBank));
    const auto& o = rules_.options;
    Frame1->setEnabled(o.upstreamSide);
    Frame2->setEnabled(o.downstreamSide);
    // Radio buttons of a frame exclude each other; all four are cleared first.
    for (QRadioButton* b : {Option1, Option2, Option3, Option4}) {
        // Qt does not let the checked button of an exclusive group be unchecked directly. Without
        // switching the rule off, a choice from the previous point would stay when the new point
        // sets none.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    Option1->setChecked(o.upstreamDeadZone);
    Option2->setChecked(o.upstreamNoDeadZone);
    Option3->setChecked(o.downstreamDeadZone);
    Option4->setChecked(o.downstreamNoDeadZone);
    Reveal(this, true);
}

void FormShisuiSet::leave()
{
    // Hidden first, then the callback refills and shows the list. Both buttons end here, so キャンセル
    // returns to the list too.
    Conceal(this);
    if (showList_)
        showList_();
}

FormShisuiList::FormShisuiList(FormShisuiListRules& rules, FormShisuiSetRules& setRules, std::function<void()> showSet,
                               QWidget* parent)
    : QWidget(parent), rules_(rules), setRules_(setRules), showSet_(std::move(showSet))
{
    setObjectName("FormShisuiList");
    setWindowTitle("急拡・急縮地点リスト");
    setFixedSize(TwipsToPixels(7200), TwipsToPixels(5400));
    QFont gothic("ＭＳ ゴシック");
    gothic.setPointSizeF(9);
    // The heading and the lines are columns made with spaces, so a substitute font must be
    // monospaced as well.
    gothic.setStyleHint(QFont::Monospace);
    Label1 = new QLabel("河川名              距離  左右岸  急拡縮  死水域", this);
    Label1->setFont(gothic);
    place(Label1, 120, 120, 6960, 255);
    List1 = new QListWidget(this);
    List1->setFont(gothic);
    place(List1, 120, 400, 6960, 4200);
    Command1 = new QPushButton("選択", this);
    place(Command1, 3960, 4800, 1335, 375);
    Command2 = new QPushButton("閉じる", this);
    place(Command2, 5640, 4800, 1335, 375);
    connect(Command1, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("FormShisuiList.Command1_Click", [this] { choose(); }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormShisuiList.Command2_Click", [this] { Conceal(this); }));
    formparts::FixedBorder(*this, formparts::ControlBox::CloseOnly);
}

void FormShisuiList::SetList()
{
    // Row n of the list has to be line n of the rules, because choose() passes the row number on
    // to Select().
    List1->clear();
    for (const auto& line : rules_.lines)
        List1->addItem(QString::fromStdString(line));
}

void FormShisuiList::choose()
{
    // After ctrl+click an item can be current without being selected. That counts as no choice and
    // goes to the rules as -1.
    const int row = List1->currentItem() && List1->currentItem()->isSelected() ? List1->currentRow() : -1;
    // The choice may answer with a box, which comes without the hourglass.
    if (rules_.Select(row) != FormShisuiListRules::Choice::Chosen)
        return;
    bool shown = false;
    {
        const Hourglass hourglass;
        // Chosen() is dereferenced only after Select() has answered Chosen.
        shown = setRules_.Display(*rules_.Chosen());
    }
    if (!shown) {
        // The point's section went since the search: the list stays for another choice.
        msg::box(kShisuiNoSectionText);
        return;
    }
    // The settings window appears before the list goes, and it shows the point setRules_ has just
    // loaded.
    if (showSet_)
        showSet_();
    Conceal(this);
}

ShisuiScreens::ShisuiScreens(jet::Workspace& ws, FormShisuiListRules::DbGetter work, FormShisuiListRules::DbGetter index,
                             std::function<std::optional<SectionKind>()> danmenKind, std::function<void(QWidget*)> addChild)
    : listRules(ws, std::move(work), std::move(index), std::move(danmenKind)), setRules(listRules),
      addChild_(std::move(addChild))
{
}

ShisuiScreens::~ShisuiScreens()
{
    // A window that was not made is null and is skipped. The windows' callbacks point at this
    // object, so they must not outlive it.
    Unload(set_);
    Unload(list_);
}

FormShisuiList& ShisuiScreens::madeList()
{
    if (!list_) {
        // The callback asks for the other window only when it runs. madeSet() does the same in
        // return, so making one window does not start making the other.
        list_ = new FormShisuiList(listRules, setRules, [this] { madeSet().Display(); });
        if (addChild_)
            addChild_(list_);
    }
    return *list_;
}

FormShisuiSet& ShisuiScreens::madeSet()
{
    if (!set_) {
        set_ = new FormShisuiSet(setRules, [this] {
            FormShisuiList& list = madeList();
            // The settings may have altered the points, so the list is refilled from the rules
            // before it is shown.
            list.SetList();
            Reveal(&list);
        });
        if (addChild_)
            addChild_(set_);
    }
    return *set_;
}

void ShisuiScreens::SearchKyusyukuKyukaku()
{
    bool found = false;
    {
        // The scope ends the hourglass before a message box can appear.
        const Hourglass hourglass;
        found = listRules.Search();
    }
    FormShisuiList& list = madeList();
    madeSet();
    // Refilled even when nothing was found, so a list that is still open does not keep the points
    // of the last search.
    list.SetList();
    if (found)
        Reveal(&list);
    else
        msg::box(kShisuiNoPointsText, msg::Exclamation, std::string("警告"));
}
