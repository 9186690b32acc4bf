// The dates and kinds of Qt's file dialog: a program of its own, since Qt reads the system
// locale once, as the first application object starts.
#include "shared/widgets/japanese.h"
#include "shared/testing/testapp.h"
#include "platform/testing/scratch.h"

#include <QApplication>
#include <QDate>
#include <QFileSystemModel>
#include <QLocale>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// What the file dialog lists: a folder's kind and a file's date, under the C locale the tests
// run in as much as under a Japanese desktop.
TEST(Japanese, TheFileDialogsKindsAndDatesAreJapanese)
{
    japanese::BeforeApplication();
    QApplication& app = testapp::Application();
    ASSERT_TRUE(japanese::Use(app));
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 14), QLocale::ShortFormat).toStdString(), "2026/12/14");

    testsupport::ScratchDir scratch("japanesedialog");
    std::filesystem::create_directory(scratch.path() / "河道データ");
    std::ofstream(scratch.path() / "list.csv") << "x\n";
    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(QString::fromStdString(scratch.path().string()));
    for (int i = 0; i < 300 && model.rowCount(root) < 2; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_EQ(model.rowCount(root), 2);
    const QModelIndex folder = model.index(QString::fromStdString((scratch.path() / "河道データ").string()), 2);
    const QModelIndex file = model.index(QString::fromStdString((scratch.path() / "list.csv").string()), 3);
    EXPECT_NE(model.data(folder).toString().toStdString(), "Folder");
    const std::string date = model.data(file).toString().toStdString();
    EXPECT_EQ(date.find_first_of("ADFJMNOS"), std::string::npos) << date; // no English month
}
