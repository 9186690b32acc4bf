/*
 * Builds the main window's menus and turns their commands into dialogs over the registration
 * rules. Nine data kinds share one index, 0 to 8, which picks the entry in DataKinds() and the
 * read, edit and write actions. ReadCommand and EditCommand note the kind in the shared state,
 * deal with 0 to 2 themselves and pass 3 to 8 to ReadKindCommand and EditKindCommand. Editing runs
 * in a chain: a selector returns the choice, its callback builds and opens the editor, and a modal
 * form works on that editor. Closing the window goes through ModuleMain::Exit, which can still
 * keep the program running.
 */
#include "pellock/forms/MdiDuzozMain.h"
#include "shared/widgets/trappedslot.h"

#include "pellock/forms/NendoForm.h"
#include "pellock/rules/registration/bedmaterial.h"
#include "pellock/forms/frmF7.h"
#include "pellock/forms/frmSyokusei.h"
#include "pellock/forms/frmZairyo.h"
#include "pellock/forms/leveeforms.h"
#include "pellock/forms/levelforms.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "pellock/rules/registration/planlevee.h"
#include "pellock/rules/registration/structure.h"
#include "pellock/forms/structureforms.h"
#include "pellock/rules/registration/observedlevel.h"
#include "pellock/rules/registration/tracelevel.h"

#include "pellock/forms/TextWriteFrm.h"
#include "pellock/forms/fdlgJacicConvert.h"
#include "pellock/rules/registration/flowdistribution.h"
#include "shared/widgets/forms.h"
#include "shared/widgets/typedwork.h"
#include "pellock/forms/formsupport.h"
#include "pellock/forms/frmExchange.h"
#include "pellock/forms/frmF1.h"
#include "pellock/forms/frmRyuryo.h"
#include "pellock/forms/frmSetRiver.h"
#include "pellock/rules/registration/modulemain.h"
#include "pellock/rules/registration/riversettings.h"
#include "pellock/forms/sectionforms.h"
#include "pellock/forms/selectorforms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QVBoxLayout>

using pellockforms::Q;

namespace {
// Every kind's import, editor and writer is in place.
bool kindServed(int index) { return index <= 8; }

// A menu command whose error ends the command, never the program.
template <typename Command> auto trapped(const std::string& item, Command command)
{
    // "mnuRead" becomes "MdiDuzozMain.mnuRead_Click"; the nine entries of a menu share that name,
    // as the index is not part of it.
    return trappedslot::TrappedSlot("MdiDuzozMain." + item + "_Click", std::move(command));
}
} // namespace

// A notice without buttons: closeEvent shows and hides it from code around the compaction.
FormDBCompact::FormDBCompact(QWidget* parent) : QDialog(parent)
{
    pellockforms::DialogFrame(this, "データベース最適化");
    Label1 = new QLabel(QStringLiteral("河道データベースを最適化しています。"), this);
    Label1->setFont(QFont("IPAPGothic", 11));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    pellockforms::CentreOnScreen(this);
}

MdiDuzozMain::MdiDuzozMain(pellock::PellockState& state) : state_(state)
{
    // Commands and the forms they open show their dialogs through this function, so replacing it
    // changes how they are presented. The kanji name window is shown without it.
    presentModal = [](QDialog& dialog) { dialog.exec(); };
    setWindowTitle(Q(pellock::kProgramTitle));
    Workspace = new QMdiArea(this);
    Workspace->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(Workspace);
    resize(800, 600);

    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    mnuConvert = file->addAction(QStringLiteral("コンバート"), this, trapped("mnuConvert", [this] { ConvertCommand(); }));
    mnuExit = file->addAction(QStringLiteral("終了"), this, trapped("mnuExit", [this] { close(); }));
    QMenu* read = menuBar()->addMenu(QStringLiteral("読み込み(&R)"));
    QMenu* edit = menuBar()->addMenu(QStringLiteral("修正(&E)"));
    QMenu* write = menuBar()->addMenu(QStringLiteral("書き出し(&W)"));
    for (int i = 0; i < 9; ++i) {
        const QString caption = QString::fromUtf8(pellock::DataKinds()[i].caption);
        // The index is captured by value because the slots run long after this loop has ended.
        mnuRead[i] = read->addAction(caption, this, trapped("mnuRead", [this, i] { ReadCommand(i); }));
        mnuEdit[i] = edit->addAction(caption, this, trapped("mnuEdit", [this, i] { EditCommand(i); }));
        mnuWrite[i] = write->addAction(caption, this, trapped("mnuWrite", [this, i] { WriteCommand(i); }));
        for (QAction* a : {mnuRead[i], mnuEdit[i], mnuWrite[i]})
            a->setEnabled(kindServed(i));
    }
    QMenu* river = menuBar()->addMenu(QStringLiteral("河川設定(&S)"));
    mnuSetRiver = river->addAction(QStringLiteral("設定"), this, trapped("mnuSetRiver", [this] { SetRiverCommand(); }));
    mnuKanji = river->addAction(QStringLiteral("漢字河川名設定"), this, trapped("mnuKanji", [this] { KanjiCommand(); }));
    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ"));
    mnuAbout = help->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"), this, trapped("mnuAbout", [this] {
        frmAbout about(this, Q(pellock::kProgramTitle), Q(AboutVersionText(1, 0, 0)), windowIcon());
        presentModal(about);
    }));
}

MdiDuzozMain::~MdiDuzozMain() = default;

void MdiDuzozMain::ConvertCommand()
{
    // Built on first use and then kept, so later commands show the same dialog object again. Its
    // lambda looks presentModal up at call time, so a later replacement reaches it too.
    if (!convert_)
        convert_ = std::make_unique<fdlgJacicConvert>(state_.gstrRootDir, [this](QDialog& d) { presentModal(d); }, this);
    convert_->ShowModal();
}

void MdiDuzozMain::ReadCommand(int index)
{
    // The read kind is stored from 1, so index 4 is noted as 5; the write kind does the same, but
    // the edit kind is stored from 0.
    state_.gintReadKind = std::int16_t(index + 1);
    if (index == 1) {
        frmF3 dialog(state_, presentModal, this);
        presentModal(dialog);
        return;
    }
    if (index == 2) {
        fdlgDanmenPresentRead dialog(state_, presentModal, this);
        presentModal(dialog);
        return;
    }
    if (index >= 3 && index <= 8) {
        ReadKindCommand(index);
        return;
    }
    // Only index 0, the flow distribution, gets this far. The dialog works on the kind by
    // reference, so the kind is declared first and destroyed last. Update mode is not switched on
    // here, unlike in ReadKindCommand.
    pellock::FlowDistributionImport kind;
    frmF1 dialog(state_, kind, "流量配分データ読み込み", this);
    presentModal(dialog);
}

void MdiDuzozMain::EditCommand(int index)
{
    // Stored from 0, without the 1 that ReadCommand and WriteCommand add: index 4 stays 4.
    state_.gintEditKind = std::int16_t(index);
    if (index == 1 || index == 2) {
        const auto kind = index == 1 ? pellock::sections::SectionKind::Planned : pellock::sections::SectionKind::Present;
        DispDataForm3 selector(
            state_, pellock::DataKinds()[index].selectorText, index == 1 ? "計画年度" : "測量年度",
            [this, kind](const SelectorChoice& choice) {
                // The editor lives in the callback and the form refers to it. That holds because
                // presenting the form is modal: it has closed before the editor goes out of scope.
                pellock::sections::SectionEditor editor(state_, kind, choice.river, choice.mainRiver, choice.year);
                editor.Open(choice.distance);
                if (kind == pellock::sections::SectionKind::Planned) {
                    KeiDuzozForm form(state_, editor, presentModal, this);
                    presentModal(form);
                } else {
                    frmGenDuzoz form(state_, editor, presentModal, this);
                    presentModal(form);
                }
            },
            presentModal, this);
        presentModal(selector);
        return;
    }
    if (index >= 3 && index <= 8) {
        EditKindCommand(index);
        return;
    }
    // Index 0 remains here. It is chosen by river alone, so Open takes no distance.
    DispDataForm2 selector(state_, pellock::DataKinds()[index].selectorText,
                           [this](const SelectorChoice& choice) {
                               pellock::RyuryoEditor editor(state_, choice.river, choice.mainRiver);
                               editor.Open();
                               frmRyuryo form(editor, this);
                               presentModal(form);
                           },
                           this);
    presentModal(selector);
}

void MdiDuzozMain::ReadKindCommand(int index)
{
    // Shared by the kinds that read through frmF1 with update mode; it has to be allowed before
    // the dialog is presented. The kind is the caller's local and outlives the dialog.
    auto run = [&](pellock::ImportKind& kind, const char* title) {
        frmF1 dialog(state_, kind, title, this);
        dialog.AllowUpdateMode();
        presentModal(dialog);
    };
    switch (index) {
    case 3: {
        pellock::PlanLeveeImport kind;
        run(kind, "計画堤防断面データ読み込み");
        break;
    }
    case 4: {
        pellock::BedMaterialImport kind;
        run(kind, "河床材料データ読み込み");
        break;
    }
    case 5: {
        // The import asks for the survey year through this callback when it needs one. Whatever
        // way the form was closed, its Year is returned, so a cancelled form has to be recognised
        // from that value.
        pellock::VegetationImport kind([this] {
            NendoForm form(this);
            presentModal(form);
            return form.Year;
        });
        frmF7 dialog(state_, kind, this);
        presentModal(dialog);
        break;
    }
    case 7: {
        pellock::TraceLevelImport kind;
        run(kind, "その他／痕跡水位データ読み込み");
        break;
    }
    case 8: {
        pellock::ObservedLevelImport kind;
        run(kind, "その他／観測水位・ハイドロデータ読み込み");
        break;
    }
    // ReadCommand passes 3 to 8 and the other five have their own case, so this is index 6, the
    // structures.
    default: {
        pellock::StructureImport kind;
        run(kind, "河川構造物データ読み込み");
        break;
    }
    }
}

// Serves the kinds whose editor takes the state, river and main river, opens at a distance, and
// whose form needs only the editor and a parent. Kinds that also need a year or a structure type
// are written out in EditKindCommand.
template <class Editor, class Form>
void MdiDuzozMain::EditByDistance(const std::string& info)
{
    DispDataForm selector(state_, info, [this](const SelectorChoice& choice) {
        Editor editor(state_, choice.river, choice.mainRiver);
        // The choice carries the distance as text. "12.4" opens at 12.4, and text that does not
        // convert opens at 0.
        editor.Open(float(numbers::Convert(choice.distance).value_or(0)));
        Form form(editor, this);
        presentModal(form);
    }, this);
    presentModal(selector);
}

void MdiDuzozMain::EditKindCommand(int index)
{
    const std::string info = pellock::DataKinds()[std::size_t(index)].selectorText;
    // Same conversion as in EditByDistance, for the cases below that cannot use the template.
    auto distance = [](const SelectorChoice& c) { return float(numbers::Convert(c.distance).value_or(0)); };
    switch (index) {
    case 3: {
        DispDataForm2 selector(state_, info, [this](const SelectorChoice& choice) {
            pellock::KeiTeibouEditor editor(state_, choice.river, choice.mainRiver);
            editor.Open();
            frmKeiTeibou form(editor, presentModal, this);
            presentModal(form);
        }, this);
        presentModal(selector);
        break;
    }
    case 4:
        EditByDistance<pellock::ZairyoEditor, frmZairyo>(info);
        break;
    case 5: {
        DispDataForm3 selector(state_, info, "測量年度", [this, distance](const SelectorChoice& choice) {
            // Unlike the other editors here, this one also takes the survey year; a year that does
            // not convert becomes 0.
            pellock::SyokuseiEditor editor(state_, choice.river, choice.mainRiver, int(numbers::Convert(choice.year).value_or(0)));
            editor.Open(distance(choice));
            frmSyokusei form(editor, this);
            presentModal(form);
        }, presentModal, this);
        presentModal(selector);
        break;
    }
    case 7:
        EditByDistance<pellock::KonsekiEditor, frmKonsekOth>(info);
        break;
    case 8:
        EditByDistance<pellock::KansokuEditor, frmKansokOth>(info);
        break;
    // Index 6 asks for the structure type before the river. The chooser leaves the type in the
    // shared state and the selector's heading in its InfoText, so it must stay alive until the
    // selector has been built.
    default: {
        frmKouzou chooser(state_, this);
        presentModal(chooser);
        if (chooser.result() != QDialog::Accepted)
            return;
        // Read only after the chooser was accepted, and copied so that the callback keeps this
        // type whatever happens to the shared state later.
        const int type = state_.gintStructureKind;
        DispDataForm selector(state_, chooser.InfoText, [this, type, distance](const SelectorChoice& choice) {
            // Type 0 has an editor and form of its own, built from the river without a type or
            // main river; the other types share KouzouEditor and differ by the number passed.
            if (type == 0) {
                pellock::FumeiEditor editor(state_, choice.river);
                editor.Open(distance(choice));
                frmFumei form(editor, this);
                presentModal(form);
                return;
            }
            pellock::KouzouEditor editor(state_, type, choice.river, choice.mainRiver);
            editor.Open(distance(choice));
            StructureEditorForm form(editor, this);
            presentModal(form);
        }, this);
        presentModal(selector);
        break;
    }
    }
}

void MdiDuzozMain::WriteCommand(int index)
{
    state_.gintWriteKind = std::int16_t(index + 1);
    TextWriteFrm dialog(state_, pellock::DataKinds()[index].exportTitle, this);
    presentModal(dialog);
}

void MdiDuzozMain::SetRiverCommand()
{
    // When the settings cannot be loaded the command ends without a form. The rules are a local
    // that the form refers to, so the form has to be modal.
    pellock::RiverSettingsRules rules(state_);
    if (!rules.Load())
        return;
    frmSetRiver form(rules, this);
    presentModal(form);
}

void MdiDuzozMain::KanjiCommand()
{
    // Not modal and created anew for each command, so several can be open while the main window is
    // used. Being a child of this window is what lets closeEvent find it.
    auto* form = new frmExchange(*state_.gdbExchange, this);
    form->show();
}

void MdiDuzozMain::closeEvent(QCloseEvent* event)
{
    // The windows holding values typed and not stored (the kanji name windows) ask first: their
    // キャンセル keeps the program, the windows and what is typed in them.
    if (!typedwork::MayLeaveAll()) {
        event->ignore();
        return;
    }
    FormDBCompact notice(this);
    // The kanji name windows left open hold the exchange database.
    const auto unloadWindows = [this] {
        // The list is copied because deleting a child removes it from children() during the loop.
        // For other children the cast gives null, and deleting null does nothing.
        const QObjectList windows = children();
        for (QObject* window : windows)
            delete dynamic_cast<frmExchange*>(window);
    };
    // Handed to Exit to be switched on and off around the compaction. The window is disabled so
    // that no command starts meanwhile, and the notice is painted at once, since a long operation
    // would keep the event loop from drawing it.
    const auto compacting = [&](bool on) {
        setEnabled(!on);
        if (on) {
            notice.show();
            notice.repaint();
            QApplication::processEvents();
        } else {
            notice.hide();
        }
    };
    // Stays false when Exit throws, so a failure and a refusal both end in the ignored close
    // below.
    bool ends = false;
    // A failed end keeps the program running, its window usable.
    if (!mdlMsgBox::Trapped("MdiDuzozMain.Form_Unload", "エラー",
                            [&] { ends = ModuleMain::Exit(state_, unloadWindows, compacting); }))
        setEnabled(true);
    if (!ends) {
        event->ignore();
        return;
    }
    // Another top-level window left open would keep the application running after this one has
    // gone. This window is skipped, as it is already closing.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this)
            w->close();
    event->accept();
}
