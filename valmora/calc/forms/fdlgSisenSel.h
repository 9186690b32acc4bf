#pragma once
// "支川選択": picks one river of a main river. A plain modal dialog the condition menus
// and the feature forms share.
#include <QDialog>

#include <string>

class QLabel;
class QListWidget;
class QPushButton;
namespace jet {
class Database;
}

// Picks the tributary (支川) of a run.
class fdlgSisenSel : public QDialog {
public:
    explicit fdlgSisenSel(QWidget* owner);
    // Fills the list with the main river's rivers and shows the dialog modally; blnOK and
    // gSelected hold the answer afterwards.
    void ShowModal(const std::string& mainRiver, jet::Database& db);
    // The list alone, as ShowModal fills it.
    void Fill(const std::string& mainRiver, jet::Database& db);

    bool blnOK = false;
    std::string gSelected;

    QLabel* lblLabels0;
    QListWidget* List1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void Choose();
};
