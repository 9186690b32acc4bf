/*
 * Reads a riverbed calculation's result file into a chart and shows that chart in a modal window,
 * with a warning box where there is nothing to show. ShowKasyoChart checks that the file exists
 * and hands over to Main_Durnel, which fills the caller's State, reads, sets up and draws the
 * chart, then waits until the window is closed.
 */
#include "chartcommands.h"

#include "frmQdChart.h"
#include "messages.h"

#include <QApplication>

#include <filesystem>

namespace mdlQdChartMain {

namespace {

// The hourglass for as long as the chart is being built.
struct WaitCursor {
    bool on = true;
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    void restore()
    {
        // Qt stacks override cursors, so a second call must not pop one that somebody else has
        // set.
        if (on)
            QApplication::restoreOverrideCursor();
        on = false;
    }
    ~WaitCursor() { restore(); }
};

} // namespace

int Main_Durnel(State& state, QWidget* owner, const std::string& resultsPath, const std::string& data716Path,
                const std::string& title, const std::string& mainRiver, int mode)
{
    WaitCursor cursor;
    try {
        // Built before the read, since the label font put into the state comes from this window.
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

void ShowKasyoChart(State& state, QWidget* owner, const std::string& resultsPath, const std::string& data716Path,
                    const std::string& title, const std::string& mainRiver, int menuIndex)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(resultsPath, ec)) {
        mdlMsgBox::MsgWarning("河床変動計算結果が存在しません。\r\n河床変動計算を実行して下さい。");
        return;
    }
    // Modes count from 1: menu index 0 gives mode 1.
    Main_Durnel(state, owner, resultsPath, data716Path, title, mainRiver, menuIndex + 1);
}

} // namespace mdlQdChartMain
