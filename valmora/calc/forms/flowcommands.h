#pragma once
// The menu commands of the non-uniform flow calculation (シミュレーション → 不等流計算, and
// the lists under 結果出力表示), and the controller's host on the main program's shell.
#include "kadocomm.h"

#include <functional>

struct Shell;
class QWidget;

namespace FlowCommands {

// 計算実行: a case must be open; `askOptions` shows the run options dialog on the open
// document (false when cancelled); then the flow run. False when nothing was started.
bool menuCalcFlow(clsKadoComm& comm, const std::function<bool(clsDoc&)>& askOptions);
// 計算リスト表示 (list 2) and 断面流速リスト表示 (list 3) of the last flow run.
void menuKekaFutou(clsKadoComm& comm, int list);
// The run options dialog over `owner` on the document; false when cancelled.
bool AskFlowOptions(QWidget* owner, clsDoc& doc, jet::Database& work);
// Runs "menuCalcFlow", "menuKekaFutou" or "menuKekaFutouDanmenRyusoku" as a click does;
// false for any other item.
bool Run(const std::string& itemId, clsKadoComm& comm, QWidget* owner);

} // namespace FlowCommands

// The controller on the shell's databases, menus and main window; the result lists are
// shown modally over `owner`.
class ShellKadoCommHost : public KadoCommHost {
public:
    ShellKadoCommHost(Shell& shell, QWidget* owner, std::function<void(bool master, const CaptionFacts&)> caption,
                      std::function<void()> refreshMenus);

    MenuItems& Menus() override;
    void CaptionSet(bool master, std::int16_t caseNo) override;
    jet::Database& Index() override;
    jet::Database& Work() override;
    const std::string& RootDir() const override;
    std::int16_t AppDanmenKind() const override;
    std::shared_ptr<clsKasenMasterMdb> NewKasenMaster() override;
    void ShowFutouList(int list, clsDoc& doc) override;

private:
    Shell& shell_;
    QWidget* owner_;
    std::function<void(bool, const CaptionFacts&)> caption_;
    std::function<void()> refreshMenus_;
};
