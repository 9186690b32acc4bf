#pragma once
// The sediment-input editors: thin tool dialogs over the rules of sedimenteditors.h. The
// selector of other data opens them through the Show functions at the end.
#include "valmora/calc/riverbed/sedimenteditors.h"

#include <QDialog>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// A report list of the editors: columns as wide as "A" times their name's bytes, numbers
// right-aligned, one row per item's texts.
void FillReportList(QTreeWidget& list, const std::vector<std::string>& headings,
                    const std::vector<std::vector<std::string>>& rows);

// An editor's fixed tool window over its rules. OK(&O), the default, hands the boxes to
// the rules and closes once they accept; ｷｬﾝｾﾙ(&C) and the close box cancel them.
template <class Rules>
class RulesDialog : public QDialog {
public:
    void OK();
    void reject() override;

protected:
    RulesDialog(QWidget* owner, const QString& caption, Rules& rules);
    // The boxes into the rules before their OK.
    virtual void TakeBoxes() {}
    // OK(&O) and ｷｬﾝｾﾙ(&C) at the foot of `layout`.
    void AddOkCancel(QBoxLayout* layout);
    Rules& rules_;
};

// A section or range: "ID:", "From(km):" and "To(km):".
template <class Rules>
class SpanDialog : public RulesDialog<Rules> {
public:
    QLineEdit* txtFrom;
    QLineEdit* txtTo;

protected:
    SpanDialog(QWidget* owner, const QString& caption, Rules& rules);
    void TakeBoxes() override;
    // The three rows on top of the dialog's fields.
    QGridLayout* grid_;
};

// A list dialog: the rules' rows in a report list with 追加(&A), 削除(&D) and 編集(&E); a
// double click acts while 編集 is enabled.
template <class Rules>
class RulesListDialog : public RulesDialog<Rules> {
public:
    QTreeWidget* ListView1;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdEdit;

protected:
    using RulesDialog<Rules>::RulesDialog;
    // The list and its buttons, made after the fields above them so that the tab order
    // runs top to bottom.
    void AddList(std::vector<std::string> headings);
    // 追加(&A) (add) and 編集(&E): the child dialog.
    virtual void Open(bool add) = 0;
    virtual void DoubleClick() { Open(false); }
    virtual void ShowList();
    virtual void UpdateButtons();
    // `Dialog` over this one on `child`; after its OK the rows are read again.
    template <class Dialog, class Child>
    void ShowChild(Child& child);

private:
    std::vector<std::string> headings_;
};

// fdlgKugekirituRecord and fdlgKokansoatuRecord: one range.
class fdlgRangeRecord : public SpanDialog<sediment::RangeRecordRules> {
public:
    fdlgRangeRecord(QWidget* owner, sediment::RangeRecordRules& rules);
    QLineEdit* txtValue;

private:
    void TakeBoxes() override;
};

// fdlgKugekiritu and fdlgKokansoatu: the main river's ranges.
class fdlgRangeList : public RulesListDialog<sediment::RangeListRules> {
public:
    fdlgRangeList(QWidget* owner, sediment::RangeListRules& rules);

private:
    void Open(bool add) override;
};

// fdlgHydroKukan: one section.
class fdlgHydroKukan : public SpanDialog<sediment::HydroKukanRules> {
public:
    fdlgHydroKukan(QWidget* owner, sediment::HydroKukanRules& rules);
};

// fdlgHydroRyuryoRyuryo: one discharge.
class fdlgHydroRyuryoRyuryo : public RulesDialog<sediment::HydroValueRules> {
public:
    fdlgHydroRyuryoRyuryo(QWidget* owner, sediment::HydroValueRules& rules);
    QLineEdit* txtValue;

private:
    void TakeBoxes() override;
};

// fdlgHydroRyuryo: the series of one section.
class fdlgHydroRyuryo : public RulesListDialog<sediment::HydroSeriesRules> {
public:
    fdlgHydroRyuryo(QWidget* owner, sediment::HydroSeriesRules& rules, const std::string& river, const clsHydroKukan& kukan);
    QLabel* lblPeak;
    QPushButton* cmdUp;
    QPushButton* cmdDown;

private:
    void Open(bool add) override;
    void ShowList() override;
    void UpdateButtons() override;
};

// fdlgHydro: a river's hydrograph.
class fdlgHydro : public RulesListDialog<sediment::HydroRules> {
public:
    fdlgHydro(QWidget* owner, sediment::HydroRules& rules, float min, float max);
    QLineEdit* txtHappen;
    QLineEdit* txtDataNum;
    // Beside データ数, hidden and without an action: the count follows the sections' series.
    QPushButton* cmdDataNum;
    QLineEdit* txtInterval;
    QPlainTextEdit* txtComment;
    QPushButton* cmdRyuryo;

private:
    void Open(bool add) override;
    void DoubleClick() override { Series(); }
    void Series();
    void ShowList() override;
    void UpdateButtons() override;
    void TakeBoxes() override;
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
