// Every record editor the data program's menu opens, one per kind of data, and every editor
// their other buttons open: a value typed into each box is kept on every road out of the form
// (the close box, Esc, ctrl+F4, a navigation or close button) until the engineer answers, and
// Return presses the button that takes it.
#include "pellock/forms/testing/formstesting.h"
#include "pellock/rules/registration/pellockstate.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/testing/keywalk.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/typedwork.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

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
// first option where none is chosen, the year and distance its check offers, ＯＫ.
void goThrough(QDialog& picker)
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
    if (!options.isEmpty() && std::none_of(options.begin(), options.end(), [](const QRadioButton* o) { return o->isChecked(); }))
        options.front()->click();
    for (QAbstractButton* button : picker.findChildren<QAbstractButton*>())
        if (button->text() == "年度確認")
            button->click();
    if (QAbstractButton* ok = typedwork::StoringButton(picker))
        ok->click();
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

} // namespace

TEST(PellockTypedWork, EveryRecordEditorKeepsATypedValueOnEveryRoadOut)
{
    std::map<std::string, std::set<std::string>> covered;
    std::vector<std::string> opened;
    std::string latest;
    for (std::size_t kind = 0; kind < pellock::DataKinds().size(); ++kind) {
        SCOPED_TRACE(pellock::DataKinds()[kind].caption);
        Program p;
        msg::ScriptedMessages onTheWay;
        bool walked = false;
        int depth = 0;
        int nested = 0;
        p.window.presentModal = [&](QDialog& dialog) {
            nested += depth > 0;
            if (!editsRecords(dialog)) {
                // A picker on the way to the editor; one a tool button opens is declined.
                if (depth == 0)
                    goThrough(dialog);
                return;
            }
            walked = true;
            const std::string form = dialog.windowTitle().toStdString();
            // Each editor a tool opens (堤防断面's berms) is walked once, as each kind's.
            if (depth > 0 && covered.count(form)) {
                dialog.done(QDialog::Rejected);
                return;
            }
            latest = form;
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << form;
            const QList<QLineEdit*> boxes = valueBoxes(dialog);
            covered[form].insert(std::to_string(boxes.size()) + " boxes:");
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
                    covered[form].insert(road.name);
                    // Put back as shown: the next road starts from the record.
                    box->setText(before);
                }
                // Return presses the button that takes the value, never a move or a close.
                const QString shown = box->text();
                testapp::TypeInFront(*box);
                QString pressed;
                std::vector<QMetaObject::Connection> watching;
                for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                    watching.push_back(QObject::connect(button, &QAbstractButton::clicked, [&pressed, button] { pressed = button->text(); }));
                {
                    msg::ScriptedMessages told;
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                }
                for (const auto& c : watching)
                    QObject::disconnect(c);
                EXPECT_FALSE(pressed.isEmpty() && dialog.isVisible() && box->text() != "7") << where << ": Return lost the typed 7";
                if (!pressed.isEmpty()) {
                    QAbstractButton* byCaption = nullptr;
                    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                        if (button->text() == pressed)
                            byCaption = button;
                    EXPECT_TRUE(byCaption && typedwork::Stores(*byCaption) && !typedwork::Leaves(*byCaption))
                        << where << ": Return presses " << pressed.toStdString();
                }
                covered[form].insert("Return");
                // A 7 refused stays in its box: put back as shown.
                if (box->text() == "7")
                    box->setText(shown);
                box->setModified(false);
                if (!dialog.isVisible())
                    break;
            }
            // Each button that neither takes nor leaves the values nor drops them: the editor
            // it opens is walked the same way. The first that opens nothing (堤防断面's faces
            // while the editor holds no record) is tried again after each button that takes values, the empty
            // boxes given rising values from 0 (a range first), as few as the editor takes.
            const auto opens = [&](QAbstractButton& tool) {
                const int before = nested;
                msg::Declining trying;
                tool.click();
                return nested > before;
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
            ++depth;
            for (const QPointer<QAbstractButton>& tool : tools) {
                if (!dialog.isVisible())
                    break;
                if (!tool || !tool->isVisible() || !tool->isEnabled())
                    continue;
                const std::size_t before = covered.size();
                if (!opens(*tool) && !made && tool && dialog.isVisible()) {
                    made = true;
                    makeRecordFor(tool);
                }
                if (tool && covered.size() > before)
                    opened.push_back(latest + " ← " + form + " › " + tool->text().toStdString());
                for (QLineEdit* box : valueBoxes(dialog))
                    box->setModified(false);
            }
            --depth;
            dialog.done(QDialog::Rejected);
        };
        p.window.EditCommand(int(kind));
        EXPECT_TRUE(walked) << "no record editor reached";
    }
    for (const auto& [form, roads] : covered) {
        std::cout << "[walked] " << form << ":";
        for (const std::string& road : roads)
            std::cout << " " << road;
        std::cout << "\n";
    }
    for (const std::string& way : opened)
        std::cout << "[opened] " << way << "\n";
}
