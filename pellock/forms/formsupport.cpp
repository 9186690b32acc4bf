/*
 * Frames and centres dialogs and builds the opening rows of the import forms. AddImportRows fills
 * grid rows 0 to 3 and returns the widgets, so the caller adds its own from row 4 on. A file
 * picked there updates the folder first and then reaches the form through the callback.
 */
#include "pellock/forms/formsupport.h"
#include "platform/msg/savefile.h"
#include "shared/widgets/trappedslot.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <filesystem>

namespace pellockforms {

void DialogFrame(QWidget* form, const char* caption)
{
    form->setWindowTitle(QString::fromUtf8(caption));
    // CustomizeWindowHint drops the default title bar controls, so the title has to be asked for
    // by name.
    form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void CentreOnScreen(QWidget* form)
{
    form->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = form->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form->move(frame.topLeft());
    }
}

ImportRows AddImportRows(QWidget* form, QGridLayout* grid, const QString& title, std::string& lastDir,
                         std::function<void(const QString& path)> chosen)
{
    ImportRows rows{new QLabel(title, form), new QLineEdit(form), new QPushButton(QStringLiteral("選択"), form),
                    new QCheckBox(QStringLiteral("一から読み込み直す"), form), new QLineEdit(form)};
    rows.path->setReadOnly(true);
    rows.path->setMinimumWidth(360);
    // The limit also cuts text set by code, so a longer river name read from a file loses its end.
    rows.river->setMaxLength(19);
    grid->addWidget(rows.title, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("ファイル名")), 1, 0);
    grid->addWidget(rows.path, 1, 1);
    grid->addWidget(rows.select, 1, 2);
    grid->addWidget(rows.replace, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("河川名")), 3, 0);
    grid->addWidget(rows.river, 3, 1);
    // lastDir is held by reference and must outlive the form, while chosen is copied into the
    // slot.
    QObject::connect(rows.select, &QPushButton::clicked, form, trappedslot::TrappedSlot("ImportRows.select_Click", [&lastDir, chosen] {
        const std::string picked = msg::openFileName({"ファイル選択", lastDir, "*.*"});
        if (picked.empty())
            return;
        lastDir = std::filesystem::path(picked).parent_path().string();
        chosen(Q(picked));
    }));
    return rows;
}

} // namespace pellockforms
