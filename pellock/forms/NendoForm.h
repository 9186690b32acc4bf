#pragma once
// "測量年度入力": the year that replaces 9999 for the rest of an import.
#include <QDialog>

#include <cstdint>
#include <optional>

class QLineEdit;
class QPushButton;

// 測量年度入力: the survey year that replaces 9999 for the rest of an import.
class NendoForm : public QDialog {
public:
    explicit NendoForm(QWidget* parent = nullptr);

    QLineEdit* Text1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    // After the form closed: the year entered, or nothing when 9999 stays.
    std::optional<std::int16_t> Year;
};
