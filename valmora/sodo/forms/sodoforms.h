#pragma once
// The thin forms of the batch change of cross-sections and of the two roughness
// calculators.
#include "valmora/sodo/rules/roughness.h"
#include "valmora/sodo/rules/sodorules.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <memory>

class MSFlexGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class clsFGrd;

// "河道断面一括変更".
class fdlgSodo : public QDialog {
public:
    fdlgSodo(QWidget* owner, sodo::fdlgSodoRules& rules);
    ~fdlgSodo() override;
    // Prepares the dialog for the river and shows it modally until 閉じる.
    static void ShowModal(QWidget* owner, jet::Database& work, const std::string& mainRiver, const std::string& river,
                          jet::Database& index, SectionKind danmenKind);

    void GridClear();
    // The boxes and check boxes as a run takes them.
    sodo::Input Gathered() const;
    // "一括変更" of the panel of the mode.
    void Change(sodo::Mode mode);

    std::array<QLabel*, 4> lblRivers; // main river, river, lower, upper limit
    std::array<QLineEdit*, 2> Range;  // From, To
    QTabBar* tbsOptions;
    std::array<QWidget*, 2> picOptions;
    std::array<QCheckBox*, 3> chkSodo;  // left, low-water channel, right
    std::array<QLineEdit*, 3> txtSodo;
    std::array<QCheckBox*, 3> chkCoord;
    std::array<QGroupBox*, 3> fraCoord;
    std::array<QLineEdit*, 3> txtHeight;
    std::array<QPushButton*, 2> cmdChange;
    MSFlexGrid* MSFlexGrid2;
    QPushButton* Command4;
    QProgressBar* ProgressBar1;
    QPushButton* cmdClose;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void selectTab(int index);
    QStackedWidget* options_ = nullptr;
    sodo::fdlgSodoRules& rules_;
    std::unique_ptr<clsFGrd> grid_;
};

// "高水敷粗度係数".
class FormSodoKouSuijiki : public QWidget {
public:
    FormSodoKouSuijiki();
    QLineEdit* suisin_text;
    QLineEdit* kusa_height_text;
    QLineEdit* keisuu_text;
    QPushButton* ok_bt;
    QPushButton* Command1;
};

// "低水路粗度係数": four columns by river segment.
class FormSodoTeiSuiro : public QWidget {
public:
    FormSodoTeiSuiro();
    QLineEdit *seg1_koubai_text, *seg1_ryuukei_text, *seg1_sinsui_text, *seg1_keisuu_text;
    QLineEdit *seg21_koubai_text, *seg21_ryuukei_text, *seg21_sinsui_text, *seg21_keisuu_text;
    QLineEdit *seg22_ryuukei_text, *seg22_84ryuukei_text, *seg22_16ryuukei_text, *seg22_sinsui_text, *seg22_keisuu_text;
    QLineEdit *seg3_ryuukei_text, *seg3_hiritu_text, *seg3_keisuu_text;
    // Option4-6 (セグメント１) and Option1-3 (セグメント2-1): one exclusive group.
    std::array<QRadioButton*, 6> Option;
    QPushButton *seg1_ok_bt, *seg21_ok_bt, *seg22_ok_bt, *seg3_ok_bt;
    QPushButton* Command1;
};
