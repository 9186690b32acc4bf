#pragma once
// The menu commands of the flow-capacity calculation (シミュレーション → 流下能力計算, the
// sample settings under 計算条件, and the lists under 結果出力表示).
#include "kadocomm.h"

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
    // (false when cancelled); a run that does not start says "流下能力計算に失敗しました。".
    static bool menuCalcRKUnit(clsKadoComm& comm, const std::function<bool(clsDoc&)>& askOptions);
    // The list of a ryuka.dat, after the test that it can be opened.
    FormKekkaRyuka* DispRyukaList(QWidget* owner, const std::string& root, const std::string& path);
    // 計算リスト表示 of the last run.
    FormKekkaRyuka* menuKekaRyuka(QWidget* owner, clsKadoComm& comm, const std::string& root);

    // Runs the command of a flow-capacity menu item as a click does; false for any other.
    bool Run(const std::string& itemId, clsKadoComm& comm, QWidget* owner, jet::Database& index,
             const std::string& root, const PickCase& pickCase);

    FormKekkaRyuka* List() const;

private:
    QPointer<FormKekkaRyuka> list_;
    QPointer<FormBkupSelRyuka> picker_;
};
