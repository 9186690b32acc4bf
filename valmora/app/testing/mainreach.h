#pragma once
// The main program started on a root holding the fixture river system with a reach read, for
// the window tests that need sections on screen. Inline, for the tests that link the main
// window and the fixture.
#include "valmora/app/fmdiMain.h"
#include "valmora/app/testing/mainprogram.h"
#include "shared/testing/modalscript.h"
#include "shared/testing/testroot.h"

#include "fixtures/river/river.h"
#include "platform/files/files.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/common/apppaths.h"
#include "valmora/positionsearch/forms/form7.h"
#include "valmora/reach/forms/fdlgOpenMaster.h"
#include "valmora/sections/forms/sectioneditorform.h"
#include "valmora/shell/forms/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testapp {

inline void chooseOpen(ModalScript& script, int choice)
{
    script.on<fdlgOpenSelect>([choice](fdlgOpenSelect& d) {
        d.Option1[choice]->setChecked(true);
        d.cmdOK->click();
    });
}

// The main river alone (with its tributaries when asked), present (or planned) sections,
// surveys up to the year given.
inline void readMainRiver(ModalScript& script, const char* year = "2010", bool planned = false, bool tributaries = false)
{
    chooseOpen(script, 0);
    script.on<fdlgOpenMaster>([year, planned, tributaries](fdlgOpenMaster& d) {
        QListWidgetItem* river = d.DBList1->findItems(QString::fromStdString(fixture::kMainRiver), Qt::MatchExactly).front();
        d.DBList1->setCurrentItem(river);
        emit d.DBList1->itemClicked(river);
        d.Text3->setText(year);
        (planned ? d.Option1 : d.Option2)->setChecked(true);
        (tributaries ? d.Command1 : d.Command3)->click();
    });
}

// The program started on a root holding the fixture system, with the main river's present
// sections of 2010 read (planned ones, and its tributaries', when asked).
struct StartedWithReach {
    explicit StartedWithReach(const char* name) : root(name)
    {
        auto master = jet::Database::open(files::resolve(apppaths::GetMasterMdbPath(root.root.string())));
        fixture::buildRiverSystem(*master);
    }
    void start(bool planned = false, bool tributaries = false)
    {
        ASSERT_NO_FATAL_FAILURE(StartQuietly(shell, window));
        msg::ScriptedMessages messages;
        ModalScript script;
        readMainRiver(script, "2010", planned, tributaries);
        window.RunCommand("menuRead");
        ASSERT_EQ(shell.state.gintDataLoaded, 1);
    }
    // 編集 › 現況河道断面 and ＯＫ in the position search at the distance typed.
    SectionEditorForm* openPresent(const std::string& distance)
    {
        window.RunCommand("menuGenkyo");
        auto* search = dynamic_cast<Form7*>(window.Screen(525));
        EXPECT_TRUE(search && search->isVisible());
        if (!search)
            return nullptr;
        EXPECT_EQ(search->Label4->text().toStdString(), "現況河道断面");
        search->Combo2->setEditText(QString::fromStdString(fixture::kMainRiver));
        search->Combo1->setEditText(QString::fromStdString(distance));
        search->Command1->click();
        QApplication::processEvents();
        return dynamic_cast<SectionEditorForm*>(window.Screen(5262));
    }
    TestRoot root;
    Shell shell;
    fmdiMain window{shell};
};

// A submerged bridge of the main river at 4.0 km in the work database of a reach read with
// the main river alone (the fixture's own is on the tributary), beside the pier at 3.0 km.
inline void AddMainRiverSubmergedBridge(jet::Database& work)
{
    work.execute("INSERT INTO 河川マスターテーブル (本流名, 支流名, 距離標, 区間距離, 測量年度, 基本水準面コード, 河口フラグ, "
                 "下流端接続河川名, 下流側接続地点, 上流端接続河川名, 上流側接続地点, 情報管理フラグ, レコード情報) "
                 "SELECT 本流名, 支流名, 4.0, 区間距離, 測量年度, 基本水準面コード, 河口フラグ, 下流端接続河川名, "
                 "下流側接続地点, 上流端接続河川名, 上流側接続地点, 6, 900 FROM 河川マスターテーブル WHERE "
                 "情報管理フラグ = 6 AND 距離標 = 3");
    work.execute("INSERT INTO 河川構造物テーブル VALUES (900, 0, 3, '青葉潜水橋', 1, 1.5, 3, 1.2, 0.8, 2, 0)");
}

// A screen opened through the menus as a user does: the form shown.
struct MenuScreen {
    const char* name;
    bool planned;
    std::function<QWidget*(StartedWithReach&)> open;
};

// The menu item that asks the position search first, answered with the distance (km) of the
// main river; the form `form` it opens.
inline QWidget* OpenThroughSearch(StartedWithReach& program, const char* item, const char* form, const char* distance = "5.0")
{
    program.window.RunCommand(item);
    auto* search = dynamic_cast<Form7*>(program.window.Screen(525));
    if (!search)
        return nullptr;
    search->Combo2->setEditText(QString::fromStdString(fixture::kMainRiver));
    search->Combo1->setEditText(distance);
    search->Command1->click();
    QApplication::processEvents();
    return program.window.findChild<QWidget*>(form);
}

// The 内挿断面 tool, opened by the present editor's button at 5.0 km.
inline QWidget* OpenNaiso(StartedWithReach& program)
{
    SectionEditorForm* editor = program.openPresent("5.0");
    if (!editor)
        return nullptr;
    program.shell.state.ActiveSectionEditor = SectionKind::Present;
    editor->Naiso->click();
    QApplication::processEvents();
    return program.window.Screen(531);
}

} // namespace testapp
