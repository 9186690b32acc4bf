#pragma once
// The flow-capacity dialogs: thin forms over the rules of ryukaryuryo.h, runoptions.h and
// ryukamulti.h.
#include "valmora/calc/forms/fdlgFutouParam.h"
#include "valmora/calc/controller/kadocomm.h"
#include "valmora/calc/capacity/ryukamulti.h"
#include "valmora/calc/capacity/ryukaryuryo.h"

#include <QDialog>

class CaseListBox;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class clsResult;

// "流下能力流量設定": the four sample settings.
class fdlgRyukaRyuryo : public QDialog {
public:
    explicit fdlgRyukaRyuryo(QWidget* owner);
    // The four values in, and back out after OK; true for OK.
    bool ShowModal(float& pitchUpper, std::int16_t& caseNumUpper, float& pitchLower, std::int16_t& caseNumLower);
    // The settings object's ShowModal: on OK the values are stored and written.
    static void Show(QWidget* owner, clsRyukaRyuryo& settings);

    QLineEdit* txtPitchUpper;
    QLineEdit* txtCaseNumUpper;
    QLineEdit* txtPitchLower;
    QLineEdit* txtCaseNumLower;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    // OK with the checks; a failure keeps the dialog open with its message.
    void Ok();

private:
    RyukaRyuryoValues typed_; // what the boxes read when OK passed
};

// "流下能力設定流量": the percentages of tarnel.ini.
class FormSetRyukaCase : public QDialog {
public:
    FormSetRyukaCase(QWidget* owner, const std::string& root);
    RyukaCaseRates Rates;
    QListWidget* List1;
    QLineEdit* Text1;
    QPushButton* Command3; // 追加
    QPushButton* Command4; // 削除
    QPushButton* Command1; // ＯＫ
    QPushButton* Command2; // キャンセル
    void SetListData();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // 追加: the box's percentage into the list; false when refused as no number.
    bool addTyped();
    std::vector<std::int16_t> shown_; // the percentages as the dialog showed them
};

// "流下能力計算実行": the level and the flow options of a capacity run.
class fdlgRyukaUnitParam : public FlowOptionsDialog {
public:
    fdlgRyukaUnitParam(QWidget* owner, RyukaUnitParamDialog& rules);
    static bool ShowModal(QWidget* owner, clsResult& result, bool plantZeroExists);

    QRadioButton* optHyoukaTakasa[3];
};

// "流下能力計算データ選択": several saved cases for one H-Q run. A child of the main window
// without a control box; it closes itself on ｷｬﾝｾﾙ and on an OK that ran.
class FormBkupSelRyuka : public QDialog {
public:
    FormBkupSelRyuka(jet::Database& index, const std::string& root, clsKadoComm& comm);
    void FormInit();
    // The cases' lines as they now are, the chosen cases and the line with the cursor kept.
    void Refill();
    void FormSetOperation(int mode);
    std::int16_t DataKind = 0;

    RyukaCasePicker Picker;
    QLabel* Label1;
    QListWidget* List1;
    QListWidget* List2;
    QRadioButton* Option[3];
    QPushButton* Command1; // ＯＫ
    QPushButton* Command2; // ｷｬﾝｾﾙ
    QPushButton* Command3; // ケース設定
    void Ok();

private:
    void fillLists();
    void showSelection();
    CaseListBox* cases1_;
    CaseListBox* cases2_;
    clsKadoComm& comm_;
    std::string root_;
};

// "流下能力計算 結果選択": the stored sets.
class fdlgRyukaResultSel : public QDialog {
public:
    fdlgRyukaResultSel(QWidget* owner, const std::string& root, jet::Database& index);
    // On OK the chosen set is cloned into `set`; true for OK.
    static bool ShowModal(QWidget* owner, const std::string& root, jet::Database& index, clsRyukaMulti& set);

    RyukaResultSel Sets;
    QTreeWidget* lvwResult;
    QPlainTextEdit* txtContent;
    QLabel* lblStatus;
    QPushButton* cmdDel;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    bool Ok = false;

private:
    void fill();
    jet::Database& index_;
};
