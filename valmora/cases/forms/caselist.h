#pragma once
// The saved cases one line each in a fixed-pitch font, under headings placed over their
// columns; the case picker and the archive screen show it.
#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;

class CaseListBox : public QWidget {
public:
    explicit CaseListBox(QWidget* parent = nullptr);

    QListWidget* list;
    std::vector<QLabel*> headings; // in the order of the line's columns

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeHeadings();
    QWidget* headingRow_;
};
