#pragma once
// The main program in the window tests: its start, and the steps of a run that several
// tests take through its menus. Inline, for the tests that link the main window; no library
// but the main window's own links it.
#include "valmora/cases/forms/caseforms.h"
#include "valmora/calc/forms/condforms.h"
#include "valmora/calc/forms/fdlgFutouParam.h"
#include "valmora/app/fmdiMain.h"
#include "shared/testing/modalscript.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/shell/rules/shell.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testapp {

// Start-up on the data root that VALMORA_WINDIR names, its boxes answered by nobody, and the
// menus brought to the state it leaves; a start-up that ends the program fails the test.
inline void StartQuietly(Shell& shell, fmdiMain& window)
{
    msg::ScriptedMessages quiet;
    ASSERT_EQ(mdlKadoMain::Main(shell, window), mdlKadoMain::Started::Running);
    window.RefreshMenus();
}

// ファイル › 保存 as the case, the question answered yes: the prompts of the boxes shown.
inline std::vector<std::string> SaveCase(fmdiMain& window, int caseNo)
{
    msg::ScriptedMessages messages;
    window.RunCommand("menuWrite");
    auto* save = dynamic_cast<Form6*>(window.Screen(512));
    if (!save) {
        ADD_FAILURE() << "no save form";
        return messages.prompts();
    }
    save->Text1->setText(QString::number(caseNo));
    messages.answer(msg::Yes);
    save->Command1->click();
    window.RefreshMenus();
    return messages.prompts();
}

// 不等流計算 › 計算実行 with the options as they are: the prompts of the boxes shown.
inline std::vector<std::string> RunFlow(fmdiMain& window)
{
    msg::ScriptedMessages messages;
    ModalScript script;
    script.on<fdlgFutouParam>([](fdlgFutouParam& d) { d.cmdUpdate->click(); });
    window.RunCommand("menuCalcFlow");
    return messages.prompts();
}

// 計算条件 › 河川条件 › 本川, its second row picked: the screen with the discharge typed and
// set, not stored yet; null when a screen did not open.
// 河川条件 of the main river opened through its selection screen; null when it did not open.
inline frmCondHonsen* OpenMainRiverConditions(fmdiMain& window)
{
    window.RunCommand("mnuCondKasen");
    auto* select = dynamic_cast<frmCondSelect*>(window.Screen(5411));
    if (!select)
        return nullptr;
    select->Command1->click();
    auto* honsen = dynamic_cast<frmCondHonsen*>(window.Screen(54112));
    return honsen && honsen->isVisible() ? honsen : nullptr;
}

inline frmCondHonsen* SetMainRiverDischarge(fmdiMain& window, const QString& discharge)
{
    frmCondHonsen* honsen = OpenMainRiverConditions(window);
    if (!honsen)
        return nullptr;
    honsen->DBGrid1->setCurrentCell(1, 0);
    honsen->Text1[2]->setText(discharge);
    honsen->Set_Button->click();
    return honsen;
}

} // namespace testapp
