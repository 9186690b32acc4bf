#pragma once
// The section editors "現況断面図" and "計画断面図": a thin window over SectionEditor with
// the attribute panel on the left and the section's picture on the right; and the two
// pickers of the editor's 距離標 and 河川名 buttons.
#include "valmora/sections/rules/sectionbed.h"
#include "valmora/sections/rules/sectioneditor.h"
#include "valmora/sections/rules/sectiongrid.h"
#include "valmora/sections/rules/sectionpointer.h"
#include "valmora/sections/rules/sectionroughness.h"
#include "valmora/sections/rules/sectionviewer.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class CoordinateGridForm;
class ExcavationDialog;
namespace surface {
class SurfaceWidget;
}

// FormKyoriSelect "距離標選択" and FormRiverSelect "河川名選択": a list and OK / ｷｬﾝｾﾙ.
class SectionPicker : public QDialog {
public:
    SectionPicker(QWidget* parent, const QString& caption, const std::string& kindText, const std::string& river,
                  const std::vector<std::string>& items, std::function<bool(const std::string&)> ok);
    QLabel* Label1;
    QLabel* Label2;
    QListWidget* List1;
    QPushButton* OkButton;
    QPushButton* CancelButton;
};

// The attribute panel, editable in the editors and read-only in the viewers.
class SectionPanelView : public QWidget {
public:
    SectionPanelView(sections::SectionKind kind, bool editable, QWidget* parent);
    void Show(const sections::Panel& panel);
    QLabel* Label3; // river
    QLabel* Label4; // distance
    std::vector<QLineEdit*> Text1;
    QLineEdit* Text2;            // 区間距離
    QLineEdit* Text3;            // 最深河床高さ
    QLineEdit* Text6 = nullptr;  // 河積計算 (editors)
    QLineEdit *Text4 = nullptr, *Text5 = nullptr; // cursor read-out
    QPushButton* Command5 = nullptr;             // 河積計算 (editors)
    std::array<QComboBox*, 2> Combo1{};  // 構造区分 (present editor)
    std::array<QLineEdit*, 2> Text6s{};  // 構造区分 (present viewer)
};

// fdlgSodoInputPresent / fdlgSodoInputPlan: the value of one roughness run.
class RoughnessDialog : public QDialog {
public:
    explicit RoughnessDialog(QWidget* parent);
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton *Command1, *Command3, *Command2; // OK, 再設定, ｷｬﾝｾﾙ
};

// What the editor asks of the main window.
struct SectionEditorHost {
    std::function<void()> SetMenuState;
    std::function<void()> Naiso; // 内挿断面
    std::function<jet::Database&()> Index; // the coordinate grid's scratch table
    // The vegetation change dialog, one for both editors.
    std::function<void()> ShowVegetationDialog, HideVegetationDialog;
    // The vegetation change dialog closed as its キャンセル closes it, when it is open.
    std::function<void()> CloseVegetationDialog;
};

// The editor's single-click timer on a QTimer.
class QtClickTimer : public sections::ClickTimer {
public:
    QtClickTimer(QObject* parent, std::function<void()> fired);
    void Start(int milliseconds) override;

private:
    QTimer* timer_;
};

class SectionEditorForm : public QWidget {
public:
    SectionEditorForm(sections::SectionEditor& rules, SectionEditorHost host, QWidget* parent = nullptr);
    ~SectionEditorForm() override;

    sections::SectionEditor& Rules() { return rules_; }
    sections::SectionPointer& Pointer() { return pointer_; }
    // Fm11_Disp / Fm8_Disp: the panel from the rules, and the picture redrawn.
    void Disp();

    surface::SurfaceWidget* Pic1;
    QLabel* Label3; // river
    QLabel* Label4; // distance
    std::vector<QLineEdit*> Text1;
    QLineEdit* Text2; // 区間距離
    QLineEdit* Text3; // 最深河床高さ
    QLineEdit* Text6; // 河積計算
    QLineEdit *Text4, *Text5; // カーソル座標
    std::array<QComboBox*, 2> Combo1{};
    QPushButton *Command12, *Command13, *Command6, *Command7, *Command11, *Naiso, *Command3, *Command2, *Command8,
        *Command9, *Command5, *Command4, *Syokusei; // Syokusei: 植生
    RoughnessDialog* SodoDialog;

    void Upstream() { step(sections::Direction::Upstream); }
    void Downstream() { step(sections::Direction::Downstream); }
    void PickDistance();
    void PickRiver();
    void ComputeArea(); // 河積計算
    void StartRoughness(); // 粗度係数
    void StartVegetationPick(); // 植生
    void Revert();
    void CancelEdits();
    void Save();
    void Delete();
    void CloseEditor();
    // Another document was opened: its section at the shown distance, or the editor closes.
    void ShowNewDocument();
    // Before another document replaces the work database: over unsaved changes the editor's own
    // question (はい saves them, いいえ drops them), the stored section shown again. False when
    // the save was refused: the editor keeps its changes and the replacing action stops.
    [[nodiscard]] bool EndEdits();
    // Another window changed the shown section's stored row: the panel (and unedited points)
    // show it at once; a pick mode's marks stay drawn when nothing changed.
    void ShowStoredRow();

    // Bed raising, excavation and the coordinate grid. The raise and excavation buttons are
    // Command14 / Command15 in the present editor and Command16 / Command17 in the planned one.
    QPushButton *RaiseButton, *ExcavateButton, *Command1; // 河床上昇, 河床掘削, 座標
    ExcavationDialog* KussakuDialog;
    CoordinateGridForm* GridForm = nullptr;
    void StartRaise();
    void StartExcavation();
    void OpenGrid();
    // A press on the picture at `at` (pixels) in the raise or excavation mode of the active
    // editor: true when it was taken.
    bool BedClick(Qt::MouseButton button, QPointF at);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The frame's close box acts as 閉じる; the editor is hidden, never destroyed.
    void closeEvent(QCloseEvent* e) override;

private:
    void step(sections::Direction direction);
    // Runs a command under the wait cursor; a failure shows the form's error box.
    void guarded(const char* button, const std::function<void()>& command);
    void fillPanel();
    // The picture's pointer after the mode: a pick mode shows the pick pointer.
    void showPointer();
    // Ends the coordinate grid and the bed and roughness tools still open over the editor.
    void endTools();
    void leave();

    sections::PointerHost pointerHost();
    void openRoughnessDialog(sections::RoughnessEdit::DialogKind kind);
    void closeRoughnessDialog();
    // The editor's own controls, while the roughness dialog is shown.
    void setControlsEnabled(bool enabled);

    sections::SectionEditor& rules_;
    SectionEditorHost host_;
    SectionPanelView* panel_ = nullptr;
    sections::RoughnessEdit roughness_;
    sections::BedEdit bed_;
    sections::CoordinateGrid grid_;
    void setMenuState();
    void endExcavation();
    QtClickTimer ownTimer_;
    sections::SectionPointer pointer_;
};

// The section viewers "現況断面図（表示）" and "計画断面図(表示)": the panel read-only, the
// picture with a cursor read-out, 上流, 下流 and 閉じる / 終了. `closed` runs when it closes.
class SectionViewerForm : public QWidget {
public:
    SectionViewerForm(sections::SectionViewer& rules, std::function<void()> closed, QWidget* parent = nullptr);

    // Fm38_Disp / Fm37_Disp.
    void Disp();
    SectionPanelView* Panel;
    surface::SurfaceWidget* Pic1;
    QPushButton *cmdUp, *cmdDown, *cmdEnd;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void step(sections::Direction direction);
    sections::SectionViewer& rules_;
    std::function<void()> closed_;
};
