/*
 * Lets the user name the survey files, the river and the outputs, runs JacicConvertRules on them
 * and lists the reported errors in a grid. Fields() gathers the inputs, Convert() runs the rules,
 * and fillGrid() copies their report to the grid. A folder is chosen in a second dialog, which is
 * shown through the same present function as the converter and returns its answer in blnOK and
 * Ret. Both dialogs are hidden rather than destroyed, so their contents outlast a showing.
 */
#include "pellock/forms/fdlgJacicConvert.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/trappedslot.h"
#include "shared/widgets/typedwork.h"
#include "platform/files/discard.h"
#include "platform/msg/savefile.h"

#include "shared/widgets/MSFlexGrid.h"
#include "shared/widgets/clsFGrd.h"
#include "pellock/forms/formsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

using pellockforms::Q;
using pellockforms::S;

fdlgDir::fdlgDir(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ参照"));
    model_ = new QFileSystemModel(this);
    // Lists folders without files, and leaves out the "." and ".." entries.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QDir::rootPath());
    Dir1 = new QTreeView;
    Dir1->setModel(model_);
    // Leaves the name column alone; size, type and date would take the narrow window's width.
    for (int column = 1; column < model_->columnCount(); ++column)
        Dir1->hideColumn(column);
    Dir1->header()->hide();
    Label1 = new QLabel;
    cmdUpdate = new QPushButton(QStringLiteral("OK(&O)"));
    cmdUpdate->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Dir1);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    resize(360, 400);
    // The selection model exists once setModel() has run, so this connection has to come after it.
    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            trappedslot::TrappedSlot("fdlgDir.Dir1_Change", [this](const QModelIndex& index) { Label1->setText(model_->filePath(index)); }));
    connect(cmdUpdate, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgDir.cmdUpdate_Click", [this] {
        // The answer is the label's text, not the tree's index, so a folder the tree has not
        // marked can still be returned.
        Ret = S(Label1->text());
        blnOK = true;
        // Hiding ends exec(); the outcome travels in blnOK, not in the dialog's result code.
        hide();
    }));
    connect(cmdClose, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgDir.cmdClose_Click", [this] {
        blnOK = false;
        hide();
    }));
}

void fdlgDir::Choose(const QString& folder)
{
    // Selecting the index may write the label through the change handler, but no change is
    // signalled when that index is already current. The label is therefore set last, explicitly.
    const QModelIndex index = model_->index(folder);
    Dir1->setCurrentIndex(index);
    Dir1->scrollTo(index);
    Label1->setText(folder);
}

void fdlgDir::ShowModal(const std::string& start, const std::function<void(QDialog&)>& present)
{
    // Cleared before showing, so leaving by Esc or the close box counts as a cancel even after an
    // earlier OK.
    blnOK = false;
    // The folder shown is the one OK returns, so OK without a change keeps the field.
    const QString folder = QDir(Q(start)).exists() && !start.empty() ? QDir(Q(start)).absolutePath() : QDir::currentPath();
    Choose(folder);
    present(*this);
}

// The picker is a member that also has this dialog as its Qt parent. Members are destroyed before
// the base class deletes its children, and the picker then leaves the child list, so it is not
// deleted twice.
fdlgJacicConvert::fdlgJacicConvert(const std::string& rootDir, std::function<void(QDialog&)> present, QWidget* owner)
    : QDialog(owner, Qt::Tool), rules_(rootDir), present_(std::move(present)), grid_(std::make_unique<clsFGrd>()),
      picker_(this)
{
    setWindowTitle(QStringLiteral("河川定期縦横断測量ﾌｧｲﾙｺﾝﾊﾞｰﾄ"));
    setModal(true);
    // Index 1 stays null, so a loop over the whole array must not dereference each entry.
    for (int i : {0, 2, 3, 4, 5, 6})
        Text1[i] = new QLineEdit;
    // The limit counts characters, not bytes: a full-width character uses one of the 19.
    Text1[3]->setMaxLength(19);
    for (int i : {0, 3, 4, 5})
        Command3[i] = new QPushButton(QStringLiteral("変更"));
    cmdDir = new QPushButton(QStringLiteral("変更"));
    Option1[0] = new QRadioButton(QStringLiteral("本川"));
    Option1[1] = new QRadioButton(QStringLiteral("支川"));

    auto* input = new QGroupBox(QStringLiteral("入力 河川定期縦横断測量 ﾌｧｲﾙ"));
    auto* in = new QGridLayout(input);
    in->addWidget(new QLabel(QStringLiteral("縦断成果 ﾌｧｲﾙ:")), 0, 0);
    in->addWidget(Text1[0], 0, 1);
    in->addWidget(Command3[0], 0, 2);
    in->addWidget(new QLabel(QStringLiteral("横断成果 ﾃﾞｨﾚｸﾄﾘ:")), 1, 0);
    in->addWidget(Text1[2], 1, 1);
    in->addWidget(cmdDir, 1, 2);
    in->addWidget(new QLabel(QStringLiteral("(横断成果 ﾃﾞｨﾚｸﾄﾘ: には横断成果ﾌｧｲﾙ以外のﾌｧｲﾙを置かないでください。)")), 2, 1, 1, 2);
    in->addWidget(new QLabel(QStringLiteral("河川名:")), 3, 0);
    in->addWidget(Text1[3], 3, 1);
    in->addWidget(new QLabel(Q(pellock::convert::kRiverNote)), 4, 1, 1, 2);
    in->addWidget(new QLabel(QStringLiteral("本支川区分:")), 5, 0);
    auto* division = new QHBoxLayout;
    division->addWidget(Option1[0]);
    division->addWidget(Option1[1]);
    division->addStretch();
    in->addLayout(division, 5, 1);

    auto* output = new QGroupBox(QStringLiteral("出力 ﾌｧｲﾙ"));
    auto* out = new QGridLayout(output);
    const char* outputLabels[] = {"計画河道断面 ﾌｧｲﾙ:", "現況河道断面 ﾌｧｲﾙ:", "河川構造物 ﾌｧｲﾙ:"};
    // Fields and buttons are numbered one apart: the first row pairs Text1[4] with Command3[3],
    // the last Text1[6] with Command3[5].
    for (int i = 0; i < 3; ++i) {
        out->addWidget(new QLabel(QString::fromUtf8(outputLabels[i])), i, 0);
        out->addWidget(Text1[4 + i], i, 1);
        out->addWidget(Command3[3 + i], i, 2);
    }

    auto* errors = new QGroupBox(QStringLiteral("ｴﾗｰ"));
    auto* err = new QVBoxLayout(errors);
    MSFlexGrid2 = new MSFlexGrid;
    MSFlexGrid2->Cols(2);
    MSFlexGrid2->setHorizontalHeaderLabels({QStringLiteral("場所"), QStringLiteral("メッセージ")});
    // The message column takes the rest of the grid's width, however wide the window.
    MSFlexGrid2->setColumnWidth(0, 220);
    MSFlexGrid2->horizontalHeader()->setStretchLastSection(true);
    MSFlexGrid2->ColAlignmentLeft(0, true);
    MSFlexGrid2->ColAlignmentLeft(1, true);
    Command4 = new QPushButton(QStringLiteral("ｴﾗｰを印刷"));
    err->addWidget(MSFlexGrid2);
    err->addWidget(Command4, 0, Qt::AlignRight);

    Label2 = new QLabel;
    Command2 = new QPushButton(QStringLiteral("ｺﾝﾊﾞｰﾄ"));
    // The run takes the typed fields: Return and a 保存 over them press it, never a 変更 that
    // opens a file chooser.
    Command2->setDefault(true);
    typedwork::Takes(*Command2);
    Command1 = new QPushButton(QStringLiteral("閉じる"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(Label2, 1);
    bar->addWidget(Command2);
    bar->addWidget(Command1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(input);
    layout->addWidget(output);
    layout->addWidget(errors, 1);
    layout->addLayout(bar);
    resize(760, 620);
    pellockforms::CentreOnScreen(this);

    // The wrapper needs its grid before ShowModal() or Convert() clears and fills the list through
    // it.
    grid_->fgrdObject = MSFlexGrid2;
    grid_->Orientation = 2;
    grid_->PageHeader = "エラー";
    // repaint() draws at once; an ordinary update would wait for the event loop, which the running
    // conversion holds up.
    rules_.progressChanged = [this] {
        Label2->setText(Q(rules_.progress));
        Label2->repaint();
    };

    for (int i : {0, 3, 4, 5})
        connect(Command3[i], &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgJacicConvert.Command3_Click", [this, i] {
            // Maps a button to its field: 0 to Text1[0], then 3 to 4, 4 to 5 and 5 to 6.
            QLineEdit* field = Text1[i == 0 ? 0 : i + 1];
            const std::string filter = "すべてのﾌｧｲﾙ (*.*)";
            // An output may not exist yet; the overwrite question comes with the conversion.
            const std::string chosen = i == 0 ? msg::openFileName({{}, S(field->text()), filter})
                                              : msg::saveFileName({{}, S(field->text()), filter, false});
            // A cancelled chooser returns an empty name and leaves the field as it was.
            if (!chosen.empty())
                field->setText(Q(chosen));
        }));
    connect(cmdDir, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgJacicConvert.cmdDir_Click", [this] {
        picker_.ShowModal(S(Text1[2]->text()), present_);
        if (picker_.blnOK)
            Text1[2]->setText(Q(picker_.Ret));
    }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgJacicConvert.Command2_Click", [this] { Convert(); }));
    connect(Command4, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgJacicConvert.Command4_Click", [this] {
                const Hourglass busy;
                grid_->PageHeader = "エラー";
                grid_->ColWidth = 52;
                grid_->Print1();
            }));
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgJacicConvert.Command1_Click", [this] { hide(); }));

    // The defaults are set here and not in ShowModal(), which is why a second showing finds the
    // user's texts.
    const pellock::convert::ConvertFields start = rules_.Defaults();
    Text1[0]->setText(Q(start.lengthFile));
    Text1[2]->setText(Q(start.widthDirectory));
    Text1[3]->setText(Q(start.river));
    Option1[start.tributary ? 1 : 0]->setChecked(true);
    Text1[4]->setText(Q(start.planFile));
    Text1[5]->setText(Q(start.presentFile));
    Text1[6]->setText(Q(start.structureFile));
}

// Defined where clsFGrd is a complete type, as the unique_ptr needs for deleting it.
fdlgJacicConvert::~fdlgJacicConvert() = default;

pellock::convert::ConvertFields fdlgJacicConvert::Fields() const
{
    // The values are matched by position: longitudinal file, section directory, river, tributary
    // flag, then the plan, present and structure outputs. Reordering ConvertFields means
    // reordering this list.
    return {S(Text1[0]->text()), S(Text1[2]->text()), S(Text1[3]->text()), Option1[1]->isChecked(),
            S(Text1[4]->text()), S(Text1[5]->text()), S(Text1[6]->text())};
}

void fdlgJacicConvert::ShowModal()
{
    // All resetting comes before present_, which in the program does not return until the dialog
    // is closed.
    rules_.Open();
    Label2->clear();
    grid_->GridRemoveAll();
    present_(*this);
}

void fdlgJacicConvert::Convert()
{
    // Old errors go first, so they are not on view while the new run works.
    grid_->GridRemoveAll();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result is dropped because a failure has already been reported; the grid is filled either
    // way.
    discard(rules_.Convert(Fields()), DiscardReason::AlreadyReported);
    fillGrid();
    QApplication::restoreOverrideCursor();
}

void fdlgJacicConvert::fillGrid()
{
    // Clears again, so the grid holds just the current report whoever calls this.
    grid_->GridRemoveAll();
    for (const auto& row : rules_.report.Rows())
        grid_->GridAdd({row.location, row.message});
    // A message of two lines is shown whole, its row as high as its lines.
    MSFlexGrid2->resizeRowsToContents();
}
