#pragma once
// The kanji river-name table "漢字河川名設定", modeless. A thin form over KanjiNameRules.
#include "pellock/rules/registration/kanjinames.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

// The kanji river-name table (漢字河川名設定).
class frmExchange : public QDialog {
public:
    frmExchange(jet::Database& exchange, QWidget* parent = nullptr);

    QTableWidget* Grid1;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command4;
    QPushButton* Command3;

private:
    void fillGrid();
    pellock::KanjiNameRow boxes() const;
    void afterChange(bool changed);
    pellock::KanjiNameRules rules_;
    std::vector<pellock::KanjiNameRow> rows_;
};
