#pragma once
// The data program's main window: the Read, Correct and Write menus over the nine kinds,
// river settings, the version box, and the exit with its two questions and compaction.
#include "pellock/rules/registration/pellockstate.h"

#include <QDialog>
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class fdlgJacicConvert;
class QLabel;
class QMdiArea;

// "データベース最適化": shown while the databases are compacted.
class FormDBCompact : public QDialog {
public:
    explicit FormDBCompact(QWidget* parent = nullptr);
    QLabel* Label1;
};

// The data program's main window, its menus and commands.
class MdiDuzozMain : public QMainWindow {
public:
    explicit MdiDuzozMain(pellock::PellockState& state);
    ~MdiDuzozMain() override;

    // How a modal dialog is run: exec() unless a test puts its own.
    std::function<void(QDialog&)> presentModal;

    QMdiArea* Workspace;
    std::array<QAction*, 9> mnuRead{};
    std::array<QAction*, 9> mnuEdit{};
    std::array<QAction*, 9> mnuWrite{};
    QAction* mnuConvert;
    QAction* mnuExit;
    QAction* mnuSetRiver;
    QAction* mnuKanji;
    QAction* mnuAbout;

    void ReadCommand(int index);
    void EditCommand(int index);
    void WriteCommand(int index);
    void SetRiverCommand();
    void KanjiCommand();
    // "コンバート": the survey file converter, loaded once and kept while hidden.
    void ConvertCommand();
    fdlgJacicConvert* ConvertDialog() { return convert_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Plan levees to observed levels (menu indexes 3 to 8).
    void ReadKindCommand(int index);
    void EditKindCommand(int index);
    // The selector DispDataForm, then the kind's editor form on the river and distance
    // chosen there.
    template <class Editor, class Form>
    void EditByDistance(const std::string& info);
    pellock::PellockState& state_;
    std::unique_ptr<fdlgJacicConvert> convert_;
};
