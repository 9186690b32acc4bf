/*
 * Opens the riverbed chart only on the word that the run behind the result file has ended.
 * ShowKasyoChart first asks whether the file holds results and warns if not; Main_Durnel then
 * tests the word against the path, passes mode, path and font through the shared State to the
 * reader and the chart setup, and holds the window open in its own event loop. The hourglass
 * covers the building and is taken off before a box or the window waits for the user.
 */
#include "valmora/chart/forms/chartcommands.h"

#include "valmora/chart/forms/frmQdChart.h"
#include "valmora/calc/riverbed/kasyoresult.h"
#include "shared/common/messages.h"
#include "platform/files/discard.h"

#include <QApplication>


namespace mdlQdChartMain {

namespace {

// The hourglass for as long as the chart is being built.
struct WaitCursor {
    bool on = true;
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    void restore()
    {
        if (on)
            QApplication::restoreOverrideCursor();
        // Cleared so that the destructor does nothing after an early restore; a second pop could
        // remove another caller's cursor.
        on = false;
    }
    ~WaitCursor() { restore(); }
};

} // namespace

int Main_Durnel(State& state, QWidget* owner, const runoutcome::Ended& ended, const std::string& resultsPath,
                const std::string& data716Path, const std::string& title, const std::string& mainRiver, int mode)
{
    if (!ended.Covers(resultsPath))
        return -1;
    // Declared outside the try block, so the handler can still take the hourglass off before its
    // error box.
    WaitCursor cursor;
    try {
        frmQdChart window(owner);
        state.Mode = mode;
        state.Data716Path = data716Path;
        state.LabelFont = std::make_shared<QdFont>(window.Font);
        clsQdChart chart;
        const int read = KasyoRes01Dat_Seek(state, resultsPath, chart);
        if (read != 0) {
            cursor.restore();
            mdlMsgBox::MsgWarning("河床変動計算結果ファイルの読み込みに失敗しました。");
            return read;
        }
        SetupChart(state, chart, title, mainRiver);
        window.QdDrawChart(chart);
        window.setWindowTitle(QString::fromStdString(Caption(mode)));
        cursor.restore();
        window.exec();
        return 0;
    } catch (...) {
        cursor.restore();
        clszvErr().MsgBox_ErrMsg("ErrorHandler_Main_Durnel");
        return -1;
    }
}

void ShowKasyoChart(State& state, QWidget* owner, const runoutcome::Ended& ended, const std::string& resultsPath,
                    const std::string& data716Path, const std::string& title, const std::string& mainRiver, int menuIndex)
{
    // A run that stopped leaves an empty file: said in words, not drawn as an empty chart.
    if (const std::string absent = KasyoResultList::ResultFileAbsence(resultsPath); !absent.empty()) {
        mdlMsgBox::MsgWarning(absent);
        return;
    }
    discard(Main_Durnel(state, owner, ended, resultsPath, data716Path, title, mainRiver, menuIndex + 1), DiscardReason::AlreadyReported);
}

} // namespace mdlQdChartMain
