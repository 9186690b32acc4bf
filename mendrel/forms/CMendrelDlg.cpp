/*
 * Builds a fixed-size splash window with one label filling it, centred on the free area of the
 * primary screen.
 */
#include "mendrel/forms/CMendrelDlg.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {
// 185 x 92 dialog units of "ＭＳ Ｐゴシック" 9 point, in pixels.
constexpr int kWidth = 278;
constexpr int kHeight = 150;
} // namespace

CMendrelDlg::CMendrelDlg() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setFont(QFont("IPAPGothic", 9));
    setFixedSize(kWidth, kHeight);
    auto* text = new QLabel("ﾌｧｲﾙ保存中です", this);
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(0, 0, kWidth, kHeight);
    // Null when there is no screen; the window is then left unplaced.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
