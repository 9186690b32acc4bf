#include "valmora/cases/forms/caselist.h"

#include "shared/store/dbaccess.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A half-width letter is one byte of a line and a full-width one two, so the font must be
// one whose full-width letters are exactly two half-width ones wide.
QFont LineFont()
{
    QFont font("IPAGothic", 9);
    font.setStyleHint(QFont::Monospace);
    return font;
}

int CellsWidth(const QFontMetrics& metrics, int cells)
{
    return metrics.horizontalAdvance(QString(cells, ' '));
}

// A heading too wide for its column breaks in two: at its first blank, where its half-width
// letters meet full-width ones ("ｹｰｽ" over "番号", never "ｹｰｽ番" over "号"), else in the middle
// ("測量" over "年度"); a part still too wide wraps where it must.
QString Fitted(const QString& heading, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(heading) <= width)
        return heading;
    const auto halfWidth = [](QChar c) { return c.unicode() >= 0xff61 && c.unicode() <= 0xff9f; };
    for (qsizetype i = 1; i < heading.size(); ++i) {
        if (heading[i].isSpace())
            return heading.left(i) + '\n' + heading.mid(i + 1);
        if (halfWidth(heading[i - 1]) != halfWidth(heading[i]))
            return heading.left(i) + '\n' + heading.mid(i);
    }
    return heading.left((heading.size() + 1) / 2) + '\n' + heading.mid((heading.size() + 1) / 2);
}

} // namespace

CaseListBox::CaseListBox(QWidget* parent) : QWidget(parent)
{
    const QFont font = LineFont();
    headingRow_ = new QWidget;
    for (const auto& column : Module3::CaseListColumns) {
        auto* label = new QLabel(QString::fromUtf8(column.heading), headingRow_);
        label->setFont(font);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        headings.push_back(label);
    }
    list = new QListWidget;
    list->setFont(font);
    // The headings cannot follow a sideways scroll, so the list is kept wide enough instead.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics(font);
    list->setMinimumWidth(CellsWidth(metrics, Module3::CaseListLineBytes + 2) + 2 * list->frameWidth() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    list->setMinimumHeight(metrics.lineSpacing() * 8);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headingRow_);
    layout->addWidget(list, 1);
    placeHeadings();
}

void CaseListBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHeadings();
}

void CaseListBox::placeHeadings()
{
    const QFontMetrics metrics(list->font());
    // Where an item's text starts: the frame, then the margin item views keep before text.
    const int origin = list->frameWidth() + list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const auto& columns = Module3::CaseListColumns;
    int height = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int end = i + 1 < columns.size() ? columns[i + 1].start : Module3::CaseListLineBytes;
        // One letter short of the next column, so that neighbouring headings never touch; a
        // heading broken in two may take the whole column.
        const QString text = QString::fromUtf8(columns[i].heading);
        const QFontMetrics own(headings[i]->font());
        const int spaced = CellsWidth(metrics, std::max(2, end - columns[i].start - 1));
        const int width = own.horizontalAdvance(text) <= spaced ? spaced : CellsWidth(metrics, end - columns[i].start);
        headings[i]->setFixedWidth(width);
        headings[i]->setText(Fitted(text, own, spaced));
        height = std::max(height, headings[i]->heightForWidth(width));
    }
    for (std::size_t i = 0; i < columns.size(); ++i)
        headings[i]->setGeometry(origin + CellsWidth(metrics, columns[i].start), 0, headings[i]->width(), height);
    headingRow_->setFixedHeight(height);
}
