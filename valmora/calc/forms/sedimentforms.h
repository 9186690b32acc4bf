#pragma once
// The sediment-input editors: thin tool dialogs over the rules of sedimenteditors.h. The
// selector of other data opens them through the Show functions at the end.
#include "sedimenteditors.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// A report list of the editors: columns as wide as "A" times their name's bytes, numbers
// right-aligned, one row per item's texts.
void FillReportList(QTreeWidget& list, const std::vector<std::string>& headings,
                    const std::vector<std::vector<std::string>>& rows);

// fdlgKugekirituRecord and fdlgKokansoatuRecord: one range.
class fdlgRangeRecord : public QDialog {
public:
    fdlgRangeRecord(QWidget* owner, const QString& caption, sediment::RangeRecordRules& rules);
    QLineEdit* txtFrom;
    QLineEdit* txtTo;
    QLineEdit* txtValue;
    void OK();
    void reject() override;

private:
    sediment::RangeRecordRules& rules_;
};

// fdlgKugekiritu and fdlgKokansoatu: the main river's ranges.
class fdlgRangeList : public QDialog {
public:
    fdlgRangeList(QWidget* owner, sediment::RangeListRules& rules);
    QTreeWidget* ListView1;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdEdit;
    void OK();
    void reject() override;

private:
    void Record(bool add);
    void ShowList();
    sediment::RangeListRules& rules_;
};

// fdlgHydroKukan: one section.
class fdlgHydroKukan : public QDialog {
public:
    fdlgHydroKukan(QWidget* owner, sediment::HydroKukanRules& rules);
    QLineEdit* txtFrom;
    QLineEdit* txtTo;
    void OK();
    void reject() override;

private:
    sediment::HydroKukanRules& rules_;
};

// fdlgHydroRyuryoRyuryo: one discharge.
class fdlgHydroRyuryoRyuryo : public QDialog {
public:
    fdlgHydroRyuryoRyuryo(QWidget* owner, sediment::HydroValueRules& rules);
    QLineEdit* txtValue;
    void OK();
    void reject() override;

private:
    sediment::HydroValueRules& rules_;
};

// fdlgHydroRyuryo: the series of one section.
class fdlgHydroRyuryo : public QDialog {
public:
    fdlgHydroRyuryo(QWidget* owner, sediment::HydroSeriesRules& rules, const std::string& river, const clsHydroKukan& kukan);
    QTreeWidget* ListView1;
    QLabel* lblPeak;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdEdit;
    QPushButton* cmdUp;
    QPushButton* cmdDown;
    void OK();
    void reject() override;

private:
    void Value(bool add);
    void ShowList();
    void UpdateButtons();
    sediment::HydroSeriesRules& rules_;
};

// fdlgHydro: a river's hydrograph.
class fdlgHydro : public QDialog {
public:
    fdlgHydro(QWidget* owner, sediment::HydroRules& rules, float min, float max);
    QLineEdit* txtHappen;
    QLineEdit* txtDataNum;
    QLineEdit* txtInterval;
    QPlainTextEdit* txtComment;
    QTreeWidget* ListView1;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdEdit;
    QPushButton* cmdRyuryo;
    void OK();
    void reject() override;

private:
    void Kukan(bool add);
    void Series();
    void ShowList();
    void UpdateButtons();
    void TakeBoxes();
    sediment::HydroRules& rules_;
};

namespace SedimentForms {
// The hydrograph editor of `river` over `owner`, on the working river database at
// `dbPath`, with the main river's calculation range.
void ShowHydro(QWidget* owner, clsKasenMasterMdb& kasen, const std::string& dbPath, const std::string& river, float min,
               float max);
// The porosity (空隙率) or exchange-layer thickness (交換層厚) editor.
void ShowRanges(QWidget* owner, sediment::RangeTable table, clsKasenMasterMdb& kasen, const std::string& dbPath,
                float min, float max);
} // namespace SedimentForms
