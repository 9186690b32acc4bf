#pragma once
// "急拡・急縮地点リスト" (FormShisuiList) and "死水域設定" (FormShisuiSet): thin windows over
// their rules, and ShisuiScreens, which owns both and runs the menu command.
#include "valmora/interp/rules/shisuiset.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
namespace surface {
class SurfaceWidget;
}

// Sets one dead-water (死水) point.
class FormShisuiSet : public QWidget {
public:
    // `showList` brings the point list back when the view closes.
    FormShisuiSet(FormShisuiSetRules& rules, std::function<void()> showList, QWidget* parent = nullptr);

    surface::SurfaceWidget* Picture1;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QGroupBox* Frame1; // 上流側
    QGroupBox* Frame2; // 下流側
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QPushButton* Command1; // 設定
    QPushButton* Command2; // キャンセル

    // Shows what the rules' Display loaded, at the top left of the main window.
    void Display();

private:
    void leave();
    FormShisuiSetRules& rules_;
    std::function<void()> showList_;
};

// The list of dead-water (死水) points: expansions and contractions.
class FormShisuiList : public QWidget {
public:
    // `showSet` shows the setting view after a point was chosen and displayed.
    FormShisuiList(FormShisuiListRules& rules, FormShisuiSetRules& setRules, std::function<void()> showSet,
                   QWidget* parent = nullptr);

    QLabel* Label1;
    QListWidget* List1;
    QPushButton* Command1; // 選択
    QPushButton* Command2; // 閉じる

    // The list box from the rules' lines.
    void SetList();

private:
    void choose();
    FormShisuiListRules& rules_;
    FormShisuiSetRules& setRules_;
    std::function<void()> showSet_;
};

class ShisuiScreens {
public:
    // `addChild` places a new form in the main window (hidden); null keeps it top level.
    ShisuiScreens(jet::Workspace& ws, FormShisuiListRules::DbGetter work, FormShisuiListRules::DbGetter index, std::function<std::optional<SectionKind>()> danmenKind,
                  std::function<void(QWidget*)> addChild);
    ~ShisuiScreens();

    // 編集 → 死水域（河道）: the search, then the list.
    void SearchKyusyukuKyukaku();

    FormShisuiListRules listRules;
    FormShisuiSetRules setRules;
    FormShisuiList* List() const { return list_; }
    FormShisuiSet* Set() const { return set_; }

private:
    // The list or the view, made again when its window was closed (its close box, ctrl+F4):
    // the other one, whose button may be running, stays as it is.
    FormShisuiList& madeList();
    FormShisuiSet& madeSet();
    std::function<void(QWidget*)> addChild_;
    QPointer<FormShisuiList> list_;
    QPointer<FormShisuiSet> set_;
};
