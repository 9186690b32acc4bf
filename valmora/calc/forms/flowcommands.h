#pragma once
// The menu commands of the non-uniform flow calculation (シミュレーション → 不等流計算, and
// the lists under 結果出力表示).
#include "kadocomm.h"

#include <functional>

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
