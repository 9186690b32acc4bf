#pragma once
// The menu commands of the non-uniform flow calculation (シミュレーション → 不等流計算, and
// the lists under 結果出力表示).
#include "valmora/calc/controller/kadocomm.h"

#include <functional>

class QWidget;

namespace FlowCommands {

// The controller's refusal of a command (Valid_CurCaseNo and its kind), in the
// exclamation box: true when there was one.
bool Refused(const std::string& text);
// 計算実行: a case must be open; `askOptions` shows the run options dialog on the open
// document (false when cancelled) once the case's row is read; then the flow run. False
// when nothing was started.
[[nodiscard]] bool menuCalcFlow(clsKadoComm& comm, const std::function<bool(clsDoc&)>& askOptions);
// The case the flow lists show: the last flow run's, or when none ran since the case was
// opened, the opened case's when it holds flow results; 0 when neither.
std::int16_t FutouListCase(const clsKadoComm& comm);
// That case for the flow lists and plots, or 0 after the box of the refusal.
[[nodiscard]] std::int16_t FutouResultCase(const clsKadoComm& comm);
// 計算リスト表示 (list 2) and 断面流速リスト表示 (list 3) of that case.
void menuKekaFutou(clsKadoComm& comm, int list);
// The run options dialog over `owner` on the document; false when cancelled.
[[nodiscard]] bool AskFlowOptions(QWidget* owner, clsDoc& doc, jet::Database& work);
// Runs "menuCalcFlow", "menuKekaFutou" or "menuKekaFutouDanmenRyusoku" as a click does (the
// run once the controller's SavedForRun lets it); false for any other item.
[[nodiscard]] bool Run(const std::string& itemId, clsKadoComm& comm, QWidget* owner);

} // namespace FlowCommands
