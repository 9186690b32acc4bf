#pragma once
// The small window without caption that says the files are being saved.
#include <QWidget>

// The window without caption that says the files are being saved.
class CMendrelDlg : public QWidget {
public:
    CMendrelDlg();
};
