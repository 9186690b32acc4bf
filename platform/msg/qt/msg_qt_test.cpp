#include "platform/msg/qt/msg_qt.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Acts on the modal box once it is up; the box itself is real.
template <class Act>
void whenModal(Act act)
{
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal)
            act(modal);
    });
}

// An application with the Qt boxes installed, for one test.
struct QtBoxes {
    int argc = 1;
    char name[12] = "test_msg_qt";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    msg::QtMessages service;
    QtBoxes() { msg::install(&service); }
    ~QtBoxes() { msg::install(nullptr); }
};

} // namespace

TEST(QtMessages, EnterPressesTheDefaultButtonOfTheStyle)
{
    QtBoxes boxes;
    struct Case {
        std::int32_t style;
        msg::Answer enter;
    } cases[] = {{260, msg::No}, {36, msg::Yes}, {48, msg::Ok}, {1 + 256, msg::Cancel}, {3 + 512, msg::Cancel}};
    for (const Case& c : cases) {
        QString title;
        whenModal([&title](QWidget* w) {
            title = w->windowTitle();
            QTest::keyClick(w, Qt::Key_Return);
        });
        EXPECT_EQ(msg::box("本文", c.style, std::string("確認")), c.enter) << c.style;
        EXPECT_EQ(title, QString::fromUtf8("確認"));
    }
    QString shown;
    bool plainText = false;
    whenModal([&shown, &plainText](QWidget* w) {
        shown = static_cast<QMessageBox*>(w)->text();
        for (QLabel* label : w->findChildren<QLabel*>())
            plainText = plainText || (label->text() == shown && label->textFormat() == Qt::PlainText);
        QTest::keyClick(w, Qt::Key_Return);
    });
    msg::box("指定ディレクトリ：<root> が存在しません\r\n\r\nValmoraを終了します");
    EXPECT_EQ(shown, QString::fromUtf8("指定ディレクトリ：<root> が存在しません\n\nValmoraを終了します"));
    EXPECT_TRUE(plainText); // "<root>" is not markup

    whenModal([](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "5");
        edit->setText(QString::fromUtf8("河川"));
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_EQ(msg::inputBox("名前", std::nullopt, "5"), "河川");
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(msg::inputBox("名前"), "");
}

// A wait box shows its text and a キャンセル button without blocking, with the wait cursor
// over the program while it is up; the button ends the wait, and the box goes with the wait.
TEST(QtMessages, AWaitBoxIsCancelledByItsButton)
{
    QtBoxes boxes;
    {
        auto waiting = msg::wait("ファイル 'Master.MDB' は pellock (PID 1) が使用中です。処理が終わるまで待っています。");
        EXPECT_FALSE(waiting->cancelled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromUtf8("ファイル 'Master.MDB' は pellock (PID 1) が使用中です。処理が終わるまで待っています。"));
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().front()->text(), QString::fromUtf8("キャンセル"));
        box->buttons().front()->click();
        EXPECT_TRUE(waiting->cancelled());
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
