#pragma once
// The record selector "表示データ検索" of the kinds chosen by river alone: the main river,
// then one of its rivers; OK opens the kind's editor. A thin form over SelectorRules.
#include "selectors.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

class DispDataForm2 : public QDialog {
public:
    // `openEditor` runs the kind's editor modally for the chosen main river and river.
    using EditorOpener = std::function<void(const std::string& mainRiver, const std::string& river)>;
    DispDataForm2(pellock::PellockState& state, const std::string& infoText, EditorOpener openEditor,
                  QWidget* parent = nullptr);

    QLineEdit* InfoText;
    QListWidget* DBListHonryu;
    QListWidget* DBListShiryu;
    QPushButton* Command2;
    QPushButton* Command1;

private:
    pellock::SelectorRules rules_;
    EditorOpener openEditor_;
};
