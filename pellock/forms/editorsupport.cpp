#include "editorsupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pellockforms {

QLineEdit* ValueBox(QWidget* parent, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setMaxLength(maxLength);
    box->setAlignment(Qt::AlignRight);
    return box;
}

MoveButtons AddMoveColumn(QWidget* form, QGridLayout* grid, int column)
{
    auto button = [form](const char* caption) { return new QPushButton(QString::fromUtf8(caption), form); };
    MoveButtons b{button("上流"), button("下流"), button("新規"), button("修正"), button("削除"), button("一括削除"), button("閉じる")};
    grid->addWidget(new QLabel(QStringLiteral("移動：")), 0, column);
    int row = 1;
    for (QPushButton* p : {b.cmdUp, b.cmdDown, b.cmdNew, b.cmdRef, b.cmdDel, b.AllDel_Button, b.cmdCancel})
        grid->addWidget(p, row++, column);
    return b;
}

std::function<void()> Command(std::function<void()> run, std::function<void()> after)
{
    return [run, after] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        run();
        QApplication::restoreOverrideCursor();
        after();
    };
}

} // namespace pellockforms
