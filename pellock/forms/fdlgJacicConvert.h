#pragma once
// "河川定期縦横断測量ﾌｧｲﾙｺﾝﾊﾞｰﾄ": the survey file converter's dialog, a thin form over
// JacicConvertRules, and the directory picker "ﾃﾞｨﾚｸﾄﾘ参照" it opens.
#include "pellock/rules/convert/jacicconvert.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class MSFlexGrid;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeView;
class clsFGrd;

// The folder picker of the survey file conversion.
class fdlgDir : public QDialog {
public:
    explicit fdlgDir(QWidget* owner = nullptr);
    // Opens on the start folder (the current folder when it is none); afterwards blnOK
    // tells whether OK was pressed and Ret holds the folder shown in Label1.
    void ShowModal(const std::string& start, const std::function<void(QDialog&)>& present);
    void Choose(const QString& folder);

    QTreeView* Dir1;
    QLabel* Label1;
    QPushButton* cmdUpdate;
    QPushButton* cmdClose;
    bool blnOK = false;
    std::string Ret;

private:
    QFileSystemModel* model_;
};

// Converts survey files into section data.
class fdlgJacicConvert : public QDialog {
public:
    // `present` runs the dialog and the directory picker modally (exec() in the program).
    fdlgJacicConvert(const std::string& rootDir, std::function<void(QDialog&)> present, QWidget* owner = nullptr);
    ~fdlgJacicConvert() override;

    // New parameters, an empty error list and progress text; the fields keep their texts.
    void ShowModal();
    // "ｺﾝﾊﾞｰﾄ".
    void Convert();
    pellock::convert::ConvertFields Fields() const;

    std::array<QLineEdit*, 7> Text1{}; // 0 longitudinal file, 2 directory, 3 river, 4-6 outputs
    std::array<QPushButton*, 6> Command3{}; // 0, 3, 4, 5: "変更" of the file fields
    QPushButton* cmdDir;
    std::array<QRadioButton*, 2> Option1{};
    MSFlexGrid* MSFlexGrid2;
    QPushButton* Command4;
    QLabel* Label2;
    QPushButton* Command2;
    QPushButton* Command1;

private:
    void fillGrid();
    pellock::convert::JacicConvertRules rules_;
    std::function<void(QDialog&)> present_;
    std::unique_ptr<clsFGrd> grid_;
    fdlgDir picker_;
};
