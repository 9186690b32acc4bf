#pragma once
// The viewer's window: one page of the plot drawn into a picture through the rendering
// library, the page and rate boxes, printing, the display settings and the end. The rules
// are PlotWindowRules'; this form only shows them.
#include "viewer/rules/plotwindow.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;

namespace quillet {
class ReferencePrinter;
}

namespace viewer {

class RenderLibrary;
class Viewer;

// The viewer's plot window.
class FormPlot : public QWidget {
public:
    FormPlot(Viewer& viewer, RenderLibrary& library);
    ~FormPlot() override;

    // Start values (page 1 at rate 1) and the first drawing.
    void Form_Init();
    // Prints page `iPage`, every page when it is negative; without a printer into a PDF that
    // the user names (nothing when none is named).
    void PrintoutPlot(std::int16_t iPage);
    void SetScrollValue();

    PlotWindowRules& Rules() { return rules_; }
    // What the picture shows.
    const QImage& Picture() const { return picture_; }

    QLineEdit* TextPage;
    QPushButton* SpinUp;
    QPushButton* SpinDown;
    QPushButton* cmdPageNext;
    QPushButton* cmdPagePrevious;
    QLineEdit* TextRate;
    QPushButton* cmdOption;
    QPushButton* CommandPrint;
    QPushButton* CommandPrintAll;
    QPushButton* CommandRedraw;
    QPushButton* Command1;
    QLabel* Picture1;
    QScrollBar* HScroll1;
    QScrollBar* VScroll1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Plot();
    void Redraw();
    void ShowOptions();
    void setBusy(bool busy);

    Viewer& viewer_;
    RenderLibrary& library_;
    PlotWindowRules rules_;
    std::unique_ptr<quillet::ReferencePrinter> printer_;
    QImage picture_;
};

} // namespace viewer
