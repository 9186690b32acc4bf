#include "valmora/cases/forms/caselist.h"

#include "shared/store/dbaccess.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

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
// ("測量" over "年度"). It breaks once only: a third line would stack single letters.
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

int LinesWidth(const QString& text, const QFontMetrics& metrics)
{
    int width = 0;
    for (const QString& line : text.split('\n'))
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

} // namespace

CaseListBox::CaseListBox(QWidget* parent) : QWidget(parent)
{
    const QFont font = LineFont();
    headingRow_ = new QWidget;
    for (const auto& column : Module3::CaseListColumns) {
        auto* label = new QLabel(QString::fromUtf8(column.heading), headingRow_);
        label->setFont(font);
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
    // Neighbouring headings stay one letter apart, so that none reads as part of the next.
    const int gap = CellsWidth(metrics, 1);
    const auto& columns = Module3::CaseListColumns;
    const std::size_t count = columns.size();
    std::vector<int> left(count), width(count);
    int height = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int start = CellsWidth(metrics, columns[i].start);
        const int end = CellsWidth(metrics, i + 1 < count ? columns[i + 1].start : Module3::CaseListLineBytes);
        const QString text = Fitted(QString::fromUtf8(columns[i].heading), metrics, end - start - gap);
        width[i] = LinesWidth(text, metrics);
        // Over its column from the column's first letter; one wider than its column (the
        // marks' columns are one letter and a half) centred over it.
        left[i] = width[i] <= end - start - gap ? start : start + (end - start - width[i]) / 2;
        headings[i]->setText(text);
        headings[i]->setAlignment((text.contains('\n') ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignBottom);
        height = std::max(height, headings[i]->sizeHint().height());
    }
    // A heading wider than its column takes room from the blanks beside it: moved left as far
    // as the next heading needs, then right as far as the one before needs.
    for (std::size_t i = count - 1; i-- > 0;)
        left[i] = std::min(left[i], left[i + 1] - gap - width[i]);
    left[0] = std::max(left[0], 0);
    for (std::size_t i = 1; i < count; ++i)
        left[i] = std::max(left[i], left[i - 1] + width[i - 1] + gap);
    for (std::size_t i = 0; i < count; ++i)
        headings[i]->setGeometry(origin + left[i], 0, width[i], height);
    headingRow_->setFixedHeight(height);
}
