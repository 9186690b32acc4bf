/*
 * Supplies the parts that record editor forms are put together from: aligned or locked boxes, grid
 * rows, and a button column that drives a RecordEditor. A click goes through Command, which runs
 * the editor's action under the hourglass and then calls the form's own show function if the
 * action succeeded. The editor is held by reference in the button handlers, so it must outlive the
 * form.
 */
#include "pellock/forms/editorsupport.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/trappedslot.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace pellockforms {

QLineEdit* ValueBox(QWidget* parent, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setMaxLength(maxLength);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QLineEdit* LockedBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    return box;
}

QLineEdit* RiverNameBox(QWidget* parent)
{
    QLineEdit* box = LockedBox(parent);
    // Nine full-width characters and a half-width one: 19 bytes of CP932.
    const int text = box->fontMetrics().horizontalAdvance(QStringLiteral("北沢放水路第二支川M"));
    // Text width, the frame on both sides and 8 pixels of slack: a text of 152 with a frame of 2
    // gives 152 + 4 + 8 = 164.
    box->setMinimumWidth(text + 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    return box;
}

void ShowRiverName(QLineEdit* box, const std::string& name)
{
    box->setText(QString::fromStdString(name));
    // setText() leaves the cursor at the end, which would scroll a long name to its tail.
    box->setCursorPosition(0);
}

void LabelledRows::add(const QString& label, QWidget* value, const QString& unit)
{
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(value, row, 1);
    // The row advances with the last of the three cells, so label, value and unit share one row.
    grid->addWidget(new QLabel(unit), row++, 2);
}

void MoveButtons::addColumn(QDialog* form, QGridLayout* grid, int column, pellock::RecordEditor& editor,
                            std::function<bool()> add, std::function<bool()> modify, std::function<void()> show)
{
    auto button = [form](const char* caption) { return new QPushButton(QString::fromUtf8(caption), form); };
    cmdUp = button("上流"), cmdDown = button("下流"), cmdNew = button("新規"), cmdRef = button("修正");
    cmdDel = button("削除"), AllDel_Button = button("一括削除"), cmdCancel = button("閉じる");
    grid->addWidget(new QLabel(QStringLiteral("移動：")), 0, column);
    int row = 1;
    for (QPushButton* p : {cmdUp, cmdDown, cmdNew, cmdRef, cmdDel, AllDel_Button, cmdCancel})
        grid->addWidget(p, row++, column);

    // The comma expression makes a move count as done whatever Up() returns, so the form is
    // refreshed after each move.
    QObject::connect(cmdUp, &QPushButton::clicked, form, trappedslot::TrappedSlot("MoveButtons.cmdUp_Click", Command([&editor] { return editor.Up(), true; }, show)));
    QObject::connect(cmdDown, &QPushButton::clicked, form, trappedslot::TrappedSlot("MoveButtons.cmdDown_Click", Command([&editor] { return editor.Down(), true; }, show)));
    QObject::connect(cmdNew, &QPushButton::clicked, form, trappedslot::TrappedSlot("MoveButtons.cmdNew_Click", Command(std::move(add), show)));
    QObject::connect(cmdRef, &QPushButton::clicked, form, trappedslot::TrappedSlot("MoveButtons.cmdRef_Click", Command(std::move(modify), show)));
    QObject::connect(cmdDel, &QPushButton::clicked, form, trappedslot::TrappedSlot("MoveButtons.cmdDel_Click", Command([&editor] { return editor.Delete(); }, show)));
    // Bypasses Command: after the last record is gone there is nothing to show, so success closes
    // the form instead of refreshing it.
    QObject::connect(AllDel_Button, &QPushButton::clicked, form, trappedslot::TrappedSlot("MoveButtons.AllDel_Button_Click", [form, &editor] {
        if (editor.DeleteAll())
            form->accept();
    }));
    QObject::connect(cmdCancel, &QPushButton::clicked, form, &QDialog::reject);
}

std::function<void()> Command(std::function<bool()> run, std::function<void()> after)
{
    // Both functions are captured by copy, because the click comes long after this call has
    // returned.
    return [run, after] {
        bool done = false;
        {
            const Hourglass busy;
            done = run();
        }
        // Outside the block, so the hourglass is gone before the form refreshes; a false result
        // skips the refresh and keeps the typed text.
        if (done)
            after();
    };
}

} // namespace pellockforms
