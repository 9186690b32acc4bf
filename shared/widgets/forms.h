#pragma once
// The drawing splash and the about box: thin forms.
#include <QDialog>
#include <memory>
#include <string>

class QLabel;

// Shown while a plot is prepared: "図面を作成しています。" / "しばらくお待ちください。".
class frmSplite_Zumen : public QDialog {
public:
    explicit frmSplite_Zumen(QWidget* owner);

    // Centres over the owner, shows and paints at once, blocks the caller for `ms`
    // milliseconds (the splash stays up while the started plot batch runs), then closes.
    static void Splite_Zumen(QWidget* owner, int ms);
    // Centres, shows and paints, and returns at once; the splash closes when released.
    static std::unique_ptr<frmSplite_Zumen> Splite_Zumen3(QWidget* owner);

    QLabel* lblMsg;

private:
    void showPainted(QWidget* owner);
};

// "Version <major>.<minor>.<revision>", each number without leading zeros.
std::string AboutVersionText(int major, int minor, int revision);

// The version box.
class frmAbout : public QDialog {
public:
    // The program's title ("Valmora"), version and icon.
    frmAbout(QWidget* parent, const QString& title, const QString& version, const QIcon& icon);

    QLabel* lblTitle;
    QLabel* lblVersion;
};
