/*
 * Builds three forms in code: a dialog that changes roughness or height over a range of sections
 * in one go, and two calculators that work out a roughness coefficient. The forms hold widgets and
 * layout; the checking and arithmetic sit in the rules object and the roughness functions, which
 * receive the trimmed texts of the boxes. In the dialog, Change gathers the input, has it
 * validated, runs the change and lists the returned messages in the error grid. In the
 * calculators, an OK button passes its texts to one function and showOutcome displays the answer.
 */
#include "valmora/sodo/forms/sodoforms.h"
#include "shared/common/quantities.h"

#include "shared/widgets/MSFlexGrid.h"
#include "shared/widgets/clsFGrd.h"
#include "shared/widgets/trappedslot.h"
#include "valmora/shell/forms/dialogs.h"
#include "valmora/ground/formparts/formparts.h"
#include "shared/widgets/hourglass.h"
#include "platform/msg/msg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStackedWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using formparts::trimmedText;

QLineEdit* valueBox()
{
    auto* box = new basControlTool::SelectAllLineEdit;
    box->setAlignment(Qt::AlignRight);
    return box;
}

// A box whose check runs when it loses the focus; a refused text keeps the focus there.
class CheckedBox : public QLineEdit {
public:
    // check receives the trimmed text and returns an empty string to accept it, or the message to
    // show.
    CheckedBox(int maxLength, std::function<std::string(const std::string&)> check) : check_(std::move(check))
    {
        setMaxLength(maxLength);
        setAlignment(Qt::AlignRight);
    }

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        // The base class goes first so that the line edit finishes its own focus handling before a
        // message box opens.
        QLineEdit::focusOutEvent(event);
        const std::string message = check_(trimmedText(this));
        if (message.empty())
            return;
        msg::box(message, msg::Exclamation, std::string("エラー"));
        // The focus is still on its way to another widget during this event, so setFocus waits for
        // the next turn of the event loop. With this as context the call is dropped if the box is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { setFocus(); });
    }

private:
    std::function<std::string(const std::string&)> check_;
};

// Message and value are handled separately, so an outcome can bring both, for example a warning
// with a usable coefficient. Without a value the result box keeps what it showed before.
void showOutcome(const roughness::Outcome& outcome, QLineEdit* result)
{
    if (!outcome.message.empty())
        msg::box(outcome.message, outcome.style, outcome.title);
    if (outcome.n)
        result->setText(QString::fromStdString(roughness::Shown(*outcome.n)));
}

// 閉じる: unloads the form, with its frame when it is a child of the main window.
void unload(QWidget* form)
{
    // In the main window the form sits inside a QMdiSubWindow; closing just the form would leave
    // the empty frame behind.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        frame->close();
    else
        form->close();
}

void centreOnScreen(QWidget* form)
{
    // Both centres are points, so their difference is the top left corner. With an available area
    // of 1920 x 1040 at the origin and a form of 400 x 300, (959, 519) - (199, 149) moves the form
    // to (760, 370). Call it after adjustSize, since it uses the current size.
    if (const QScreen* screen = QApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
}

} // namespace

// ------------------------------------------------------------------ fdlgSodo

fdlgSodo::fdlgSodo(QWidget* owner, sodo::fdlgSodoRules& rules)
    : QDialog(owner, Qt::Tool), rules_(rules), grid_(std::make_unique<clsFGrd>())
{
    setObjectName("fdlgSodo");
    setWindowTitle("河道断面一括変更");
    auto* rivers = new QGridLayout;
    const char* captions[] = {"本川:", "支川:", "距離標最小(km):", "距離標最大(km):"};
    for (int i = 0; i < 4; ++i) {
        lblRivers[i] = new QLabel;
        // Four caption and value pairs fill a grid of two rows: i = 3 gives row 1, with the
        // caption in column 2 and the value in column 3.
        rivers->addWidget(new QLabel(captions[i]), i / 2, (i % 2) * 2);
        rivers->addWidget(lblRivers[i], i / 2, (i % 2) * 2 + 1);
    }

    auto* range = new QGroupBox("区間");
    auto* rangeLayout = new QGridLayout(range);
    for (int i = 0; i < 2; ++i) {
        Range[i] = valueBox();
        rangeLayout->addWidget(new QLabel(i == 0 ? sodo::fdlgSodoRules::FromCaption : sodo::fdlgSodoRules::ToCaption), 0,
                               i * 2);
        rangeLayout->addWidget(Range[i], 0, i * 2 + 1);
    }
    auto* note = new QLabel(QString::fromStdString(sodo::fdlgSodoRules::Note()));
    note->setWordWrap(true);
    rangeLayout->addWidget(note, 1, 0, 1, 4);

    tbsOptions = new QTabBar;
    tbsOptions->addTab("粗度係数");
    tbsOptions->addTab("横断座標変位");
    const char* zones[] = {"左岸", "低水路", "右岸"};
    picOptions[0] = new QWidget;
    auto* roughLayout = new QGridLayout(picOptions[0]);
    for (int z = 0; z < 3; ++z) {
        chkSodo[z] = new QCheckBox(QString(zones[z]) + "粗度係数");
        txtSodo[z] = valueBox();
        roughLayout->addWidget(chkSodo[z], z, 0);
        roughLayout->addWidget(txtSodo[z], z, 1);
        // The check box governs whether the value can be edited; the text stays in the box when
        // the zone is switched off.
        connect(chkSodo[z], &QCheckBox::toggled, txtSodo[z], &QWidget::setEnabled);
    }
    roughLayout->addWidget(new QLabel(QString::fromStdString(quantities::RangeText(quantities::ZoneRoughness))), 3, 0, 1, 2);
    cmdChange[0] = new QPushButton("一括変更");
    roughLayout->addWidget(cmdChange[0], 4, 1);
    picOptions[1] = new QWidget;
    auto* heightLayout = new QGridLayout(picOptions[1]);
    for (int z = 0; z < 3; ++z) {
        chkCoord[z] = new QCheckBox(zones[z]);
        fraCoord[z] = new QGroupBox;
        txtHeight[z] = valueBox();
        auto* frame = new QHBoxLayout(fraCoord[z]);
        frame->addWidget(new QLabel("高さ(m):"));
        frame->addWidget(txtHeight[z]);
        heightLayout->addWidget(chkCoord[z], z, 0);
        heightLayout->addWidget(fraCoord[z], z, 1);
        // The whole frame is switched, so the caption greys out together with its value box.
        connect(chkCoord[z], &QCheckBox::toggled, fraCoord[z], &QWidget::setEnabled);
    }
    auto* heightNote = new QLabel(QString::fromStdString(sodo::fdlgSodoRules::HeightNote()));
    heightLayout->addWidget(heightNote, 3, 0, 1, 2);
    cmdChange[1] = new QPushButton("一括変更");
    heightLayout->addWidget(cmdChange[1], 4, 1);

    auto* errors = new QGroupBox("ｴﾗｰ");
    auto* errorLayout = new QVBoxLayout(errors);
    MSFlexGrid2 = new MSFlexGrid;
    MSFlexGrid2->Cols(2);
    MSFlexGrid2->setHorizontalHeaderLabels({"距離標", "メッセージ"});
    MSFlexGrid2->setColumnWidth(1, 420);
    MSFlexGrid2->ColAlignmentLeft(1, true);
    // A few rows in view, the rest scrolled: the dialog keeps its buttons on a small screen.
    MSFlexGrid2->setFixedHeight(MSFlexGrid2->horizontalHeader()->sizeHint().height() +
                                3 * MSFlexGrid2->verticalHeader()->defaultSectionSize() + 2 * MSFlexGrid2->frameWidth());
    Command4 = new QPushButton("ｴﾗｰを印刷");
    errorLayout->addWidget(MSFlexGrid2);
    errorLayout->addWidget(Command4, 0, Qt::AlignRight);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->hide();
    cmdClose = new QPushButton("閉じる");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rivers);
    layout->addWidget(range);
    layout->addWidget(tbsOptions);
    // One place for both panels, as tall as the taller: a tab turned does not make the dialog
    // grow past the screen.
    options_ = new QStackedWidget;
    options_->addWidget(picOptions[0]);
    options_->addWidget(picOptions[1]);
    layout->addWidget(options_);
    layout->addWidget(errors, 1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(cmdClose, 0, Qt::AlignRight);

    // grid_ works on MSFlexGrid2 from here on; GridClear, GridAdd and Print1 all go through it, so
    // this has to precede the GridClear at the end of the constructor.
    grid_->fgrdObject = MSFlexGrid2;
    grid_->Orientation = 2;
    connect(tbsOptions, &QTabBar::currentChanged, this, trappedslot::TrappedSlot("fdlgSodo.tbsOptions_Click", [this](int index) { selectTab(index); }));
    connect(cmdChange[0], &QPushButton::clicked, this,
            trappedslot::TrappedSlot("fdlgSodo.cmdChange_Click", [this] { Change(sodo::Mode::Roughness); }));
    connect(cmdChange[1], &QPushButton::clicked, this,
            trappedslot::TrappedSlot("fdlgSodo.cmdChange_Click", [this] { Change(sodo::Mode::Height); }));
    connect(Command4, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgSodo.Command4_Click", [this] {
        // A local object, so the hourglass lasts until the print handler is left, by whatever way.
        const Hourglass hourglass;
        grid_->PageHeader = "エラー";
        grid_->ColWidth = 48;
        grid_->Print1();
    }));
    // Hiding a dialog that runs under exec() ends its event loop, so ShowModal returns from here
    // and destroys the dialog.
    connect(cmdClose, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgSodo.cmdClose_Click", [this] { hide(); }));

    // The dialog's starting values.
    for (int z = 0; z < 3; ++z) {
        // All zones start ticked. The toggled connections are already in place, so ticks and
        // enabled fields agree from the start.
        chkSodo[z]->setChecked(true);
        chkCoord[z]->setChecked(true);
    }
    // The initial range serves twice: as the fixed minimum and maximum labels, and as the starting
    // text of the two editable range boxes. Unless the user narrows it, a change covers the range
    // that Initial gave.
    const sodo::Input initial = rules_.Initial();
    const std::string labels[] = {rules_.MainRiver(), rules_.River(), initial.from, initial.to};
    for (int i = 0; i < 4; ++i)
        lblRivers[i]->setText(QString::fromStdString(labels[i]));
    Range[0]->setText(QString::fromStdString(initial.from));
    Range[1]->setText(QString::fromStdString(initial.to));
    for (int z = 0; z < 3; ++z) {
        txtSodo[z]->setText(QString::fromStdString(initial.roughness[z]));
        txtHeight[z]->setText(QString::fromStdString(initial.offset[z]));
    }
    // The first tab became current before currentChanged was connected, so no signal has reached
    // selectTab yet. This call disables the second panel.
    selectTab(0);
    GridClear();
    formparts::FixedBorder(*this, formparts::ControlBox::CloseOnly);
}

// Defined here, where clsFGrd.h is included, because deleting grid_ needs the complete type.
fdlgSodo::~fdlgSodo() = default;

void fdlgSodo::ShowModal(QWidget* owner, jet::Database& work, const std::string& mainRiver, const std::string& river,
                         jet::Database& index, SectionKind danmenKind)
{
    // The dialog is handed the rules by reference; declared first, they outlive it. Both last for
    // this one call, so each opening starts again from the rules' initial values.
    sodo::fdlgSodoRules rules(work, index, mainRiver, river, danmenKind);
    fdlgSodo dialog(owner, rules);
    if (owner)
        dialog.move(owner->geometry().center() - dialog.rect().center());
    dialog.exec();
}

void fdlgSodo::selectTab(int index)
{
    options_->setCurrentIndex(index);
    // Disabling a panel disables its children, but Qt remembers a field that its own check box
    // switched off, so that field stays off when the panel is enabled again.
    for (int i = 0; i < 2; ++i)
        picOptions[i]->setEnabled(i == index);
}

void fdlgSodo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape takes the same way out as the close button and does not reach QDialog's own
        // handling.
        hide();
        return;
    }
    // Ctrl+Tab and Ctrl+Shift+Tab turn the tabs round.
    if (event->modifiers() & Qt::ControlModifier &&
        (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        const int n = tbsOptions->count();
        // Adding n - 1 modulo n is one step back without a negative index: with three tabs, from
        // 0, (0 + 2) % 3 = 2. With the present two tabs both directions give the other one.
        // Shift+Tab may arrive as Key_Backtab or as Tab with the Shift modifier, so both are
        // tested.
        const int step = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier) ? n - 1 : 1;
        // Changing the index emits currentChanged, which brings selectTab in to switch the panel.
        tbsOptions->setCurrentIndex((tbsOptions->currentIndex() + step) % n);
        return;
    }
    QDialog::keyPressEvent(event);
}

void fdlgSodo::GridClear() { grid_->GridRemoveAll(); }

// Takes a snapshot of both tabs, whatever the mode. Texts of unticked zones are included as well,
// with the tick passed beside them, and nothing is converted to numbers here.
sodo::Input fdlgSodo::Gathered() const
{
    sodo::Input input;
    input.from = trimmedText(Range[0]);
    input.to = trimmedText(Range[1]);
    for (int z = 0; z < 3; ++z) {
        input.roughness[z] = trimmedText(txtSodo[z]);
        input.offset[z] = trimmedText(txtHeight[z]);
        input.roughnessOn[z] = chkSodo[z]->isChecked();
        input.offsetOn[z] = chkCoord[z]->isChecked();
    }
    return input;
}

void fdlgSodo::Change(sodo::Mode mode)
{
    const sodo::Input input = Gathered();
    // Non-zero means the input was refused. Returning before the grid is cleared keeps the
    // messages of the previous run on view, and the wait cursor has not been set yet.
    if (rules_.Valid_Input(mode, input) != 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GridClear();
    // The callback runs in the middle of the change, on this thread. No event loop turns
    // meanwhile, so repaint() draws the progress immediately where a queued update would wait
    // until the end.
    const auto rows = rules_.ChangeSections(mode, input, [this](int position, int count) {
        ProgressBar1->setRange(0, count);
        ProgressBar1->setValue(position);
        ProgressBar1->show();
        repaint();
    });
    ProgressBar1->hide();
    // The rows are listed after the whole run, one per returned message with its distance; an
    // empty result leaves the grid cleared.
    for (const auto& row : rows)
        grid_->GridAdd({row.distance, row.message});
    QApplication::restoreOverrideCursor();
}

// ------------------------------------------------------------------ calculators

FormSodoKouSuijiki::FormSodoKouSuijiki()
{
    setObjectName("FormSodoKouSuijiki");
    setWindowTitle("高水敷粗度係数");
    // The limits passed are 0 or more (以上) and less than 100 (未満), so 0 is within the range and
    // 100 is not. Both input boxes share this check and take at most five characters, such as
    // 99.99.
    auto limited = [](const std::string& text) { return roughness::check_actual_number(text, 0, "以上", 100, "未満"); };
    suisin_text = new CheckedBox(5, limited);
    kusa_height_text = new CheckedBox(5, limited);
    // Unlike the result boxes of the other calculator, this one is not read-only, so its text can
    // be edited or copied out.
    keisuu_text = new QLineEdit;
    keisuu_text->setAlignment(Qt::AlignRight);
    ok_bt = new QPushButton("OK");
    Command1 = new QPushButton("閉じる");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("水深"), 0, 0);
    grid->addWidget(suisin_text, 0, 1);
    grid->addWidget(new QLabel("ｍ"), 0, 2);
    grid->addWidget(new QLabel("草の高さ"), 1, 0);
    grid->addWidget(kusa_height_text, 1, 1);
    grid->addWidget(new QLabel("ｍ"), 1, 2);
    grid->addWidget(ok_bt, 2, 1);
    grid->addWidget(new QLabel("高水敷粗度係数"), 3, 0);
    grid->addWidget(keisuu_text, 3, 1);
    grid->addWidget(Command1, 4, 1);
    // The texts go over unconverted; KouSuijiki decides whether they give a coefficient, a message
    // or both.
    connect(ok_bt, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormSodoKouSuijiki.ok_bt_Click", [this] {
        showOutcome(roughness::KouSuijiki(trimmedText(suisin_text), trimmedText(kusa_height_text)), keisuu_text);
    }));
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormSodoKouSuijiki.Command1_Click", [this] { unload(this); }));
    formparts::FixedBorder(*this);
    // The size has to be settled before centring, because centreOnScreen works from the form's
    // current rectangle.
    adjustSize();
    centreOnScreen(this);
}

FormSodoTeiSuiro::FormSodoTeiSuiro()
{
    setObjectName("FormSodoTeiSuiro");
    setWindowTitle("低水路粗度係数");
    // The lambda calls check_actual_number with the text alone, without the limits given in the
    // other calculator. check_positive_number in the next helper fits the box's callback type as
    // it is and is passed directly.
    auto positive = [](int length) { return new CheckedBox(length, [](const std::string& t) { return roughness::check_actual_number(t); }); };
    auto whole = [] { return new CheckedBox(5, roughness::check_positive_number); };
    auto result = [] {
        auto* box = new QLineEdit;
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        return box;
    };
    seg1_koubai_text = whole();
    seg1_ryuukei_text = positive(7);
    seg1_sinsui_text = positive(7);
    seg1_keisuu_text = result();
    seg21_koubai_text = whole();
    seg21_ryuukei_text = positive(7);
    seg21_sinsui_text = positive(7);
    seg21_keisuu_text = result();
    seg22_ryuukei_text = positive(7);
    seg22_84ryuukei_text = positive(7);
    seg22_16ryuukei_text = positive(7);
    seg22_sinsui_text = positive(7);
    seg22_keisuu_text = result();
    seg3_ryuukei_text = positive(7);
    seg3_hiritu_text = positive(7);
    seg3_keisuu_text = result();
    const char* bars[] = {"単列砂州", "多列砂州", "砂州なし"};
    // Indexes 0 to 2 belong to segment 1 and 3 to 5 to segment 2-1, with the captions repeating: 4
    // % 3 = 1 gives 多列砂州 again.
    for (int i = 0; i < 6; ++i)
        Option[i] = new QRadioButton(bars[i % 3]); // one parent, one exclusive group
    seg1_ok_bt = new QPushButton("OK");
    seg21_ok_bt = new QPushButton("OK");
    seg22_ok_bt = new QPushButton("OK");
    seg3_ok_bt = new QPushButton("OK");
    Command1 = new QPushButton("閉じる");

    struct Input {
        const char* caption;
        QLineEdit* box;
        const char* unit;
    };
    // Lays out one segment from top to bottom with a running row number. Segment 1 has three
    // inputs in rows 0 to 2, options in 3 to 5, OK in 6 and the result in 7. Segment 2-2 has four
    // inputs and no options, so its OK is in row 4 and its result in row 5.
    auto column = [](const char* title, std::vector<Input> inputs, std::vector<QRadioButton*> options, QPushButton* ok,
                     QLineEdit* keisuu) {
        auto* box = new QGroupBox(title);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const auto& in : inputs) {
            grid->addWidget(new QLabel(in.caption), row, 0);
            grid->addWidget(in.box, row, 1);
            grid->addWidget(new QLabel(in.unit), row++, 2);
        }
        for (auto* option : options)
            grid->addWidget(option, row++, 0, 1, 3);
        grid->addWidget(ok, row++, 1);
        grid->addWidget(new QLabel("低水路粗度係数"), row, 0);
        grid->addWidget(keisuu, row, 1);
        // The row below the result takes the spare height, so a short segment stays packed at the
        // top next to a taller neighbour.
        grid->setRowStretch(row + 1, 1);
        return box;
    };
    // Two segments a row: four side by side are wider than a small screen.
    auto* columns = new QGridLayout;
    columns->addWidget(column("セグメント１",
                              {{"河床勾配 １／", seg1_koubai_text, ""}, {"代表粒径", seg1_ryuukei_text, "ｍｍ"},
                               {"低水路平均水深", seg1_sinsui_text, "ｍ"}},
                              {Option[0], Option[1], Option[2]}, seg1_ok_bt, seg1_keisuu_text),
                       0, 0);
    columns->addWidget(column("セグメント2-1",
                              {{"エネルギー勾配 １／", seg21_koubai_text, ""}, {"代表粒径", seg21_ryuukei_text, "ｍｍ"},
                               {"低水路平均水深", seg21_sinsui_text, "ｍ"}},
                              {Option[3], Option[4], Option[5]}, seg21_ok_bt, seg21_keisuu_text),
                       0, 1);
    columns->addWidget(column("セグメント2-2",
                              {{"代表粒径", seg22_ryuukei_text, "ｍｍ"}, {"８４％粒径", seg22_84ryuukei_text, "ｍｍ"},
                               {"１６％粒径", seg22_16ryuukei_text, "ｍｍ"}, {"低水路平均水深", seg22_sinsui_text, "ｍ"}},
                              {}, seg22_ok_bt, seg22_keisuu_text),
                       1, 0);
    columns->addWidget(column("セグメント３",
                              {{"代表粒径", seg3_ryuukei_text, "ｍｍ"}, {"０．１ｍｍ以上の粒径比率", seg3_hiritu_text, "％"}}, {},
                              seg3_ok_bt, seg3_keisuu_text),
                       1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(Command1, 0, Qt::AlignRight);
    // The six options sit in different boxes but form one group, as they did on the form.
    auto* group = new QButtonGroup(this);
    // Radio buttons are exclusive per parent by default, and column() has given them two parents.
    // With the group, a choice in segment 2-1 clears the one in segment 1.
    for (auto* option : Option)
        group->addButton(option);

    // Reads the three options starting at first and turns the position into the enum, which relies
    // on Sandbar's values following the caption order from Single. With Option[5] checked,
    // sandbar(3) finds i = 2 and returns Single + 2, while sandbar(0) returns NotChosen.
    auto sandbar = [this](int first) {
        for (int i = 0; i < 3; ++i)
            if (Option[first + i]->isChecked())
                return roughness::Sandbar(int(roughness::Sandbar::Single) + i);
        return roughness::Sandbar::NotChosen;
    };
    connect(seg1_ok_bt, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormSodoTeiSuiro.seg1_ok_bt_Click", [this, sandbar] {
        showOutcome(roughness::Segment1(trimmedText(seg1_koubai_text), trimmedText(seg1_ryuukei_text),
                                        trimmedText(seg1_sinsui_text), sandbar(0)),
                    seg1_keisuu_text);
    }));
    connect(seg21_ok_bt, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormSodoTeiSuiro.seg21_ok_bt_Click", [this, sandbar] {
        // The sandbar options of this segment start at index 3; the lambda is captured by copy, as
        // it is gone once the constructor returns.
        showOutcome(roughness::Segment21(trimmedText(seg21_koubai_text), trimmedText(seg21_ryuukei_text),
                                         trimmedText(seg21_sinsui_text), sandbar(3)),
                    seg21_keisuu_text);
    }));
    // Segment 2-2 has no sandbar choice; it is worked out from three grain sizes and the water
    // depth.
    connect(seg22_ok_bt, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormSodoTeiSuiro.seg22_ok_bt_Click", [this] {
        showOutcome(roughness::Segment22(trimmedText(seg22_ryuukei_text), trimmedText(seg22_84ryuukei_text),
                                         trimmedText(seg22_16ryuukei_text), trimmedText(seg22_sinsui_text)),
                    seg22_keisuu_text);
    }));
    connect(seg3_ok_bt, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormSodoTeiSuiro.seg3_ok_bt_Click", [this] {
        showOutcome(roughness::Segment3(trimmedText(seg3_ryuukei_text), trimmedText(seg3_hiritu_text)), seg3_keisuu_text);
    }));
    // unload finds the frame by the parent at the time of the click, so the form can be placed in
    // the main window after it has been constructed.
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormSodoTeiSuiro.Command1_Click", [this] { unload(this); }));
    formparts::FixedBorder(*this);
    adjustSize();
    centreOnScreen(this);
}
