// Every screen the main window registers, and every window the items of its menus open and the
// buttons and choices of those windows open in turn (a tool window, a condition dialog, a
// record picked from a list): a value typed into each box is kept on every road out of the
// window (its close box, Esc, ctrl+F4, alt+F4, a navigation or close button) until the
// engineer answers, and Return presses the button that takes it, never a move, a close or a
// batch.
#include "valmora/app/testing/mainreach.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/testing/keywalk.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/typedwork.h"
#include "valmora/calc/forms/kasyoforms.h"
#include "valmora/cases/forms/caseforms.h"
#include "valmora/shell/rules/menus.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace {

QList<QLineEdit*> valueBoxes(QWidget& form)
{
    QList<QLineEdit*> boxes;
    for (QLineEdit* box : form.findChildren<QLineEdit*>())
        if (!box->isReadOnly() && box->isVisible() && box->isEnabled() && keyboard::FormOf(*box) == &form)
            boxes.append(box);
    return boxes;
}

// The questions the box shows; a road that asked none leaves its scripted answer unused,
// which is taken here.
std::size_t questionsAsked(msg::ScriptedMessages& messages)
{
    std::size_t questions = 0;
    for (const auto& shown : messages.shown())
        questions += msg::buttonsOf(shown.style) != msg::OkOnly;
    if (questions == 0)
        msg::box("", msg::YesNoCancel);
    return questions;
}

// A window the walk reaches: a screen in the main window or a window of its own.
bool isForm(const QWidget& widget)
{
    if (widget.isWindow())
        return !(widget.windowType() == Qt::Popup || widget.windowType() == Qt::ToolTip || widget.windowType() == Qt::SplashScreen) &&
               !widget.inherits("QMainWindow");
    return qobject_cast<QMdiSubWindow*>(widget.parentWidget()) != nullptr;
}

std::string nameOf(const QWidget& form)
{
    return form.objectName().toStdString() + " " + form.windowTitle().toStdString();
}

// Walks each form it is given and each form that shows while it tries a button or a choice
// of one, each kind of form once.
class Walker : public QObject {
public:
    std::map<std::string, std::set<std::string>> covered;
    std::vector<std::string> openedBy;

    // Walks what shows while `act` runs (a dialog run by its own loop included), named by
    // `how`; true when anything showed.
    bool walkWhatOpens(const std::string& how, const std::function<void()>& act)
    {
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::allWidgets())
            if (w->isVisible() && isForm(*w))
                before.insert(w);
        const std::string outerHow = how_;
        std::function<void()> outerOpening = opening_;
        how_ = how;
        opening_ = act;
        Watching watching(*this, before);
        {
            msg::Declining trying;
            act();
            QApplication::processEvents();
        }
        how_ = outerHow;
        opening_ = outerOpening;
        return watching.any;
    }

    // `reopen` shows the form again, once it gave way to what one of its choices opened.
    void walk(QWidget& form, const std::string& how, const std::function<void()>& reopen)
    {
        QPointer<QWidget> f(&form);
        const std::string name = nameOf(form);
        if (!how.empty())
            openedBy.push_back(name + " ← " + how);
        // Each form once for each way to it: a list shows another kind for each choice before.
        if (!walked_.insert(typeid(form).name() + name + how).second || depth_ > 3)
            return close(f);
        ++depth_;
        walkBoxes(f, name);
        if (f && f->isVisible())
            tryButtons(f, name);
        if (f && f->isVisible())
            tryChoices(f, name, reopen);
        --depth_;
        close(f);
    }

private:
    struct Watching {
        Watching(Walker& walker, const std::set<QWidget*>& before) : walker(walker), before(before), outer(walker.watching_)
        {
            walker.watching_ = this;
        }
        ~Watching() { walker.watching_ = outer; }
        Walker& walker;
        const std::set<QWidget*>& before;
        Watching* outer;
        bool any = false;
    };

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watching_ && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (isForm(*widget) && !watching_->before.count(widget) && !widget->inherits("QMessageBox")) {
                watching_->any = true;
                // Walked from the loop that shows it: a dialog run by its own loop included.
                const std::string how = how_;
                QTimer::singleShot(0, widget, [this, widget = QPointer<QWidget>(widget), how, reopen = opening_] {
                    if (widget && widget->isVisible()) {
                        Watching* outer = watching_;
                        watching_ = nullptr;
                        walk(*widget, how, reopen);
                        watching_ = outer;
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

    void walkBoxes(QPointer<QWidget>& form, const std::string& name)
    {
        const QList<QLineEdit*> boxes = valueBoxes(*form);
        covered[name].insert(std::to_string(boxes.size()) + " boxes:");
        using Road = std::function<void(QLineEdit&)>;
        std::vector<std::pair<std::string, Road>> roads = {
            {"×", [form](QLineEdit&) {
                 if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
                     frame->close();
                 else {
                     // As the window manager closes it: through its window, not its code.
                     QCloseEvent close;
                     QApplication::sendEvent(form->windowHandle(), &close);
                 }
             }},
            {"Esc", [](QLineEdit&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
            {"ctrl+F4", [](QLineEdit&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier); }},
            {"alt+F4", [](QLineEdit&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier); }},
        };
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
            if (typedwork::Leaves(*button) && button->isVisible() && button->isEnabled() && keyboard::FormOf(*button) == form)
                roads.emplace_back(button->text().toStdString(), [button = QPointer<QAbstractButton>(button)](QLineEdit&) {
                    QTest::mouseClick(button, Qt::LeftButton);
                });
        for (int i = 0; i < boxes.size() && form && form->isVisible(); ++i) {
            const QPointer<QLineEdit> box = boxes[i];
            const std::string where = name + " box " + std::to_string(i + 1);
            for (const auto& [road, take] : roads) {
                if (!form || !box || !form->isVisible())
                    break;
                const QString before = box->text();
                testapp::TypeInFront(*box);
                msg::ScriptedMessages asked;
                asked.answer(msg::Cancel);
                take(*box);
                // A key that is no road out of this window (Esc in an editor) leaves all as it was.
                const std::size_t questions = questionsAsked(asked);
                EXPECT_LE(questions, 1u) << where << ", " << road;
                EXPECT_TRUE(form && form->isVisible()) << where << ", " << road << ": closed over the typed 7 "
                                                       << (questions ? "after キャンセル" : "without a question");
                if (box) {
                    EXPECT_EQ(box->text().toStdString(), "7") << where << ", " << road << (questions ? "" : ", without a question");
                    box->setText(before);
                    box->setModified(false);
                }
                covered[name].insert(road + (questions ? "" : "(stays)"));
            }
            if (!form || !box || !form->isVisible())
                break;
            // Return presses the button that takes the value (or the default the window named).
            testapp::TypeInFront(*box);
            std::string pressed;
            QAbstractButton* pressedButton = nullptr;
            std::vector<QMetaObject::Connection> watching;
            for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
                watching.push_back(QObject::connect(button, &QAbstractButton::pressed, [&pressed, &pressedButton, button] {
                    pressed = button->text().toStdString();
                    pressedButton = button;
                }));
            {
                msg::Declining told;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            for (const auto& c : watching)
                QObject::disconnect(c);
            if (!pressed.empty()) {
                EXPECT_FALSE(typedwork::Leaves(*pressedButton)) << where << ": Return presses " << pressed;
            }
            covered[name].insert("Return");
            if (box)
                box->setModified(false);
        }
    }

    // Each button that neither takes nor leaves the values nor drops them by the engineer's
    // choice: what it opens is walked.
    void tryButtons(QPointer<QWidget>& form, const std::string& name)
    {
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
            if (!typedwork::Stores(*button) && !typedwork::Leaves(*button) && !typedwork::OwnChoice(*button) &&
                !qobject_cast<QRadioButton*>(button) && !button->isCheckable() && keyboard::FormOf(*button) == form)
                buttons.append(button);
        for (const QPointer<QAbstractButton>& button : buttons) {
            if (!form || !form->isVisible())
                return;
            if (!button || !button->isVisible() || !button->isEnabled())
                continue;
            walkWhatOpens(name + " › " + button->text().toStdString(), [&] { button->click(); });
            dropTyped(form);
        }
    }

    // A picker or a list: its first row (of each list) and each of its options, then the
    // button that takes the choice; what that opens is walked.
    void tryChoices(QPointer<QWidget>& form, const std::string& name, const std::function<void()>& reopen)
    {
        const bool lists = !form->findChildren<QAbstractItemView*>().isEmpty() || !form->findChildren<QComboBox*>().isEmpty();
        QList<QRadioButton*> options;
        for (QRadioButton* option : form->findChildren<QRadioButton*>())
            if (option->isVisible() && option->isEnabled() && keyboard::FormOf(*option) == form)
                options.append(option);
        if (!lists && options.isEmpty())
            return;
        const int rounds = std::max<int>(1, int(options.size()));
        for (int round = 0; round < rounds && form && form->isVisible(); ++round) {
            QAbstractButton* ok = typedwork::StoringButton(*form);
            if (!ok || !ok->isEnabled())
                return;
            if (!options.isEmpty())
                options[round]->click();
            for (QTableWidget* table : form->findChildren<QTableWidget*>())
                if (table->rowCount() > 0)
                    table->setCurrentCell(0, 0);
            for (QListWidget* list : form->findChildren<QListWidget*>())
                if (list->count() > 0 && list->selectedItems().isEmpty())
                    list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            for (QTreeWidget* tree : form->findChildren<QTreeWidget*>())
                if (tree->topLevelItemCount() > 0 && tree->selectedItems().isEmpty())
                    tree->setCurrentItem(tree->topLevelItem(0));
            // A name the picker asks for (a new set's title).
            for (QLineEdit* box : valueBoxes(*form))
                if (box->text().isEmpty())
                    box->setText("1");
            walkWhatOpens(name + " › " + (options.isEmpty() ? std::string("first row") : options[round]->text().toStdString()) +
                              " › " + ok->text().toStdString(),
                          [ok = QPointer<QAbstractButton>(ok)] {
                if (ok)
                    ok->click();
            });
            // A screen that gave way to what it opened is opened again (unwalked) for its next
            // option.
            if (form && !form->isVisible() && round + 1 < rounds) {
                if (!reopen || qobject_cast<QDialog*>(form.data()))
                    return;
                Watching* watching = watching_;
                watching_ = nullptr;
                {
                    msg::Declining trying;
                    reopen();
                    QApplication::processEvents();
                }
                watching_ = watching;
                if (!form || !form->isVisible())
                    return;
            }
        }
    }

    static void dropTyped(QWidget* form)
    {
        if (form)
            for (QLineEdit* box : form->findChildren<QLineEdit*>())
                box->setModified(false);
    }

    void close(QPointer<QWidget>& form)
    {
        if (!form || !form->isVisible())
            return;
        dropTyped(form);
        msg::Declining closing;
        if (auto* dialog = qobject_cast<QDialog*>(form.data()))
            dialog->reject();
        else if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
            frame->close();
        else
            form->close();
    }

    Watching* watching_ = nullptr;
    std::string how_;
    std::function<void()> opening_;
    std::set<std::string> walked_;
    int depth_ = 0;

    friend struct Watching;
};

struct Started {
    // With the tributary read, whose submerged bridge the structure list picks.
    Started()
    {
        program.start(false, true);
        program.window.show();
        program.window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&program.window));
    }
    const bool application = (testapp::Application(), true);
    testapp::StartedWithReach program{"typedwalk"};
};

void print(const Walker& walker)
{
    for (const auto& [form, roads] : walker.covered) {
        std::cout << "[walked] " << form << ":";
        for (const std::string& road : roads)
            std::cout << " " << road;
        std::cout << "\n";
    }
    for (const std::string& way : walker.openedBy)
        std::cout << "[opened] " << way << "\n";
}

// Each question answered with the first of the buttons given that it shows; input boxes and
// file dialogs declined.
class Answering : public msg::Declining {
public:
    explicit Answering(std::vector<msg::Answer> preferred) : preferred_(std::move(preferred)) {}
    msg::Answer box(const msg::Box& box) override
    {
        const std::vector<msg::Answer> buttons = msg::buttonsFor(box.style);
        for (const msg::Answer answer : preferred_)
            if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end())
                return answer;
        return buttons.front();
    }

private:
    const std::vector<msg::Answer> preferred_;
};

// The engineer going on with what an item asks (はい, ＯＫ) while calling off the loss of typed
// values: a question with キャンセル (the one each form holding typed values asks) is answered
// キャンセル.
struct GoingOn : Answering {
    GoingOn() : Answering({msg::Cancel, msg::Yes, msg::Ok}) {}
};

// Prints go to a file of the test's root, never to a printer of the machine.
struct PrintingToFile {
    explicit PrintingToFile(const std::filesystem::path& pdf) { ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1); }
    ~PrintingToFile() { ::unsetenv("VALMORA_PRINT_TO"); }
};

// The screens of the main window that show with a value box without a pick: those an item
// that opens no window is run beside, a 7 typed into one.
std::vector<std::int32_t> screensWithBoxes(fmdiMain& window)
{
    std::vector<std::int32_t> codes;
    for (const std::int32_t code : window.ScreenCodes()) {
        msg::Declining opening;
        window.showScreen(code);
        QWidget* form = window.Screen(code);
        if (form && form->isVisible() && !valueBoxes(*form).isEmpty())
            codes.push_back(code);
        if (form && form->isVisible())
            window.hideScreen(code);
    }
    return codes;
}

// The menus of the menu bar, as the window makes them.
std::vector<std::string> menuBar()
{
    std::vector<std::string> menus;
    for (const MenuNode& node : MenuTree())
        if (node.parent.empty())
            menus.push_back(node.id);
    return menus;
}

class TypedWorkMenuWalk : public testing::TestWithParam<std::string> {};

} // namespace

TEST(TypedWorkWalk, EveryScreenKeepsATypedValueOnEveryRoadOut)
{
    Started started;
    fmdiMain& window = started.program.window;
    Walker walker;
    qApp->installEventFilter(&walker);
    std::vector<std::int32_t> notShown;
    for (const std::int32_t code : window.ScreenCodes()) {
        QPointer<QWidget> form;
        {
            msg::ScriptedMessages opening;
            window.showScreen(code);
            form = window.Screen(code);
        }
        if (!form || !form->isVisible()) {
            notShown.push_back(code);
            continue;
        }
        walker.walk(*form, "", [&] { window.showScreen(code); });
        if (form && form->isVisible()) {
            msg::Declining closing;
            window.hideScreen(code);
        }
    }
    qApp->removeEventFilter(&walker);
    print(walker);
    std::cout << "[not shown without a pick]";
    for (const std::int32_t code : notShown)
        std::cout << " " << code;
    std::cout << "\n";
}


// Every item of a menu of the menu bar, after a case is saved with a submerged bridge of its
// own, its flow run and a riverbed condition set made: each enabled item is run and every window it opens walked, and the
// windows those open, through a button or a picked row. An item that opens no window is run
// again beside a screen holding a typed 7, the engineer going on with what it asks: the 7 and
// its screen are still there. The engines run for real on the fixture's reach, the viewer is a
// stand-in, prints go to a file, and the end of the program is asked and declined as the
// questions of the walk are. One case for each menu (a plot's splash waits seconds).
TEST_P(TypedWorkMenuWalk, EveryWindowItsItemsOpenKeepsATypedValue)
{
    Started started;
    fmdiMain& window = started.program.window;
    const std::filesystem::path root = started.program.root.root;
    testapp::EngineRun engines(root, {"selmar", "ruvane", "pavlek"});
    testapp::InstallViewerStandIn(root);
    PrintingToFile printing(root / "printed.pdf");
    // A case saved and run: the calculation conditions and the results are its own.
    testapp::SaveCase(window, 1);
    ASSERT_TRUE(window.Item("menuCalcFlow")->isEnabled());
    ASSERT_EQ(testapp::RunFlow(window), std::vector<std::string>{});
    // A riverbed condition set made and open (under a title of its own: the case's sets are
    // told apart by title): the items of its conditions are on.
    int sets = 0;
    const auto openRiverbedSet = [&window, &sets] {
        msg::ScriptedMessages messages;
        testapp::ModalScript script;
        script.on<fdlgKasyoFile>([title = QString("walk %1").arg(++sets)](fdlgKasyoFile& d) {
            d.txtTitle->setText(title);
            d.cmdOK->click();
        });
        window.RunCommand("mnuCondKasyoFNew");
        window.RefreshMenus();
        EXPECT_TRUE(window.Item("mnuCondKasyoBasic")->isEnabled());
    };
    openRiverbedSet();
    const std::string openCase = window.windowTitle().toStdString();
    const std::vector<std::int32_t> beside = screensWithBoxes(window);
    ASSERT_FALSE(beside.empty());

    Walker walker;
    qApp->installEventFilter(&walker);
    std::vector<std::string> ran, off, reopened;
    int items = 0;
    // Runs the item again beside a screen holding a typed 7 that leaves the item enabled.
    const auto besideTyped = [&](QAction& action, const std::string& path) {
        for (const std::int32_t code : beside) {
            QPointer<QWidget> form;
            {
                msg::Declining opening;
                window.showScreen(code);
                form = window.Screen(code);
            }
            if (!form || !form->isVisible() || !action.isEnabled()) {
                msg::Declining closing;
                window.hideScreen(code);
                continue;
            }
            const std::string besideName = nameOf(*form);
            const QPointer<QLineEdit> box = valueBoxes(*form).front();
            testapp::TypeInFront(*box);
            {
                GoingOn goingOn;
                action.trigger();
                QApplication::processEvents();
            }
            ASSERT_TRUE(window.isVisible()) << path << ": the program ended over the typed 7 in " << besideName;
            EXPECT_TRUE(form && form->isVisible()) << path << ": closed " << besideName << " over its typed 7";
            if (box) {
                EXPECT_EQ(box->text().toStdString(), "7") << path << ", beside " << besideName;
                box->setModified(false);
            }
            ran.push_back(path + " beside " + besideName);
            msg::Declining closing;
            window.hideScreen(code);
            return;
        }
        ran.push_back(path + " (no screen leaves it enabled)");
    };
    std::function<void(const MenuNode&, const std::string&)> walkItem = [&](const MenuNode& node, const std::string& above) {
        // The program ended (a fault already reported): nothing is left to walk.
        if (!window.isVisible())
            return;
        const std::string path = above.empty() ? node.caption : above + " › " + node.caption;
        const std::vector<const MenuNode*> children = MenuChildren(node.id);
        if (!children.empty()) {
            for (const MenuNode* child : children)
                if (!child->separator)
                    walkItem(*child, path);
            return;
        }
        QAction* action = window.Item(node.id);
        ASSERT_TRUE(action) << path;
        if (!action->isEnabled()) {
            off.push_back(path);
            return;
        }
        ++items;
        if (!walker.walkWhatOpens(path, [&] { action->trigger(); }))
            besideTyped(*action, path);
        // Each item finds the case as saved and run: after an item that stored values in it or
        // read another reach or case over it, the case is opened again, its edits dropped.
        if (window.windowTitle().toStdString() != openCase) {
            {
                Answering dropping({msg::No, msg::Ok});
                testapp::ModalScript script;
                testapp::chooseOpen(script, 1);
                script.on<fdlgOpenBkup>([](fdlgOpenBkup& d) {
                    d.Grid1->setCurrentCell(0, 0);
                    d.Command1->click();
                });
                window.RunCommand("menuRead");
                window.RefreshMenus();
            }
            ASSERT_EQ(window.windowTitle().toStdString(), openCase) << "after " << path;
            reopened.push_back(path);
        }
        // And a riverbed set open: another is made after an item closed or deleted it.
        if (!window.Item("mnuCondKasyoBasic")->isEnabled())
            openRiverbedSet();
    };
    walkItem(*FindMenu(GetParam()), "");
    qApp->removeEventFilter(&walker);
    print(walker);
    for (const std::string& item : ran)
        std::cout << "[ran, no window] " << item << "\n";
    for (const std::string& item : reopened)
        std::cout << "[the saved case opened again after] " << item << "\n";
    for (const std::string& item : off)
        std::cout << "[skipped: off in the menus of a saved, run case] " << item << "\n";
    std::cout << "[menu items] " << items << " run, " << off.size() << " off\n";
}

INSTANTIATE_TEST_SUITE_P(EveryMenu, TypedWorkMenuWalk, testing::ValuesIn(menuBar()),
                         [](const testing::TestParamInfo<std::string>& menu) { return menu.param; });
