/*
 * Lines buttons up against the right edge; the caller must place the returned, parentless row.
 */
#include "valmora/calc/forms/buttonrow.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}
