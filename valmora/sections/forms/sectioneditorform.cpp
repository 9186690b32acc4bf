/*
 * Builds the windows in which a river section of the planned or the present kind is edited or just
 * viewed, and passes their events to rule objects that hold the data. Typed text goes straight
 * into the rules' panel, and Disp() writes panel and drawing back from the rules, so the widgets
 * are a copy of that state. Most editor commands run through guarded(), which traps a failure and
 * redraws either way. Presses on the picture arrive by an event filter, which offers them to the
 * bed tools first and then to the pointer. The tool dialogs lock the editor's controls while shown
 * and are ended before the editor hides or takes a new document.
 */
#include "valmora/sections/forms/sectioneditorform.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"
#include "valmora/shell/forms/dialogs.h"

#include "valmora/shell/rules/formrules.h"
#include "valmora/shell/rules/menus.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "valmora/sections/rules/sectiondraw.h"
#include "valmora/sections/forms/sectiontoolforms.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/scrolledform.h"
#include "shared/widgets/ownedwindow.h"
#include "shared/widgets/typedwork.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace sections;

namespace {

// The panel's rows, top to bottom: label, left field, right field (-1 none); -2 is Text2.
struct Row {
    const char* label;
    // Indexes into Text1 and, by the same number, into the attributes of the rules' panel. A row
    // may move on screen freely, but its index has to stay the one the rules use.
    int left, right;
    const char* unit;
};

// The same index stands for different fields in the two kinds: 16 is the survey year of a present
// section but the left X origin of a planned one. Code that handles an index must therefore know
// the kind. The tables are static, so the returned reference stays valid.
const std::vector<Row>& rowsOf(SectionKind kind)
{
    // The indexes run from 0 to 23 without a gap, though not in screen order: 20 and 21 stand near
    // the top, 22 and 23 in the middle. An index left out here would leave a null entry in Text1.
    static const std::vector<Row> present = {
        {"区間距離", -2, -1, "ｍ"},      {"現況セグメント分類", 0, -1, ""}, {"現況計算水位", 1, -1, "ｍ"},
        {"計画高水位", 20, -1, "ｍ"},    {"余裕高", 21, -1, "ｍ"},         {"現況川幅", 2, -1, "ｍ"},
        {"現況低水路幅", 3, -1, "ｍ"},   {"現況河床高", 4, -1, "ｍ"},      {"現況河床勾配", 5, -1, ""},
        {"現況河積", 6, -1, "ｍ²"},      {"現況流下能力", 7, -1, "ｍ³/ｓ"}, {"堤防天端高", 8, 9, "ｍ"},
        {"堤防天端幅", 22, 23, "ｍ"},    {"堤内地盤高", 10, 11, "ｍ"},     {"現況高水敷高", 12, 13, "ｍ"},
        {"現況高水敷幅", 14, 15, "ｍ"},  {"測量年度", 16, -1, "年"},       {"Ｘ軸原点", 17, 18, "ｍ"},
        {"杭間距離", 19, -1, "ｍ"},
    };
    // Here the indexes run from 0 to 20, again without a gap.
    static const std::vector<Row> planned = {
        {"区間距離", -2, -1, "ｍ"},       {"計画セグメント分類", 0, -1, ""}, {"計画高水位", 1, -1, "ｍ"},
        {"余裕高", 2, -1, "ｍ"},          {"計画堤防天端高", 3, -1, "ｍ"},   {"計画川幅", 4, -1, "ｍ"},
        {"計画低水路幅", 5, -1, "ｍ"},    {"計画河床高", 6, -1, "ｍ"},       {"計画河床勾配", 7, -1, ""},
        {"計画河積", 8, -1, "ｍ²"},       {"平均流速", 9, -1, "ｍ/ｓ"},      {"堤内地比高", 10, 11, "ｍ"},
        {"計画堤防天端幅", 19, 20, "ｍ"}, {"計画高水敷高", 12, 13, "ｍ"},    {"計画高水敷幅", 14, 15, "ｍ"},
        {"Ｘ軸原点", 16, 17, "ｍ"},       {"杭間距離", 18, -1, "ｍ"},
    };
    return kind == SectionKind::Planned ? planned : present;
}

} // namespace

// The caller's `ok` does the work of the choice and decides whether the dialog closes: false
// leaves the list open for another try. It is copied into the slot because the constructor's
// parameter is gone by the time the button is pressed.
SectionPicker::SectionPicker(QWidget* parent, const QString& caption, const std::string& kindText,
                             const std::string& river, const std::vector<std::string>& items,
                             std::function<bool(const std::string&)> ok)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    Label2 = new QLabel(QString::fromStdString(kindText));
    Label1 = new QLabel(QString::fromStdString(river));
    List1 = new QListWidget;
    for (const auto& item : items)
        List1->addItem(QString::fromStdString(item));
    OkButton = new QPushButton("OK");
    OkButton->setDefault(true);
    CancelButton = new QPushButton("ｷｬﾝｾﾙ");
    layout->addWidget(Label2);
    layout->addWidget(Label1);
    layout->addWidget(List1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionPicker.OkButton_Click", [this, ok] {
        QListWidgetItem* item = List1->currentItem();
        bool close = false;
        {
            // The inner block ends the hourglass before the dialog closes.
            const Hourglass hourglass;
            // With no row selected `ok` receives an empty string, so it has to cope with one.
            close = ok(item ? item->text().toStdString() : std::string());
        }
        if (close)
            accept();
    }));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Serves both the editor and the viewer, and `kind` and `editable` decide which widgets exist.
// Combo1 is made for an editable present section, Text6s for a present section that is not
// editable, and Text6 and Command5 whenever the panel is editable. Code using them has to test for
// null or know how the panel was built.
SectionPanelView::SectionPanelView(SectionKind kind, bool editable, QWidget* parent) : QWidget(parent)
{
    const bool planned = kind == SectionKind::Planned;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    auto framed = [] {
        auto* l = new QLabel;
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        l->setStyleSheet("background: white");
        return l;
    };
    Label3 = framed();
    Label4 = framed();
    // The first cell of a line advances `row` with ++row and the other cells of that line reuse
    // it. A new line inserted without the increment would land on top of the one before.
    int row = 0;
    grid->addWidget(new QLabel("河川名"), row, 0);
    grid->addWidget(Label3, row, 1, 1, 2);
    grid->addWidget(new QLabel("距離"), ++row, 0);
    grid->addWidget(Label4, row, 1);
    grid->addWidget(new QLabel("Ｋｍ"), row, 2);
    grid->addWidget(new QLabel("左岸"), ++row, 1);
    grid->addWidget(new QLabel("右岸"), row, 2);

    // Makes the field without a parent; adding it to the grid gives it to the panel. In the viewer
    // the box is read-only, so its text can still be selected and copied.
    auto box = [editable](int maxLength, Qt::Alignment alignment) {
        auto* edit = new QLineEdit;
        edit->setMaxLength(maxLength);
        edit->setAlignment(alignment);
        edit->setReadOnly(!editable);
        return edit;
    };
    // A real field takes the longest text a stored single is shown with, so that none is cut.
    auto lengthOf = [&](int index) {
        for (const PanelField& f : PanelFields(kind))
            if (f.index == index)
                return f.format == FieldFormat::Real ? numbers::ShortestSingleLength : f.format == FieldFormat::Year ? 4 : 10;
        // Reached for an index that PanelFields() does not list.
        return 10;
    };
    // Sized before the loop, which stores the boxes by index and not in screen order. Entries
    // start null, which is why later loops test them.
    Text1.resize(PanelSize(kind));
    // Made ahead of the loop because the row marked -2 places this box instead of making a new
    // one.
    Text2 = box(numbers::ShortestSingleLength, Qt::AlignLeft);
    for (const Row& r : rowsOf(kind)) {
        grid->addWidget(new QLabel(r.label), ++row, 0);
        for (int column = 0; column < 2; ++column) {
            const int index = column == 0 ? r.left : r.right;
            if (index == -1)
                continue;
            // Index 0, the segment class, is aligned left like text; the other indexed fields are
            // aligned right like numbers.
            QLineEdit* edit = index == -2 ? Text2
                                          : box(lengthOf(index), index == 0 ? Qt::AlignLeft : Qt::AlignRight);
            if (index >= 0)
                Text1[std::size_t(index)] = edit;
            // As its refusals name it, the side included.
            keyboard::NameBox(*edit, PanelBoxName(kind, index == -2 ? -1 : index));
            // The left field goes to grid column 1 and the right one to column 2, under the 左岸 and
            // 右岸 headings; column 0 holds the label.
            grid->addWidget(edit, row, 1 + column);
        }
        grid->addWidget(new QLabel(r.unit), row, 3);
    }
    // The two X origins and the pile distance, shown but disabled. Their indexes differ by kind,
    // 16 to 18 for planned and 17 to 19 for present, so a change in the row tables has to be
    // followed here.
    for (int index : planned ? std::vector<int>{16, 17, 18} : std::vector<int>{17, 18, 19})
        Text1[std::size_t(index)]->setEnabled(false);
    // A field the save does not write (the survey year) shows its value and takes no typing:
    // a year typed there would be lost without a word.
    for (const PanelField& f : PanelFields(kind))
        if (!f.saved)
            Text1[std::size_t(f.index)]->setReadOnly(true);
    // Planned sections have no structure row, so Combo1 and Text6s both stay null for them.
    if (!planned) {
        grid->addWidget(new QLabel("構造区分"), ++row, 0);
        for (int side = 0; side < 2; ++side) {
            if (editable) {
                auto* combo = new QComboBox;
                // The list is a help and not a limit: a name that is not in it can be typed.
                combo->setEditable(true);
                for (const char* item : KouzouNames())
                    combo->addItem(item);
                // Qt makes the first item added to an empty combo box the current one. Without
                // this line a new panel would show the first structure name as if it had been
                // chosen.
                combo->setEditText("");
                Combo1[std::size_t(side)] = combo;
                grid->addWidget(combo, row, 1 + side);
            } else {
                Text6s[std::size_t(side)] = box(10, Qt::AlignLeft);
                grid->addWidget(Text6s[std::size_t(side)], row, 1 + side);
            }
        }
    }
    Text3 = box(10, Qt::AlignRight);
    // Read-only in the editor too: the value is worked out by Redraw() and not entered.
    Text3->setReadOnly(true);
    grid->addWidget(new QLabel("最深河床高さ"), ++row, 0);
    grid->addWidget(Text3, row, 1);
    Text4 = box(10, Qt::AlignRight);
    Text5 = box(10, Qt::AlignRight);
    // Text4 and Text5 follow the mouse over the picture, so they are closed to typing as well.
    Text4->setReadOnly(true);
    Text5->setReadOnly(true);
    grid->addWidget(new QLabel("カーソル座標"), ++row, 0);
    grid->addWidget(Text4, row, 1);
    grid->addWidget(Text5, row, 2);
    if (editable) {
        // 河積計算 stands under the panel, beside its result.
        Text6 = box(10, Qt::AlignRight);
        Text6->setReadOnly(true);
        Command5 = new QPushButton("河積計算");
        grid->addWidget(Command5, ++row, 0);
        grid->addWidget(Text6, row, 1);
        grid->addWidget(new QLabel("ｍ²"), row, 2);
    }
    // An empty last row takes up the spare height, which keeps the rows above packed together.
    grid->setRowStretch(++row, 1);
}

// Copies the rules' panel into the widgets. It must not set off the slots that copy the other way:
// for the line edits this holds because the editor listens to textEdited, which setText() does not
// emit, and for the combo boxes because their signals are blocked.
void SectionPanelView::Show(const Panel& p)
{
    Label3->setText(QString::fromStdString(p.river));
    Label4->setText(QString::fromStdString(p.distance));
    // The attributes are read by the index of the box, so the panel given has to hold at least as
    // many as Text1 has entries.
    for (std::size_t i = 0; i < Text1.size(); ++i)
        if (Text1[i])
            Text1[i]->setText(QString::fromStdString(p.attributes[i]));
    Text2->setText(QString::fromStdString(p.interval));
    if (Text6)
        Text6->setText(QString::fromStdString(p.area));
    for (std::size_t side = 0; side < 2; ++side) {
        if (Combo1[side]) {
            // currentTextChanged fires when code sets the text too. Unblocked, merely showing a
            // section would run the editor's slot and call PanelEdited() as if the user had typed.
            const QSignalBlocker block(Combo1[side]);
            Combo1[side]->setEditText(QString::fromStdString(p.structure[side]));
        }
        if (Text6s[side])
            Text6s[side]->setText(QString::fromStdString(p.structure[side]));
    }
}

// Lets the pointer rules wait for a time without knowing Qt. The QTimer belongs to `parent` and
// goes with it, and the callback runs from the event loop inside an error trap.
QtClickTimer::QtClickTimer(QObject* parent, std::function<void()> fired) : timer_(new QTimer(parent))
{
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, parent, trappedslot::TrappedSlot("SectionEditorForm.Pic1_Click", std::move(fired)));
}

// Calling this while the timer runs starts the wait over, so two quick starts give one callback,
// counted from the second.
void QtClickTimer::Start(int milliseconds) { timer_->start(milliseconds); }

// Pic1 is made in the initialiser list because pointer_ takes its drawing list at construction.
// Members are built in the order the class declares them, so Pic1, roughness_ and ownTimer_ have
// to be declared before pointer_. The index database is fetched through host_ when the grid asks
// for it, not here.
SectionEditorForm::SectionEditorForm(SectionEditor& rules, SectionEditorHost host, QWidget* parent)
    : QWidget(parent), Pic1(new surface::SurfaceWidget(this)), rules_(rules), host_(std::move(host)), roughness_(rules),
      bed_(rules), grid_(rules, [this]() -> jet::Database& { return host_.Index(); }),
      ownTimer_(this,
                [this] {
                    // Runs from the event loop, after construction, so pointer_ exists although it
                    // is initialised later than this callback.
                    pointer_.TimerFired();
                    Pic1->Refresh();
                }),
      pointer_(rules, roughness_, ownTimer_, Pic1->List(), pointerHost())
{
    const SectionKind kind = rules.Kind();
    const bool planned = kind == SectionKind::Planned;
    const KindInfo& info = Info(kind);
    setWindowTitle(planned ? "計画断面図" : "現況断面図");
    // Its work is the panel and the drawing both: every road out of it asks its own question.
    typedwork::AsksItself(*this, [this] { return isVisible() && rules_.Changed(); }, [this] { return EndEdits(); });
    // Must come before the children are placed: the panel and the button strip compute their
    // heights from height().
    setFixedSize(TwipsToPixels(planned ? 12780 : 12840), TwipsToPixels(planned ? 9150 : 9615));

    auto* panel = panel_ = new SectionPanelView(kind, true, this);
    panel->setGeometry(TwipsToPixels(60), TwipsToPixels(60), TwipsToPixels(5640), height() - TwipsToPixels(120));
    // The members from here on are the panel's own widgets under shorter names. The panel owns
    // them, so they are not deleted through these pointers.
    Label3 = panel->Label3;
    Label4 = panel->Label4;
    Text1 = panel->Text1;
    Text2 = panel->Text2;
    Text3 = panel->Text3;
    Text6 = panel->Text6;
    Text4 = panel->Text4;
    Text5 = panel->Text5;
    Combo1 = panel->Combo1;
    for (std::size_t i = 0; i < Text1.size(); ++i) {
        QLineEdit* edit = Text1[i];
        if (!edit)
            continue;
        const int index = int(i);
        // textEdited reports the user's typing but not setText(), so showing a section does not
        // come back here as an edit. The text is stored as typed, without a check at this point.
        connect(edit, &QLineEdit::textEdited, this, trappedslot::TrappedSlot("SectionEditorForm.Text1_Change", [this, index](const QString& text) {
            rules_.panel.attributes[std::size_t(index)] = text.toStdString();
            rules_.PanelEdited();
        }));
        // Enter redraws when WaterLineKey() accepts the field; in other fields it leaves the
        // picture alone.
        connect(edit, &QLineEdit::returnPressed, this, trappedslot::TrappedSlot("SectionEditorForm.Text1_KeyPress", [this, index] {
            if (rules_.WaterLineKey(index))
                Disp();
        }));
    }
    connect(Text2, &QLineEdit::textEdited, this, trappedslot::TrappedSlot("SectionEditorForm.Text2_Change", [this](const QString& text) {
        rules_.panel.interval = text.toStdString();
        rules_.PanelEdited();
    }));
    // A planned section has no combo boxes, so both entries are null and nothing is connected.
    for (int side = 0; side < 2; ++side)
        if (Combo1[std::size_t(side)])
            connect(Combo1[std::size_t(side)], &QComboBox::currentTextChanged, this, trappedslot::TrappedSlot("SectionEditorForm.Combo1_Click", [this, side](const QString& text) {
                rules_.panel.structure[std::size_t(side)] = text.toStdString();
                rules_.PanelEdited();
            }));

    Pic1->setGeometry(TwipsToPixels(5760), TwipsToPixels(120), TwipsToPixels(info.pictureWidth),
                      TwipsToPixels(info.pictureHeight));
    Pic1->setObjectName("Pic1");

    // The strip under the picture: the two titled groups side by side, the file commands in
    // one row below them, each button as wide as its caption needs.
    auto* buttons = new QWidget(this);
    // The picture starts at 120 twips and ends at 120 + pictureHeight. The strip starts 60 below
    // that, at 180 + pictureHeight, and taking 240 + pictureHeight off the form's height leaves 60
    // free at the bottom.
    buttons->setGeometry(TwipsToPixels(5760), TwipsToPixels(180 + info.pictureHeight), TwipsToPixels(info.pictureWidth),
                         height() - TwipsToPixels(240 + info.pictureHeight));
    auto* strip = new QVBoxLayout(buttons);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(2);
    auto* groups = new QHBoxLayout;
    groups->setSpacing(4);
    strip->addLayout(groups);
    // Adds a titled box to the row of groups and returns its grid, which the caller fills with
    // buttons.
    auto group = [groups](const char* title) {
        auto* box = new QGroupBox(title);
        auto* layout = new QGridLayout(box);
        layout->setContentsMargins(4, 2, 4, 4);
        layout->setSpacing(2);
        groups->addWidget(box);
        return layout;
    };
    // `name` becomes both the object name and, with _Click added, the name under which a failure
    // of the slot is trapped, so the two cannot drift apart.
    auto button = [this](const char* name, const char* text, void (SectionEditorForm::*slot)()) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        connect(b, &QPushButton::clicked, this,
                trappedslot::TrappedSlot(std::string("SectionEditorForm.") + name + "_Click", [this, slot] { (this->*slot)(); }));
        return b;
    };
    QGridLayout* switching = group("断面切換");
    switching->addWidget(Command12 = button("Command12", "距離標", &SectionEditorForm::PickDistance), 0, 0);
    switching->addWidget(Command13 = button("Command13", "河川名", &SectionEditorForm::PickRiver), 0, 1);
    switching->addWidget(Command6 = button("Command6", "上流", &SectionEditorForm::Upstream), 1, 0);
    switching->addWidget(Command7 = button("Command7", "下流", &SectionEditorForm::Downstream), 1, 1);
    // Three columns of two rows: the tools of the bed and the coordinates join these.
    QGridLayout* editing = group("断面編集");
    // The two bed buttons carry other object names by kind, Command16 and Command17 for planned
    // and Command14 and Command15 for present. Code that finds them by name has to allow for both.
    editing->addWidget(RaiseButton = button(planned ? "Command16" : "Command14", "河床上昇", &SectionEditorForm::StartRaise), 0, 0);
    editing->addWidget(ExcavateButton = button(planned ? "Command17" : "Command15", "河床掘削", &SectionEditorForm::StartExcavation), 0, 1);
    editing->addWidget(Command1 = button("Command1", "座標", &SectionEditorForm::OpenGrid), 0, 2);
    editing->addWidget(Syokusei = button("Syokusei", "植生", &SectionEditorForm::StartVegetationPick), 1, 0);
    editing->addWidget(Command4 = button("Command4", "粗度係数", &SectionEditorForm::StartRoughness), 1, 1);
    editing->addWidget(Command11 = button("Command11", "断面戻す", &SectionEditorForm::Revert), 1, 2);
    groups->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(2);
    strip->addLayout(actions);
    Naiso = new QPushButton("内挿断面");
    Naiso->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    actions->addWidget(Naiso);
    // Made by hand and not with button(), because the action belongs to the host and not to a
    // method of this form. Without a host callback the press does nothing.
    connect(Naiso, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionEditorForm.Naiso_Click", [this] {
                if (host_.Naiso)
                    host_.Naiso();
            }));
    // The members are assigned inside the braces, which C++ evaluates from left to right, so the
    // list gives both the creation and the screen order.
    for (QPushButton* b : {Command3 = button("Command3", "保存", &SectionEditorForm::Save), Command2 = button("Command2", "削除", &SectionEditorForm::Delete),
                           Command8 = button("Command8", "キャンセル", &SectionEditorForm::CancelEdits),
                           Command9 = button("Command9", "閉じる", &SectionEditorForm::CloseEditor)})
        actions->addWidget(b);
    actions->addStretch(1);
    strip->addStretch(1);
    // Not null here, since this form always builds its panel as editable.
    Command5 = panel->Command5;
    connect(Command5, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("SectionEditorForm.Command5_Click", [this] { ComputeArea(); }));

    KussakuDialog = new ExcavationDialog(QString::fromStdString(bed_.DialogCaption()), this);
    connect(KussakuDialog->Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("KussakuDialog.Command1_Click", [this] {
        // Stays false when ExcavateOk() turns the two values down, and then the dialog remains
        // open with the text as typed.
        bool done = false;
        {
            const Hourglass hourglass;
            done = bed_.ExcavateOk(KussakuDialog->Text1[0]->text().toStdString(),
                                   KussakuDialog->Text1[1]->text().toStdString());
        }
        if (done)
            endExcavation();
    }));
    // Its close box and Esc cancel as キャンセル does.
    const auto cancelExcavation = [this] {
        bed_.ExcavateCancel();
        endExcavation();
    };
    connect(KussakuDialog->Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionEditorForm.Command2_Click", cancelExcavation));
    // endExcavation() closes the dialog with hide(), which does not emit rejected. Closing it with
    // reject() would bring a finished excavation back here and cancel it.
    connect(KussakuDialog, &QDialog::rejected, this, trappedslot::TrappedSlot("SectionEditorForm.KussakuDialog_Unload", cancelExcavation));

    // The picture's mouse events go to this form's eventFilter(), where they become picks.
    Pic1->installEventFilter(this);
    // Without tracking Qt reports moves just while a button is held, and the cursor coordinates
    // would stand still.
    Pic1->setMouseTracking(true);
    Pic1->setCursor(Qt::CrossCursor);
    SodoDialog = new RoughnessDialog(this);
    connect(SodoDialog->Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("SodoDialog.Command1_Click", [this] {
        // Asked before Ok() runs, so that it tells the stage in which the dialog was answered.
        const bool final = !roughness_.Picking();
        // A refused value leaves the dialog open, so the user can correct it.
        if (!roughness_.Ok(SodoDialog->Text1->text().toStdString(), Pic1->List()))
            return;
        closeRoughnessDialog();
        // After the last stage the whole section is shown anew. While picking goes on, a refresh
        // is enough: Disp() would rebuild the drawing list on which Ok() has just worked.
        if (final)
            Disp();
        else
            Pic1->Refresh();
    }));
    connect(SodoDialog->Command3, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionEditorForm.Command3_Click", [this] {
        roughness_.Reset(Pic1->List());
        closeRoughnessDialog();
        Pic1->Refresh();
    }));
    const auto cancelRoughness = [this] {
        // The edit is dropped first and the section drawn after, so the picture shows the state
        // without it.
        roughness_.Cancel();
        closeRoughnessDialog();
        Disp();
    };
    connect(SodoDialog->Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionEditorForm.Command2_Click", cancelRoughness));
    connect(SodoDialog, &QDialog::rejected, this, trappedslot::TrappedSlot("SectionEditorForm.SodoDialog_Unload", cancelRoughness));
    // While one of these tools is open the editor's own controls are off, so the section cannot be
    // switched or saved underneath it.
    for (QWidget* tool : {static_cast<QWidget*>(SodoDialog), static_cast<QWidget*>(KussakuDialog)})
        ownedwindow::DisableOwnerWhileShown(*tool, [this](bool enabled) { setControlsEnabled(enabled); });
    scrolledform::ScrollWhenSmall(*this);
}

// Its tool windows give the editor its controls back as they close: they go while the editor
// is still whole, not as children of a widget half destroyed.
SectionEditorForm::~SectionEditorForm()
{
    // Null if the grid was never opened, which delete accepts.
    delete GridForm;
    delete SodoDialog;
    delete KussakuDialog;
}

bool SectionEditorForm::event(QEvent* e)
{
    // This arrives whenever the user comes back to the window, also from the editor's own dialogs
    // and message boxes, so what is done here has to bear frequent repetition.
    if (e->type() == QEvent::WindowActivate) {
        rules_.ActivateEditor();
        // Another window may have changed the shown section's rows meanwhile.
        ShowStoredRow();
    }
    return QWidget::event(e);
}

void SectionEditorForm::ShowStoredRow()
{
    // A pick mode's marks stay drawn: the picture is drawn anew only when the row changed.
    bool changed = false;
    // A failure is passed over without a box. Closing a box would activate the window again, and
    // that would run this function once more.
    try {
        // A hidden editor reads nothing.
        changed = isVisible() && rules_.Refresh();
    } catch (...) {
        // The editor keeps what it shows; 保存 writes only the user's own changes.
    }
    // Outside the try block, so a failure while drawing is not swallowed with the failures of
    // reading.
    if (changed)
        Disp();
}

// The close box is a request, not the closing itself. CloseEditor() runs the rules' Close(), and
// if that agrees leave() hides the form, which stays alive to be shown again.
void SectionEditorForm::closeEvent(QCloseEvent* e)
{
    // Refused in every case: accepting would let Qt close the window before the rules have been
    // asked.
    e->ignore();
    if (isVisible())
        mdlMsgBox::Trapped("SectionEditorForm.Form_QueryUnload", "エラー", [&] { CloseEditor(); });
}

void SectionEditorForm::fillPanel()
{
    panel_->Show(rules_.panel);
    Naiso->setEnabled(rules_.naisoEnabled);
}

// Has to be called after an action that may start or end a pick, since the cursor does not follow
// the rules by itself.
void SectionEditorForm::showPointer()
{
    Pic1->setCursor(pointer_.PointerShape() == SectionPointer::Shape::Pick ? Qt::PointingHandCursor : Qt::CrossCursor);
}

// The full redraw. Redraw() refills the picture's drawing list from the section and returns the
// lowest bed height as text for Text3. Marks that a tool had put into the list may be lost, so the
// pick steps call Pic1->Refresh() instead.
void SectionEditorForm::Disp()
{
    showPointer();
    fillPanel();
    Text3->setText(QString::fromStdString(Redraw(rules_.Section(), Pic1->List())));
    Pic1->Refresh();
}

// Runs a command of the rules under the hourglass and the error trap; `button` goes into the
// error's title. The outcome is not returned: callers catch it in a local variable whose starting
// value stands for failure, so a command that throws leaves that value in place.
void SectionEditorForm::guarded(const char* button, const std::function<void()>& command)
{
    if (!mdlMsgBox::Trapped(std::string(Info(rules_.Kind()).errorTag) + " " + button, msg::programTitle(), [&] {
        const Hourglass hourglass;
        command();
    })) {
        // The command may have changed part of the rules' state before it failed, so the screen is
        // brought into line here too.
        Disp();
        return;
    }
    Disp();
}

void SectionEditorForm::step(Direction direction)
{
    guarded(direction == Direction::Upstream ? "Cmd6" : "Cmd7", [&] { rules_.Step(direction); });
}

void SectionEditorForm::PickDistance()
{
    const auto items = rules_.DistanceChoices();
    if (items.empty())
        return;
    // A copy: guarded() redraws from the rules after a try, and the choice must still go to the
    // river for which the list was made.
    const std::string river = rules_.panel.river;
    SectionPicker picker(this, "距離標選択", Info(rules_.Kind()).kindText, river, items,
                         [this, river](const std::string& chosen) {
                             // Stays false when the pick throws, so the list remains open after
                             // the error box.
                             bool close = false;
                             guarded("Cmd12", [&] { close = rules_.PickDistance(river, chosen); });
                             return close;
                         });
    picker.exec();
}

void SectionEditorForm::PickRiver()
{
    const auto items = rules_.RiverChoices();
    // With fewer than two rivers there is nothing to switch to, and no dialog appears.
    if (items.size() < 2)
        return;
    SectionPicker picker(this, "河川名選択", Info(rules_.Kind()).kindText, "", items, [this](const std::string& river) {
        bool close = false;
        guarded("Cmd13", [&] { close = rules_.PickRiver(river); });
        return close;
    });
    picker.exec();
}

// The result comes back through the rules' panel: the redraw in guarded() writes its area into
// Text6.
void SectionEditorForm::ComputeArea() { guarded("Cmd5", [&] { rules_.ComputeArea(); }); }

void SectionEditorForm::Revert() { guarded("Cmd11", [&] { rules_.Revert(); }); }

void SectionEditorForm::CancelEdits() { guarded("Cmd8", [&] { rules_.Cancel(); }); }

void SectionEditorForm::Save()
{
    guarded("Cmd3", [&] {
        // The roughness tool is asked first, and its refusal stops the save.
        if (roughness_.BeforeSave())
            rules_.Save();
    });
}

void SectionEditorForm::Delete()
{
    // The value that stands if Delete() throws, so that the editor closes after a real deletion
    // and not after an error.
    DeleteResult result = DeleteResult::Failed;
    guarded("Cmd2", [&] { result = rules_.Delete(); });
    if (result == DeleteResult::Deleted)
        leave();
}

void SectionEditorForm::CloseEditor()
{
    // An error, or a no from the rules, leaves this false and the editor open.
    bool closed = false;
    guarded("Cmd9", [&] { closed = rules_.Close(); });
    if (closed)
        leave();
}

void SectionEditorForm::endTools()
{
    // A coordinate grid still open goes unwritten; a bed or roughness pick still open is
    // cancelled.
    if (GridForm && GridForm->isVisible()) {
        // Hidden without telling the grid to write. The flag of this kind alone is cleared, so the
        // views open elsewhere keep theirs.
        GridForm->hide();
        rules_.Shell().OpenViewFlags &=
            ~(rules_.Kind() == SectionKind::Planned ? OpenView::PlannedGrid : OpenView::PresentGrid);
    }
    // reject() emits rejected, whose slot cancels the pick in the rules; hide() would close the
    // window and leave the pick running. Dialogs not shown are passed over, as reject() would emit
    // the signal for them too and run a cancel nobody asked for.
    for (QDialog* tool : {static_cast<QDialog*>(KussakuDialog), static_cast<QDialog*>(SodoDialog)})
        if (tool->isVisible())
            tool->reject();
    // The vegetation dialog edits the patch of the editor picked last, whose pick clears the
    // other's: it goes with this editor unless the other editor holds the pick.
    if (rules_.Sections().of(sectionkind::Other(rules_.Kind())).selectedPatch < 0 && host_.CloseVegetationDialog)
        host_.CloseVegetationDialog();
}

// Tools first, since their cancelling still redraws this form; the menus last, so that they are
// set for an editor already hidden.
void SectionEditorForm::leave()
{
    endTools();
    hide();
    if (host_.SetMenuState)
        host_.SetMenuState();
}

// Tells the way out whether it may go on. A hidden or unchanged editor answers true at once;
// otherwise the user is asked, and false means the edits are still here and the action has to
// stop.
bool SectionEditorForm::EndEdits()
{
    if (!isVisible() || !rules_.Changed())
        return true;
    // Remains false if the question or the save behind it throws, so an error holds the caller
    // back.
    bool ended = false;
    guarded("Cmd9", [&] {
        ended = rules_.SaveQuestion();
        // A replacing action the case question then cancels leaves the stored section shown.
        if (ended)
            rules_.ReadById(rules_.Section().recordId, ReadFlag::Fresh);
    });
    return ended;
}

// Moves an open editor to the document that has just replaced the one before. If that document
// gives it nothing to show, or the read fails, the editor closes rather than keep a section of the
// old document on screen.
void SectionEditorForm::ShowNewDocument()
{
    if (!isVisible())
        return;
    // The tools' edits belong to the document before, as the panel's do.
    endTools();
    bool shown = false;
    if (!mdlMsgBox::Trapped(std::string(Info(rules_.Kind()).errorTag) + "_Read", msg::programTitle(), [&] {
        const Hourglass hourglass;
        shown = rules_.ShowNewDocument();
    })) {
        leave();
        return;
    }
    if (shown)
        Disp();
    else
        leave();
}


RoughnessDialog::RoughnessDialog(QWidget* parent) : QDialog(parent)
{
    // Modeless for Qt; the editor is locked by DisableOwnerWhileShown() instead, which goes
    // through setControlsEnabled().
    setModal(false);
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel("粗度係数:");
    // Selected whenever it takes the keys: a value typed replaces the one shown.
    Text1 = new basControlTool::SelectAllLineEdit;
    keyboard::NameBox(*Text1, std::string("粗度係数"));
    Text1->setMaxLength(10);
    Text1->setAlignment(Qt::AlignRight);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1, 1, 2);
    Command1 = new QPushButton("OK");
    // Enter in the value field presses OK.
    Command1->setDefault(true);
    Command3 = new QPushButton("再設定");
    Command2 = new QPushButton("ｷｬﾝｾﾙ");
    grid->addWidget(Command1, 1, 0);
    grid->addWidget(Command3, 1, 1);
    grid->addWidget(Command2, 1, 2);
}

void SectionEditorForm::StartRoughness()
{
    const Hourglass hourglass;
    roughness_.Start(Pic1->List());
    showPointer();
    // Refresh() and not Disp(), which would rebuild the drawing list just handed to Start().
    Pic1->Refresh();
}

// Wraps the host's optional callbacks so that the pointer rules can call them without testing for
// an empty one. It is called while the form is still being built, which works because the lambdas
// store `this` and look at host_ when they run.
PointerHost SectionEditorForm::pointerHost()
{
    PointerHost h;
    h.SetMenuState = [this] {
        if (host_.SetMenuState)
            host_.SetMenuState();
    };
    h.ShowVegetationDialog = [this] {
        if (host_.ShowVegetationDialog)
            host_.ShowVegetationDialog();
    };
    h.HideVegetationDialog = [this] {
        if (host_.HideVegetationDialog)
            host_.HideVegetationDialog();
    };
    h.OpenRoughnessDialog = [this](RoughnessEdit::DialogKind kind) { openRoughnessDialog(kind); };
    return h;
}

void SectionEditorForm::StartVegetationPick()
{
    pointer_.StartVegetationPick();
    showPointer();
}

// The order matters: a disabled picture swallows the mouse, then a bed tool in its mode may take a
// press, and what is left goes to the pointer rules. Events of other widgets, and other kinds of
// event, pass through untouched.
bool SectionEditorForm::eventFilter(QObject* watched, QEvent* e)
{
    // A filter sees the picture's mouse before Qt drops it for a disabled widget: while a
    // tool has the editor disabled, no press, release, double click, move or wheel reaches
    // the picks, which the open tool is working on.
    if (watched == Pic1 && !Pic1->isEnabled()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return true;
        default:
            return QWidget::eventFilter(watched, e);
        }
    }
    if (watched == Pic1 && e->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(e);
        bool taken = false;
        // A failed pick is taken all the same: the pointer's own pick does not follow it.
        if (!mdlMsgBox::Trapped("SectionEditorForm.Pic1_MouseDown", "エラー", [&] { taken = BedClick(press->button(), press->position()); }) ||
            taken)
            return true;
    }
    if (watched != Pic1)
        return QWidget::eventFilter(watched, e);
    const QEvent::Type type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, e);
    auto* mouse = static_cast<QMouseEvent*>(e);
    // Qt reports pixels of the widget; the rules work in twips, as the picture's size does.
    auto at = [mouse] { return mouse->position() * TwipsPerPixel; };
    auto button = [mouse] {
        return mouse->button() == Qt::LeftButton    ? MouseButton::Left
               : mouse->button() == Qt::RightButton ? MouseButton::Right
                                                    : MouseButton::Other;
    };
    switch (type) {
    case QEvent::MouseButtonPress:
        pointer_.MouseDown(button(), at().x(), at().y());
        // Click() takes no position and works from the one MouseDown() has just been given, so the
        // two calls cannot change places.
        pointer_.Click();
        Pic1->Refresh();
        break;
    case QEvent::MouseButtonDblClick:
        // The second press of a double click.
        pointer_.MouseDown(button(), at().x(), at().y());
        // Qt sends this event in place of the second press, so a left double click reaches the
        // rules as MouseDown, Click, MouseDown, DoubleClick. Click() does not come a second time.
        if (mouse->button() == Qt::LeftButton)
            pointer_.DoubleClick();
        Pic1->Refresh();
        break;
    case QEvent::MouseMove: {
        const auto readout = pointer_.Move(at().x(), at().y());
        Text4->setText(QString::fromStdString(readout.distance));
        Text5->setText(QString::fromStdString(readout.height));
        // The rules may want another cursor at the new place, so the shape is checked on each
        // move.
        showPointer();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

// The rules supply caption and text for the kind of question, and both are set before the window
// appears, so that nothing from the last use shows.
void SectionEditorForm::openRoughnessDialog(RoughnessEdit::DialogKind kind)
{
    const auto dialog = roughness_.DialogFor(kind);
    SodoDialog->setWindowTitle(QString::fromStdString(dialog.caption));
    SodoDialog->Text1->setText(QString::fromStdString(dialog.text));
    ownedwindow::ShowCentred(*SodoDialog, *this);
}

// Switching the direct children is enough, as Qt disables what lies inside them. Widgets disabled
// on their own account, such as the X origins or Naiso, keep that state when their parent is
// enabled again.
void SectionEditorForm::setControlsEnabled(bool enabled)
{
    // The dialog is a window of its own among the children: it stays usable.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            child->setEnabled(enabled);
}

// hide() and not reject(): rejected is tied to the cancelling slot, so an accepted value would be
// cancelled right after OK.
void SectionEditorForm::closeRoughnessDialog() { SodoDialog->hide(); }

// The read-only counterpart of the editor: the same panel built as not editable, a picture without
// picks, and steps up and down the river. `closed` tells the owner that the window is going.
SectionViewerForm::SectionViewerForm(SectionViewer& rules, std::function<void()> closed, QWidget* parent)
    : QWidget(parent), rules_(rules), closed_(std::move(closed))
{
    const bool planned = rules.Kind() == SectionKind::Planned;
    const double picture = rules.PictureSize();
    setWindowTitle(planned ? "計画断面図(表示)" : "現況断面図（表示）");
    // The picture is square. The 840 twips beside its height are 120 above it, 120 between it and
    // the button bar, 480 for the bar and 120 below.
    setFixedSize(TwipsToPixels(5760 + picture + 120), TwipsToPixels(picture + 840));
    Panel = new SectionPanelView(rules.Kind(), false, this);
    Panel->setGeometry(TwipsToPixels(60), TwipsToPixels(60), TwipsToPixels(5640), height() - TwipsToPixels(120));
    Pic1 = new surface::SurfaceWidget(this);
    Pic1->setObjectName("Pic1");
    Pic1->setGeometry(TwipsToPixels(5760), TwipsToPixels(120), TwipsToPixels(picture), TwipsToPixels(picture));
    // Needed for moves without a pressed button, which feed the cursor coordinates.
    Pic1->setMouseTracking(true);
    Pic1->installEventFilter(this);
    auto* buttons = new QWidget(this);
    buttons->setGeometry(TwipsToPixels(5760), TwipsToPixels(picture + 240), TwipsToPixels(picture), TwipsToPixels(480));
    auto* bar = new QHBoxLayout(buttons);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(new QLabel("移動"));
    cmdUp = new QPushButton("上流");
    cmdDown = new QPushButton("下流");
    cmdEnd = new QPushButton(planned ? "終了" : "閉じる");
    bar->addWidget(cmdUp);
    bar->addWidget(cmdDown);
    bar->addStretch(1);
    bar->addWidget(cmdEnd);
    connect(cmdUp, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("SectionViewerForm.cmdUp_Click", [this] { step(Direction::Upstream); }));
    connect(cmdDown, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("SectionViewerForm.cmdDown_Click", [this] { step(Direction::Downstream); }));
    // Goes through closeEvent(), so the button and the close box both notify the owner.
    connect(cmdEnd, &QPushButton::clicked, this, &QWidget::close);
}

void SectionViewerForm::Disp()
{
    Panel->Show(rules_.panel);
    Panel->Text3->setText(QString::fromStdString(Redraw(rules_.Section(), Pic1->List())));
    Pic1->Refresh();
}

void SectionViewerForm::step(Direction direction)
{
    // A failed step returns without drawing, so the section shown before stays on screen.
    if (!mdlMsgBox::Trapped(rules_.Kind() == SectionKind::Planned ? "Fm37_Read" : "Fm38_Read", msg::programTitle(), [&] {
        const Hourglass hourglass;
        rules_.Step(direction);
    }))
        return;
    Disp();
}

bool SectionViewerForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Pic1 && e->type() == QEvent::MouseMove) {
        const QPointF at = static_cast<QMouseEvent*>(e)->position();
        // Pixels become twips before the rules turn them into the two texts.
        const auto [x, y] = rules_.CursorText(at.x() * TwipsPerPixel, at.y() * TwipsPerPixel);
        Panel->Text4->setText(QString::fromStdString(x));
        Panel->Text5->setText(QString::fromStdString(y));
        Pic1->setCursor(Qt::CrossCursor);
    }
    return QWidget::eventFilter(watched, e);
}

// Unlike the editor it accepts the closing without a question, since there are no edits to lose.
// The owner's callback is optional.
void SectionViewerForm::closeEvent(QCloseEvent* e)
{
    if (closed_)
        closed_();
    e->accept();
}

void SectionEditorForm::setMenuState()
{
    if (host_.SetMenuState)
        host_.SetMenuState();
}

void SectionEditorForm::StartRaise()
{
    // Starts the mode without changing the section; the work is done by the presses that
    // BedClick() then receives.
    bed_.StartRaise();
    showPointer();
}

void SectionEditorForm::StartExcavation()
{
    bed_.StartExcavation();
    showPointer();
}

// Offers a press to the bed tools and returns true when they have used it, so that the pointer
// rules do not act on it as well. Mode 2 is raising and mode 3 excavating; in other modes the
// press is left alone.
bool SectionEditorForm::BedClick(Qt::MouseButton button, QPointF at)
{
    const ShellState& shell = rules_.Shell();
    // The edit mode lies in the shell state and not in this form, so the editor it applies to has
    // to be checked as well.
    const bool active = shell.ActiveSectionEditor == rules_.Kind();
    const int mode = shell.SectionEditMode;
    if (!active || (mode != 2 && mode != 3))
        return false;
    const double x = at.x() * TwipsPerPixel, y = at.y() * TwipsPerPixel;
    if (mode == 2) {
        // Raising knows the left button alone; the others go on to the pointer rules.
        if (button != Qt::LeftButton)
            return false;
        // The callback lets the rules bring what they have drawn to the screen while they are
        // still at work.
        const auto raised = bed_.EdKasyo(x, y, Pic1->List(), [this] { Pic1->Refresh(); });
        // After a finished or failed raise the drawing is rebuilt from the section. The other
        // results keep the drawing list as it is, with the marks in it.
        if (raised == BedEdit::Raise::Raised || raised == BedEdit::Raise::Failed)
            Disp();
        else
            Pic1->Refresh();
        setMenuState();
        return true;
    }
    // The right button takes back a pick, and the press counts as used.
    if (button == Qt::RightButton) {
        bed_.UndoPick(Pic1->List());
        Pic1->Refresh();
        return true;
    }
    if (button != Qt::LeftButton)
        return false;
    const auto pick = bed_.ExcavationPick(x, y, Pic1->List());
    Pic1->Refresh();
    // This result ends the press here, without a change to dialog or menus.
    if (pick == BedEdit::Pick::Same)
        return true;
    if (pick == BedEdit::Pick::Ready) {
        // The dialog's contents are brought up to date before it is shown, as the same window is
        // reused for later excavations.
        KussakuDialog->Disp();
        ownedwindow::ShowCentred(*KussakuDialog, *this);
    }
    setMenuState();
    return true;
}

// The common end of OK and cancel. The rules have already applied or dropped the excavation by
// now, so the redraw shows the outcome.
void SectionEditorForm::endExcavation()
{
    Disp();
    KussakuDialog->hide();
    setMenuState();
}

void SectionEditorForm::OpenGrid()
{
    // If the grid's data cannot be opened, no window is made or shown and the menus stay as they
    // were.
    if (!mdlMsgBox::Trapped(std::string(Info(rules_.Kind()).errorTag) + " Cmd1", msg::programTitle(), [&] {
        const Hourglass hourglass;
        grid_.Open();
    }))
        return;
    // Made at the first use and kept. The link that locks the owner is set up in the same step, so
    // that opening the grid again does not add a second one.
    if (!GridForm) {
        GridForm = new CoordinateGridForm(grid_, [this] {
            Disp();
            setMenuState();
        }, this);
        ownedwindow::DisableOwnerWhileShown(*GridForm, [this](bool enabled) { setControlsEnabled(enabled); });
    }
    GridForm->Show();
    setMenuState();
    ownedwindow::ShowCentred(*GridForm, *this);
}
