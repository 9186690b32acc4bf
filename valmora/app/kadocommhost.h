#pragma once
// The calculation controller wired to the main program: its host on the shell's databases,
// state and menus, with the flow result lists over the main window.
#include "valmora/calc/controller/kadocomm.h"
#include "valmora/shell/rules/menus.h"

#include <functional>

struct Shell;
class QWidget;

// The controller on the shell's databases, menus and main window; the result lists are
// shown modally over `owner`.
class ShellKadoCommHost : public KadoCommHost {
public:
    ShellKadoCommHost(Shell& shell, QWidget* owner, std::function<void(bool master, const CaptionFacts&)> caption,
                      std::function<void()> refreshMenus, std::function<bool()> saveOpenCase,
                      std::function<bool()> refusedForUnstoredConditions);

    MenuItems& Menus() override;
    void CaptionSet(bool master, std::int16_t caseNo) override;
    jet::Database& Index() override;
    jet::Database& Work() override;
    const std::string& RootDir() const override;
    ShellState& State() override;
    std::shared_ptr<clsKasenMasterMdb> NewKasenMaster() override;
    void ShowFutouList(int list, clsDoc& doc, const runoutcome::Ended& ended) override;
    bool SaveOpenCase() override { return saveOpenCase_ && saveOpenCase_(); }
    bool RefusedForUnstoredConditions() override { return refusedForUnstored_ && refusedForUnstored_(); }

private:
    Shell& shell_;
    QWidget* owner_;
    std::function<void(bool, const CaptionFacts&)> caption_;
    std::function<void()> refreshMenus_;
    std::function<bool()> saveOpenCase_;
    std::function<bool()> refusedForUnstored_;
};
