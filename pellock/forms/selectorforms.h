#pragma once
// The record selectors "表示データ検索": DispDataForm (river and a distance from the
// river's list), DispDataForm2 (river alone), DispDataForm3 (distance and year typed, or
// picked in YearChk). Thin forms over SelectorRules; OK hands the choice to the kind's
// editor, which runs modally, and the selector then closes.
#include "pellock/rules/correction/selectors.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

struct SelectorChoice {
    std::string mainRiver;
    std::string river;
    std::string distance; // DispDataForm and DispDataForm3
    std::string year;     // DispDataForm3
};
using EditorOpener = std::function<void(const SelectorChoice&)>;

// What the three share: the information box, the two river lists and the buttons.
class SelectorForm : public QDialog {
public:
    QLineEdit* InfoText;
    QListWidget* DBListHonryu;
    QListWidget* DBListShiryu;
    QPushButton* Command2;
    QPushButton* Command1;

protected:
    SelectorForm(pellock::PellockState& state, const std::string& infoText, EditorOpener openEditor, QWidget* parent);
    // The chosen names, "" for none.
    SelectorChoice chosen() const;
    // Hides the selector, runs the editor, then closes.
    void handOver(const SelectorChoice& choice);
    QGridLayout* extras_; // the form's own controls go here
    pellock::SelectorRules rules_;

private:
    EditorOpener openEditor_;
};

// The record selector by river and a distance from the river's list.
class DispDataForm : public SelectorForm {
public:
    DispDataForm(pellock::PellockState& state, const std::string& infoText, EditorOpener openEditor,
                 QWidget* parent = nullptr);
    QComboBox* Combokyori;
};

// The record selector by river alone.
class DispDataForm2 : public SelectorForm {
public:
    DispDataForm2(pellock::PellockState& state, const std::string& infoText, EditorOpener openEditor,
                  QWidget* parent = nullptr);
};

// The record selector by distance and year.
class DispDataForm3 : public SelectorForm {
public:
    // `yearLabel` is "計画年度" or "測量年度"; `showYearChk` runs YearChk modally.
    DispDataForm3(pellock::PellockState& state, const std::string& infoText, const std::string& yearLabel,
                  EditorOpener openEditor, std::function<void(QDialog&)> showYearChk, QWidget* parent = nullptr);
    QLineEdit* TextKyori;
    QLineEdit* txtYear;
    QLabel* Label6;
    QPushButton* Command3;
};

// "測量年度確認": the river's sections with their years; OK puts the chosen line's year
// and distance into the selector.
class YearChk : public QDialog {
public:
    YearChk(const std::string& kindName, const std::string& river, const std::vector<std::string>& lines,
            QWidget* parent = nullptr);
    QLabel* Label4;
    QLineEdit* Text1;
    QListWidget* List1;
    QPushButton* Command1;
    pellock::SelectorRules::Picked Picked;
};
