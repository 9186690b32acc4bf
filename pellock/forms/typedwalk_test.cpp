// Every form of the data program, as its menus open them: a value typed into each box is kept
// on every road out of the form (the close box, Esc, ctrl+F4, a navigation or close button)
// until the engineer answers, and Return presses the button that takes it. The record editors
// of the 修正 menu, one per kind of data, and every editor their other buttons open; and every
// item of every menu, each run on a program of its own.
#include "pellock/forms/testing/formstesting.h"
#include "pellock/rules/registration/pellockstate.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/testing/keywalk.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/typedwork.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <typeinfo>

namespace {

using pellockformstest::Program;

// A form that edits records: it has a button that closes it or moves to another record.
bool editsRecords(const QDialog& dialog)
{
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (typedwork::Leaves(*button) && keyboard::FormOf(const_cast<QAbstractButton&>(*button)) == &dialog)
            return true;
    return false;
}

// A picker on the way to the editor: the main river, the first of each other list and the
// first option where none is chosen (or the option-th, from 1), the year and distance its check
// offers, ＯＫ. The number of its options.
int goThrough(QDialog& picker, int option)
{
    for (QListWidget* list : picker.findChildren<QListWidget*>()) {
        const auto main = list->findItems(QString::fromStdString(fixture::kMainRiver), Qt::MatchExactly);
        if (!main.isEmpty())
            list->setCurrentItem(main.front());
        else if (!list->currentItem() && list->count() > 0)
            list->setCurrentRow(0);
    }
    for (QComboBox* choices : picker.findChildren<QComboBox*>())
        if (choices->currentIndex() < 0 && choices->count() > 0)
            choices->setCurrentIndex(0);
    const QList<QRadioButton*> options = picker.findChildren<QRadioButton*>();
    if (option > 0 && option < options.size())
        options[option]->click();
    else if (!options.isEmpty() && std::none_of(options.begin(), options.end(), [](const QRadioButton* o) { return o->isChecked(); }))
        options.front()->click();
    for (QAbstractButton* button : picker.findChildren<QAbstractButton*>())
        if (button->text() == "年度確認")
            button->click();
    if (QAbstractButton* ok = typedwork::StoringButton(picker))
        ok->click();
    return int(options.size());
}

// A form as the walk names it: its title and its class (the selectors share a title).
std::string nameOf(const QDialog& form)
{
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> type(abi::__cxa_demangle(typeid(form).name(), nullptr, nullptr, &status), std::free);
    return form.windowTitle().toStdString() + " (" + (status == 0 ? type.get() : typeid(form).name()) + ")";
}

QList<QLineEdit*> valueBoxes(QDialog& form)
{
    QList<QLineEdit*> boxes;
    for (QLineEdit* box : form.findChildren<QLineEdit*>())
        if (!box->isReadOnly() && box->isVisible() && box->isEnabled() && keyboard::FormOf(*box) == &form)
            boxes.append(box);
    return boxes;
}

// Each road out of the form with "7" typed into `box`; キャンセル answers the question.
struct Road {
    std::string name;
    std::function<void(QDialog&, QLineEdit&)> take;
};

std::vector<Road> roadsOut(QDialog& form)
{
    std::vector<Road> roads = {
        {"close box", [](QDialog& f, QLineEdit&) {
             // As the window manager closes it: through its window, not its code.
             QCloseEvent close;
             QApplication::sendEvent(f.windowHandle(), &close);
         }},
        {"Esc", [](QDialog&, QLineEdit&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"ctrl+F4", [](QDialog&, QLineEdit&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier); }},
    };
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>())
        if (typedwork::Leaves(*button) && button->isVisible() && button->isEnabled())
            roads.push_back({button->text().toStdString(), [button = QPointer<QAbstractButton>(button)](QDialog&, QLineEdit&) {
                                 QTest::mouseClick(button, Qt::LeftButton);
                             }});
    return roads;
}

// The items of the menus, through their submenus, as the menu bar holds them, each with its
// path of captions.
std::vector<std::pair<QAction*, std::string>> menuItems(const QWidget& menus, const std::string& above = "")
{
    std::vector<std::pair<QAction*, std::string>> items;
    for (QAction* action : menus.actions()) {
        if (action->isSeparator())
            continue;
        const std::string path = (above.empty() ? "" : above + " › ") + action->text().toStdString();
        if (const QMenu* menu = action->menu()) {
            const auto inner = menuItems(*menu, path);
            items.insert(items.end(), inner.begin(), inner.end());
        } else {
            items.emplace_back(action, path);
        }
    }
    return items;
}

// The walk of the forms commands open, as the main window's presentModal and over the windows
// an item leaves open. A form is shown and, with a 7 typed into each of its boxes, left by each
// road, キャンセル answering the question; Return is pressed over the 7; a record editor's other
// buttons are pressed and the editors they open walked the same way. A picker on the way is
// walked, then gone through to what it opens; one a tool button opens is declined, as is a form
// Return opens (a picker's ＯＫ). A form without value boxes is noted.
// A structure of every type on the main river, the one the pickers choose, each a copy of its
// first weir, so that every type's editor has a record to show.
void standEveryStructureType(Program& p)
{
    jet::Database& master = *p.r.state.gdbMaster;
    const std::string onTheRiver = " FROM 河川構造物テーブル WHERE レコード情報 IN (SELECT レコード情報 FROM 河川マスターテーブル "
                                   "WHERE 支流名 = ?) AND 構造物フラグ = ?";
    const std::string river = fixture::kMainRiver;
    const std::int64_t weir = master.scalar("SELECT MIN(レコード情報)" + onTheRiver, {river, 1}).toLong();
    for (int type = 0; type <= 4; ++type) {
        if (master.scalar("SELECT COUNT(*)" + onTheRiver, {river, type}).toLong() > 0)
            continue;
        const std::int64_t id = master.scalar("SELECT MAX(レコード情報) FROM 河川マスターテーブル").toLong() + 1;
        for (const char* table : {"河川マスターテーブル", "河川構造物テーブル"}) {
            master.execute(std::string("CREATE TEMP TABLE copied AS SELECT * FROM ") + table + " WHERE レコード情報 = ?", {weir});
            master.execute("UPDATE copied SET レコード情報 = ?", {id});
            master.execute(std::string("INSERT INTO ") + table + " SELECT * FROM copied");
            master.execute("DROP TABLE copied");
        }
        master.execute("UPDATE 河川構造物テーブル SET 構造物フラグ = ? WHERE レコード情報 = ?", {type, id});
    }
}

class FormWalk {
public:
    // As the window's presentModal.
    void present(QDialog& dialog)
    {
        nested_ += depth_ > 0;
        if (returning_)
            return;
        if (!editsRecords(dialog)) {
            if (depth_ > 0)
                return;
            walk(dialog);
            options = std::max(options, goThrough(dialog, option));
            dialog.hide();
            return;
        }
        ++editors;
        // Each editor a tool opens (堤防断面's berms) is walked once, as each kind's.
        if (depth_ > 0 && seen(nameOf(dialog))) {
            dialog.done(QDialog::Rejected);
            return;
        }
        walk(dialog);
        dialog.done(QDialog::Rejected);
    }

    // The form, shown now or by the walk, walked.
    void walk(QDialog& dialog)
    {
        ++walks_;
        const std::string form = nameOf(dialog);
        forms.push_back(form);
        latest_ = form;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << form;
        const QList<QLineEdit*> boxes = valueBoxes(dialog);
        if (boxes.isEmpty())
            withoutBoxes_.insert(form);
        else
            covered_[form].insert(std::to_string(boxes.size()) + " boxes:");
        for (QLineEdit* box : boxes) {
            const std::string where = form + " box " + std::to_string(boxes.indexOf(box) + 1);
            for (const Road& road : roadsOut(dialog)) {
                if (!dialog.isVisible()) {
                    dialog.show();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
                }
                const QString before = box->text();
                testapp::TypeInFront(*box);
                msg::ScriptedMessages asked;
                asked.answer(msg::Cancel);
                road.take(dialog, *box);
                EXPECT_EQ(asked.shown().size(), 1u) << where << ", " << road.name << ": no question over the typed 7";
                EXPECT_TRUE(dialog.isVisible()) << where << ", " << road.name << ": closed over the typed 7";
                EXPECT_EQ(box->text().toStdString(), "7") << where << ", " << road.name;
                covered_[form].insert(road.name);
                // Put back as shown: the next road starts from the record.
                box->setText(before);
            }
            pressReturn(dialog, *box, where);
            covered_[form].insert("Return");
        }
        if (!editsRecords(dialog))
            return;
        if (!dialog.isVisible()) {
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        }
        pressTools(dialog);
    }

    // Which forms were walked and by which roads, which editors a tool opened, which forms
    // hold no value box.
    void print() const
    {
        for (const auto& [form, roads] : covered_) {
            std::cout << "[walked] " << form << ":";
            for (const std::string& road : roads)
                std::cout << " " << road;
            std::cout << "\n";
        }
        for (const std::string& way : opened_)
            std::cout << "[opened] " << way << "\n";
        for (const std::string& form : withoutBoxes_)
            std::cout << "[no value boxes] " << form << "\n";
    }

    // The record editors reached, and the forms walked, in turn.
    int editors = 0;
    std::vector<std::string> forms;
    // The option the pickers on the way choose (0: the first, where none is chosen), and the
    // most options a picker on the way had.
    int option = 0;
    int options = 0;

private:
    bool seen(const std::string& form) const { return covered_.count(form) || withoutBoxes_.count(form); }

    // Return over a 7 typed into the box presses the button that takes the value, never a move
    // or a close.
    void pressReturn(QDialog& dialog, QLineEdit& box, const std::string& where)
    {
        const QString shown = box.text();
        testapp::TypeInFront(box);
        QString pressed;
        std::vector<QMetaObject::Connection> watching;
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            watching.push_back(QObject::connect(button, &QAbstractButton::clicked, [&pressed, button] { pressed = button->text(); }));
        {
            msg::ScriptedMessages told;
            returning_ = true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            returning_ = false;
        }
        for (const auto& c : watching)
            QObject::disconnect(c);
        EXPECT_FALSE(pressed.isEmpty() && dialog.isVisible() && box.text() != "7") << where << ": Return lost the typed 7";
        if (!pressed.isEmpty()) {
            QAbstractButton* byCaption = nullptr;
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                if (button->text() == pressed)
                    byCaption = button;
            EXPECT_TRUE(byCaption && typedwork::Stores(*byCaption) && !typedwork::Leaves(*byCaption))
                << where << ": Return presses " << pressed.toStdString();
        }
        // A 7 refused stays in its box: put back as shown.
        if (box.text() == "7")
            box.setText(shown);
        box.setModified(false);
    }

    // Each button of the editor that neither takes nor leaves the values nor drops them: the
    // editor it opens is walked the same way. The first that opens nothing (堤防断面's faces
    // while the editor holds no record) is tried again after each button that takes values,
    // the empty boxes given rising values from 0 (a range first), as few as the editor takes.
    void pressTools(QDialog& dialog)
    {
        const std::string form = nameOf(dialog);
        const auto opens = [&](QAbstractButton& tool) {
            const int before = nested_;
            msg::Declining trying;
            tool.click();
            return nested_ > before;
        };
        const auto makeRecordFor = [&](const QPointer<QAbstractButton>& tool) {
            QList<QPointer<QLineEdit>> empty;
            for (QLineEdit* box : valueBoxes(dialog))
                if (box->text().trimmed().isEmpty())
                    empty.append(box);
            // The fewest boxes the editor needs: the first one, two, ... of them given.
            for (int given = 0; given <= empty.size(); ++given) {
                for (int i = 0; i < empty.size(); ++i)
                    if (empty[i])
                        empty[i]->setText(i < given ? QString::number(i) : QString());
                for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
                    if (!typedwork::Stores(*button) || !button->isVisible() || !button->isEnabled() ||
                        keyboard::FormOf(*button) != &dialog)
                        continue;
                    {
                        msg::Declining trying;
                        button->click();
                    }
                    if (!tool || !dialog.isVisible() || opens(*tool))
                        return;
                }
            }
        };
        bool made = false;
        QList<QPointer<QAbstractButton>> tools;
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            if (!typedwork::Stores(*button) && !typedwork::Leaves(*button) && !typedwork::OwnChoice(*button) &&
                !button->isCheckable() && keyboard::FormOf(*button) == &dialog)
                tools.append(button);
        ++depth_;
        for (const QPointer<QAbstractButton>& tool : tools) {
            if (!dialog.isVisible())
                break;
            if (!tool || !tool->isVisible() || !tool->isEnabled())
                continue;
            const int before = walks_;
            if (!opens(*tool) && !made && tool && dialog.isVisible()) {
                made = true;
                makeRecordFor(tool);
            }
            if (tool && walks_ > before)
                opened_.push_back(latest_ + " ← " + form + " › " + tool->text().toStdString());
            for (QLineEdit* box : valueBoxes(dialog))
                box->setModified(false);
        }
        --depth_;
    }

    std::map<std::string, std::set<std::string>> covered_;
    std::set<std::string> withoutBoxes_;
    std::vector<std::string> opened_;
    std::string latest_;
    int walks_ = 0;
    int depth_ = 0;
    int nested_ = 0;
    bool returning_ = false;
};

} // namespace

TEST(PellockTypedWork, EveryRecordEditorKeepsATypedValueOnEveryRoadOut)
{
    FormWalk walk;
    for (std::size_t kind = 0; kind < pellock::DataKinds().size(); ++kind)
        // Each option of a picker on the way (河川構造物's types) once.
        for (walk.option = 0, walk.options = 0; walk.option == 0 || walk.option < walk.options; ++walk.option) {
            SCOPED_TRACE(std::string(pellock::DataKinds()[kind].caption) + " option " + std::to_string(walk.option));
            Program p;
            standEveryStructureType(p);
            msg::ScriptedMessages onTheWay;
            p.window.presentModal = [&walk](QDialog& dialog) { walk.present(dialog); };
            const int before = walk.editors;
            p.window.EditCommand(int(kind));
            EXPECT_GT(walk.editors, before) << "no record editor reached";
        }
    walk.print();
}

// Every item of every menu of the main window but 終了 (the quit has a test of its own), each
// on a program of its own: every form it opens, and each window it leaves open (漢字河川名設定),
// is walked as above. Prints go to a file of the program's root.
TEST(PellockTypedWork, EveryFormOfEveryMenuItemKeepsATypedValueOnEveryRoadOut)
{
    FormWalk walk;
    std::vector<std::string> items;
    for (std::size_t i = 0;; ++i) {
        Program p;
        const auto all = menuItems(*p.window.menuBar());
        if (i >= all.size())
            break;
        const auto& [action, path] = all[i];
        if (action == p.window.mnuExit)
            continue;
        SCOPED_TRACE(path);
        if (!action->isEnabled()) {
            items.push_back("[item] " + path + ": off");
            continue;
        }
        const std::string pdf = p.r.root + "/printed.pdf";
        ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
        const std::size_t formsBefore = walk.forms.size();
        {
            msg::ScriptedMessages onTheWay;
            p.window.presentModal = [&walk](QDialog& dialog) { walk.present(dialog); };
            const QWidgetList before = QApplication::topLevelWidgets();
            action->trigger();
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* left = qobject_cast<QDialog*>(window); left && !before.contains(window) && left->isVisible()) {
                    walk.walk(*left);
                    left->hide();
                }
        }
        ::unsetenv("VALMORA_PRINT_TO");
        std::string line = "[item] " + path + ":";
        for (std::size_t f = formsBefore; f < walk.forms.size(); ++f)
            line += " " + walk.forms[f];
        items.push_back(line);
    }
    walk.print();
    for (const std::string& item : items)
        std::cout << item << "\n";
}
