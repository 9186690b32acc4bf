#pragma once
// The flow condition screens: thin forms over the rules of conditions.h, and
// ConditionScreens, which makes them for the screen switcher and runs their menu commands.
#include "valmora/calc/document/conditions.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "河川名選択" (screen 5411).
class frmCondSelect : public QWidget {
public:
    // `opened(code)`: OK made sure of the river's row; the screen of its form is `code`.
    frmCondSelect(cond::CondSelectRules& rules, cond::CondState& state, std::function<void(std::int32_t)> opened);
    int Fm27_Read();

    QLabel* lblHonsen;
    QTableWidget* Grid1;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    void showSelection();
    cond::CondSelectRules& rules_;
    cond::CondState& state_;
    bool events_ = true;
};

// "条件入力": the distribution, switches and (tributary form) junction of one river.
class CondDistributionForm : public QWidget {
public:
    // `done()` runs after OK wrote everything or after cancel: back to the selection.
    CondDistributionForm(Shell& shell, bool tributary, std::function<void()> done);
    // Loads the river; false when it has no condition row (the form is not filled).
    [[nodiscard]] bool Read(const std::string& river);
    const cond::CondDistributionRules& Rules() const { return rules_; }

    QLabel* lblRiver;
    QTableWidget* DBGrid1;
    std::array<QLineEdit*, 4> Text1; // From, To, discharge, water level
    QComboBox* cboPlant;
    QComboBox* cboStructure;
    QComboBox* cboBend;
    // Tributary form: Θ1, Θ2, widths before (main, tributary) and after (main).
    std::array<QLineEdit*, 5> Junction{};
    QLineEdit* txtDownPoint = nullptr;
    QLineEdit* txtUpPoint = nullptr;
    QLabel* lblDownRiver = nullptr;
    QLabel* lblUpRiver = nullptr;
    QPushButton* Set_Button;
    QPushButton* Command1;
    QPushButton* Command2;

protected:
    // The keys go to the first box.
    void showEvent(QShowEvent* event) override;
    // Esc, the close box and ctrl+F4 go back to the selection as キャンセル does.
    void closeEvent(QCloseEvent* event) override;

private:
    void fillGrid();
    void rowChanged();
    // 設定: the entry boxes into the current row; false when refused.
    bool setRow();
    cond::CondDistributionRules rules_;
    std::function<void()> done_;
};

// Main river (screen 54112).
class frmCondHonsen : public CondDistributionForm {
public:
    frmCondHonsen(Shell& shell, std::function<void()> done) : CondDistributionForm(shell, false, std::move(done)) {}
    bool Fm36_Read(const std::string& river) { return Read(river); }
};

// Tributary (screen 54111).
class frmCondSisen : public CondDistributionForm {
public:
    frmCondSisen(Shell& shell, std::function<void()> done) : CondDistributionForm(shell, true, std::move(done)) {}
    bool Fm28_Read(const std::string& river) { return Read(river); }
};

// "係数設定" (screen 5412).
class Form29 : public QWidget {
public:
    explicit Form29(Shell& shell);
    void Fm29_Init();
    void Fm29_Read();
    // A box typed in since the values were shown or stored.
    bool Edited() const { return edited_; }
    std::array<QLineEdit*, 10> Text1;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    void showValues(const cond::Coefficients& texts);
    Shell& shell_;
    // What the boxes showed of the stored row: ＯＫ writes only the boxes changed since.
    cond::Coefficients shown_;
    bool edited_ = false;
};

// "その他選択" (screen 523).
class fdlgSonota : public QWidget {
public:
    fdlgSonota(cond::SonotaRules& rules, std::function<bool(const std::string&)> isVisible,
               std::function<void(int)> open);
    void Fm16_Init();
    void SetEditMode(bool edit);
    std::array<QRadioButton*, 5> Option1;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    cond::SonotaRules& rules_;
};

// The condition screens of the main window and their menu commands.
class ConditionScreens {
public:
    struct Host {
        std::function<void(std::int32_t)> showScreen;
        // The screen's form, made when it is not loaded yet.
        std::function<QWidget*(std::int32_t)> loadScreen;
        std::function<bool(const std::string&)> isVisible;
        // The water-level list of a list kind (5 trace, 6 observed), rebuilt and shown.
        std::function<void(int)> openLevelList;
        // The water-level records not on screen locked (display) or unlocked (edit).
        std::function<void(bool)> levelEditMode;
    };
    static constexpr std::array<std::int32_t, 5> Codes = {5411, 5412, 523, 54111, 54112};

    ConditionScreens(Shell& shell, Host host);
    // The form of a screen code of Codes.
    QWidget* Make(std::int32_t code);
    // "mnuCondKasen", "mnuKeisuSettei", "menuSonotaDisp", "menuSonota"; false for others.
    [[nodiscard]] bool Run(const std::string& itemId);
    // A run started while a river's conditions screen or the coefficients screen shows changes
    // its OK has not stored
    // would compute with the stored ones: refused with the warning that says so.
    [[nodiscard]] bool RefusedForUnsavedChanges() const;

private:
    void opened(std::int32_t code);
    // ハイドロ, 交換層厚, 空隙率: the riverbed inputs of the open document's river database,
    // each in its modal editor over the main window.
    void openSedimentEditor(int option);
    Shell& shell_;
    Host host_;
    cond::CondState state_;
    cond::CondSelectRules select_;
    cond::SonotaRules sonota_;
    std::vector<QPointer<CondDistributionForm>> distributionForms_;
    QPointer<Form29> coefficientForm_;
};
