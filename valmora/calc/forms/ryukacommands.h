#pragma once
// The menu commands of the flow-capacity calculation (シミュレーション → 流下能力計算, the
// sample settings under 計算条件, and the lists under 結果出力表示).
#include "valmora/calc/controller/kadocomm.h"

#include <QPointer>

#include <functional>

class FormBkupSelRyuka;
class FormKekkaRyuka;
class QWidget;

class RyukaCommands {
public:
    // `pickCase`: the saved-case picker (false when cancelled).
    using PickCase = std::function<bool(std::int16_t&)>;

    // 現在のケースに対して計算: a case must be open; `askOptions` shows the options dialog
    // (false when cancelled) once the run may start; a run that does not start has said why.
    [[nodiscard]] static bool menuCalcRKUnit(clsKadoComm& comm, const std::function<bool(clsDoc&)>& askOptions);
    // The list of a ryuka.dat, when the run that wrote its folder's results ended (else the
    // box that says where it stopped); its 流下能力図 plots the edited capacities.
    FormKekkaRyuka* DispRyukaList(QWidget* owner, clsKadoComm& comm, jet::Database& index, const std::string& root,
                                  const std::string& path);
    // The case whose results シミュレーション › 流下能力計算 lists and plots: the last run's
    // (-1 the current set's). With no run since the case was opened (or the program started),
    // the open case stands in where it has capacity results or a stopped run, or its flow run,
    // which gives the list its levels, stopped: its list then says what 結果出力表示 says of it.
    // 0 when neither.
    static std::int16_t RyukaListCase(const clsKadoComm& comm);
    // 計算リスト表示 of the last run.
    FormKekkaRyuka* menuKekaRyuka(QWidget* owner, clsKadoComm& comm, jet::Database& index, const std::string& root);

    // The capacity plot of a case's H-Q file (its hq.dsk, or the list's hq2.dsk) over the
    // case's range, and of a set over its range, when the run ended as for the list. The
    // started batch's identifier, 0 when none started.
    std::int64_t PlotCase(clsKadoComm& comm, jet::Database& index, const std::string& root, std::int16_t caseNo,
                          const std::string& hqDsk);
    std::int64_t PlotSet(clsKadoComm& comm, jet::Database& index, const std::string& root, const clsRyukaMulti& set);
    // Shown for `ms` after a plot started (the main window's drawing splash).
    std::function<void(int ms)> DrawingSplash;
    // Places a form in the main window as its child, centred and shown; closing it unloads it.
    std::function<void(QWidget*)> ShowChild;

    // Runs the command of a flow-capacity menu item as a click does (a run once the
    // controller's SavedForRun lets it); false for any other.
    [[nodiscard]] bool Run(const std::string& itemId, clsKadoComm& comm, QWidget* owner, jet::Database& index,
                           const std::string& root, const PickCase& pickCase);

    FormKekkaRyuka* List() const;
    // A run's batch started or ended, or a save removed a case's results: an open list whose
    // results are gone closes, and the case picker marks each case's runs as they now are.
    void RunsChanged(const std::string& root);

private:
    QPointer<FormKekkaRyuka> list_;
    QPointer<FormBkupSelRyuka> picker_;
};
