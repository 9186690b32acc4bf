#include "sedimentforms.h"

#include "cp932.h"
#include "editvalues.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace sediment;

namespace {

QString u(const std::string& text) { return QString::fromStdString(text); }
QString u(const char* text) { return QString::fromUtf8(text); }
std::string s(const QString& text) { return text.toStdString(); }

constexpr auto kTool = Qt::Tool | Qt::MSWindowsFixedSizeDialogHint;

QHBoxLayout* okCancel(QDialog* dialog, QPushButton*& ok)
{
    ok = new QPushButton(u("OK(&O)"), dialog);
    auto* cancel = new QPushButton(u("ｷｬﾝｾﾙ(&C)"), dialog);
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* strip = new QHBoxLayout;
    strip->addStretch(1);
    strip->addWidget(ok);
    strip->addWidget(cancel);
    return strip;
}

QTreeWidget* reportList(QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(320, 200);
    return list;
}

QLineEdit* box(QWidget* parent, const std::string& text, int maxLength = 50)
{
    auto* edit = new QLineEdit(u(text), parent);
    edit->setMaxLength(maxLength);
    return edit;
}

// The selected row of a report list, -1 none.
int selectedRow(QTreeWidget* list)
{
    const QTreeWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

} // namespace

void FillReportList(QTreeWidget& list, const std::vector<std::string>& headings,
                    const std::vector<std::vector<std::string>>& rows)
{
    list.clear();
    QStringList labels;
    for (const auto& h : headings)
        labels << u(h);
    list.setHeaderLabels(labels);
    const int a = list.fontMetrics().horizontalAdvance(QChar('A'));
    for (int c = 0; c < int(headings.size()); ++c) {
        list.setColumnWidth(c, a * int(cp932::byteWidth(headings[std::size_t(c)])) + a);
        list.headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (const auto& row : rows) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < int(row.size()); ++c) {
            item->setText(c, u(row[std::size_t(c)]));
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        list.addTopLevelItem(item);
    }
}

// ---- ranges ----

fdlgRangeRecord::fdlgRangeRecord(QWidget* owner, const QString& caption, RangeRecordRules& rules)
    : QDialog(owner, kTool), rules_(rules)
{
    setWindowTitle(caption);
    txtFrom = box(this, rules.From);
    txtTo = box(this, rules.To);
    txtValue = box(this, rules.Value);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(u("ID:"), this), 0, 0);
    grid->addWidget(new QLabel(u(rules.IdLabel), this), 0, 1);
    grid->addWidget(new QLabel(u("From(km):"), this), 1, 0);
    grid->addWidget(txtFrom, 1, 1);
    grid->addWidget(new QLabel(u("To(km):"), this), 2, 0);
    grid->addWidget(txtTo, 2, 1);
    grid->addWidget(new QLabel(caption + u(":"), this), 3, 0);
    grid->addWidget(txtValue, 3, 1);
    grid->addWidget(new QLabel(u(rules.Hint()), this), 3, 2);
    QPushButton* ok;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(okCancel(this, ok));
    connect(ok, &QPushButton::clicked, this, &fdlgRangeRecord::OK);
}

void fdlgRangeRecord::OK()
{
    rules_.From = s(txtFrom->text());
    rules_.To = s(txtTo->text());
    rules_.Value = s(txtValue->text());
    if (rules_.OK())
        accept();
}

void fdlgRangeRecord::reject()
{
    rules_.Cancel();
    QDialog::reject();
}

fdlgRangeList::fdlgRangeList(QWidget* owner, RangeListRules& rules) : QDialog(owner, kTool), rules_(rules)
{
    setWindowTitle(u(rules.Caption()));
    auto* river = new QLineEdit(rules.RiverIndex >= 0 ? u(rules.Rivers[std::size_t(rules.RiverIndex)].name) : QString(), this);
    river->setReadOnly(true); // locked on the main river
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(u("河川名:"), this), 0, 0);
    head->addWidget(river, 0, 1);
    ListView1 = reportList(this);
    cmdAdd = new QPushButton(u("追加(&A)"), this);
    cmdDelete = new QPushButton(u("削除(&D)"), this);
    cmdEdit = new QPushButton(u("編集(&E)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdEdit);
    buttons->addStretch(1);
    QPushButton* ok;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    layout->addLayout(okCancel(this, ok));
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        rules_.Click(selectedRow(ListView1));
        cmdDelete->setEnabled(rules_.CanChange());
        cmdEdit->setEnabled(rules_.CanChange());
    });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (cmdEdit->isEnabled())
            Record(false);
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { Record(true); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { Record(false); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] {
        rules_.Delete();
        ShowList();
    });
    connect(ok, &QPushButton::clicked, this, &fdlgRangeList::OK);
    cmdAdd->setEnabled(rules_.CanAdd());
    ShowList();
}

void fdlgRangeList::ShowList()
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& item : rules_.Items)
        rows.push_back(item.texts);
    FillReportList(*ListView1, rules_.Headings(), rows);
    rules_.Click(-1);
    cmdDelete->setEnabled(false);
    cmdEdit->setEnabled(false);
}

void fdlgRangeList::Record(bool add)
{
    RangeRecordRules record = rules_.Record(add);
    fdlgRangeRecord dialog(this, u(rules_.Caption()), record);
    dialog.exec();
    if (record.Ok == -1) {
        rules_.Refill();
        ShowList();
    }
}

void fdlgRangeList::OK()
{
    if (rules_.OK())
        accept();
}

void fdlgRangeList::reject()
{
    rules_.Cancel();
    QDialog::reject();
}

// ---- hydrographs ----

fdlgHydroKukan::fdlgHydroKukan(QWidget* owner, HydroKukanRules& rules) : QDialog(owner, kTool), rules_(rules)
{
    setWindowTitle(u("区間"));
    txtFrom = box(this, rules.From);
    txtTo = box(this, rules.To);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(u("ID:"), this), 0, 0);
    grid->addWidget(new QLabel(u(rules.IdLabel), this), 0, 1);
    grid->addWidget(new QLabel(u("From(km):"), this), 1, 0);
    grid->addWidget(txtFrom, 1, 1);
    grid->addWidget(new QLabel(u("To(km):"), this), 2, 0);
    grid->addWidget(txtTo, 2, 1);
    QPushButton* ok;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(okCancel(this, ok));
    connect(ok, &QPushButton::clicked, this, &fdlgHydroKukan::OK);
}

void fdlgHydroKukan::OK()
{
    rules_.From = s(txtFrom->text());
    rules_.To = s(txtTo->text());
    if (rules_.OK())
        accept();
}

void fdlgHydroKukan::reject()
{
    rules_.Cancel();
    QDialog::reject();
}

fdlgHydroRyuryoRyuryo::fdlgHydroRyuryoRyuryo(QWidget* owner, HydroValueRules& rules) : QDialog(owner, kTool), rules_(rules)
{
    setWindowTitle(u("流量"));
    txtValue = box(this, rules.Value);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(u("順番:"), this), 0, 0);
    grid->addWidget(new QLabel(u(rules.Position), this), 0, 1);
    grid->addWidget(new QLabel(u("流量:"), this), 1, 0);
    grid->addWidget(txtValue, 1, 1);
    grid->addWidget(new QLabel(u("≧ 0"), this), 1, 2);
    grid->addWidget(new QLabel(u("(m3/sec)"), this), 1, 3);
    QPushButton* ok;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(okCancel(this, ok));
    connect(ok, &QPushButton::clicked, this, &fdlgHydroRyuryoRyuryo::OK);
}

void fdlgHydroRyuryoRyuryo::OK()
{
    rules_.Value = s(txtValue->text());
    if (rules_.OK())
        accept();
}

void fdlgHydroRyuryoRyuryo::reject()
{
    rules_.Cancel();
    QDialog::reject();
}

fdlgHydroRyuryo::fdlgHydroRyuryo(QWidget* owner, HydroSeriesRules& rules, const std::string& river,
                                 const clsHydroKukan& kukan)
    : QDialog(owner, kTool), rules_(rules)
{
    setWindowTitle(u("流量"));
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(u("河川名:"), this), 0, 0);
    head->addWidget(new QLabel(u(river), this), 0, 1);
    head->addWidget(new QLabel(u("From(km):"), this), 1, 0);
    head->addWidget(new QLabel(u(editvalues::ShortestText(kukan.From)), this), 1, 1);
    head->addWidget(new QLabel(u("To(km):"), this), 2, 0);
    head->addWidget(new QLabel(u(editvalues::ShortestText(kukan.To1)), this), 2, 1);
    head->addWidget(new QLabel(u("ピーク流量:"), this), 3, 0);
    lblPeak = new QLabel(this);
    head->addWidget(lblPeak, 3, 1);
    head->addWidget(new QLabel(u("(m3/sec)"), this), 3, 2);
    ListView1 = reportList(this);
    cmdAdd = new QPushButton(u("追加(&A)"), this);
    cmdDelete = new QPushButton(u("削除(&D)"), this);
    cmdEdit = new QPushButton(u("編集(&E)"), this);
    cmdUp = new QPushButton(u("上へ"), this);
    cmdDown = new QPushButton(u("下へ"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdEdit, cmdUp, cmdDown})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(ListView1, 1);
    body->addLayout(buttons);
    QPushButton* ok;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(body, 1);
    layout->addLayout(okCancel(this, ok));
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        rules_.Click(selectedRow(ListView1));
        UpdateButtons();
    });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (cmdEdit->isEnabled())
            Value(false);
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { Value(true); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { Value(false); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] {
        rules_.Delete();
        ShowList();
    });
    for (auto [button, direction] : {std::pair{cmdUp, -1}, std::pair{cmdDown, 1}})
        connect(button, &QPushButton::clicked, this, [this, direction = direction] {
            rules_.Move(direction);
            const int moved = rules_.Selected;
            ShowList();
            if (moved >= 0)
                ListView1->setCurrentItem(ListView1->topLevelItem(moved));
        });
    connect(ok, &QPushButton::clicked, this, &fdlgHydroRyuryo::OK);
    ShowList();
}

void fdlgHydroRyuryo::ShowList()
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& item : rules_.Items)
        rows.push_back(item.texts);
    const QSignalBlocker quiet(ListView1);
    FillReportList(*ListView1, {"順番", "流量"}, rows);
    lblPeak->setText(u(rules_.Peak));
    rules_.Click(-1);
    UpdateButtons();
}

void fdlgHydroRyuryo::UpdateButtons()
{
    cmdDelete->setEnabled(rules_.CanChange());
    cmdEdit->setEnabled(rules_.CanChange());
    cmdUp->setEnabled(rules_.CanUp());
    cmdDown->setEnabled(rules_.CanDown());
}

void fdlgHydroRyuryo::Value(bool add)
{
    HydroValueRules value = rules_.Value(add);
    fdlgHydroRyuryoRyuryo dialog(this, value);
    dialog.exec();
    if (value.Ok == -1) {
        rules_.Refill();
        ShowList();
    }
}

void fdlgHydroRyuryo::OK()
{
    rules_.OK();
    accept();
}

void fdlgHydroRyuryo::reject()
{
    rules_.Cancel();
    QDialog::reject();
}

fdlgHydro::fdlgHydro(QWidget* owner, HydroRules& rules, float min, float max) : QDialog(owner, kTool), rules_(rules)
{
    setWindowTitle(u("ハイドロ情報"));
    txtHappen = box(this, rules.Happen);
    txtDataNum = box(this, rules.DataNum);
    txtDataNum->setEnabled(false);
    txtInterval = box(this, rules.Interval);
    txtComment = new QPlainTextEdit(u(rules.Comment), this);
    txtComment->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(txtComment, &QPlainTextEdit::textChanged, this, [this] {
        // At most 255 characters, as the stored column holds.
        const QString text = txtComment->toPlainText();
        if (text.size() > 255) {
            const QSignalBlocker quiet(txtComment);
            txtComment->setPlainText(text.left(255));
        }
    });
    auto* grid = new QGridLayout;
    int row = 0;
    const auto line = [&](const char* label, QWidget* field, const char* after = nullptr) {
        grid->addWidget(new QLabel(u(label), this), row, 0);
        grid->addWidget(field, row, 1);
        if (after)
            grid->addWidget(new QLabel(u(after), this), row, 2);
        ++row;
    };
    line("河川名:", new QLabel(u(rules.RiverName), this));
    line("区間 From:", new QLabel(u(editvalues::ShortestText(min)), this), "(km)");
    line("区間 To:", new QLabel(u(editvalues::ShortestText(max)), this), "(km)");
    line("発生日時:", txtHappen, "例) 98/04/17 17:05:21");
    line("データ数:", txtDataNum);
    line("インターバル:", txtInterval, "分");
    line("コメント:", txtComment);
    ListView1 = reportList(this);
    cmdAdd = new QPushButton(u("追加(&A)"), this);
    cmdDelete = new QPushButton(u("削除(&D)"), this);
    cmdEdit = new QPushButton(u("編集(&E)"), this);
    cmdRyuryo = new QPushButton(u("流量編集(&H)"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdEdit, cmdRyuryo})
        buttons->addWidget(b);
    buttons->addStretch(1);
    QPushButton* ok;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    layout->addLayout(okCancel(this, ok));
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        rules_.Click(selectedRow(ListView1));
        UpdateButtons();
    });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (cmdEdit->isEnabled())
            Series();
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { Kukan(true); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { Kukan(false); });
    connect(cmdRyuryo, &QPushButton::clicked, this, &fdlgHydro::Series);
    connect(cmdDelete, &QPushButton::clicked, this, [this] {
        rules_.Delete();
        ShowList();
    });
    connect(ok, &QPushButton::clicked, this, &fdlgHydro::OK);
    ShowList();
}

void fdlgHydro::ShowList()
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& item : rules_.Items)
        rows.push_back(item.texts);
    const QSignalBlocker quiet(ListView1);
    FillReportList(*ListView1, {"ID", "From(km)", "To(km)"}, rows);
    txtDataNum->setText(u(rules_.DataNum));
    rules_.Click(-1);
    UpdateButtons();
}

void fdlgHydro::UpdateButtons()
{
    for (QPushButton* b : {cmdDelete, cmdEdit, cmdRyuryo})
        b->setEnabled(rules_.CanChange());
}

void fdlgHydro::Kukan(bool add)
{
    HydroKukanRules kukan = rules_.Kukan(add);
    fdlgHydroKukan dialog(this, kukan);
    dialog.exec();
    if (kukan.Ok == -1) {
        rules_.Refill();
        ShowList();
    }
}

void fdlgHydro::Series()
{
    const int selected = rules_.Selected;
    auto series = rules_.Series();
    if (!series)
        return;
    fdlgHydroRyuryo dialog(this, *series, rules_.RiverName, rules_.Items[std::size_t(selected)].kukan);
    dialog.exec();
    if (series->Ok == -1) {
        rules_.ShowDataNum();
        txtDataNum->setText(u(rules_.DataNum));
    }
}

void fdlgHydro::TakeBoxes()
{
    rules_.Happen = s(txtHappen->text());
    rules_.Interval = s(txtInterval->text());
    rules_.Comment = s(txtComment->toPlainText());
}

void fdlgHydro::OK()
{
    TakeBoxes();
    if (rules_.OK())
        accept();
}

void fdlgHydro::reject()
{
    rules_.Cancel();
    QDialog::reject();
}

namespace SedimentForms {

void ShowHydro(QWidget* owner, clsKasenMasterMdb& kasen, const std::string& dbPath, const std::string& river, float min,
               float max)
{
    OpenHydroEditor(kasen, dbPath, river, min, max, [&](HydroRules& rules) {
        fdlgHydro dialog(owner, rules, min, max);
        dialog.exec();
    });
}

void ShowRanges(QWidget* owner, RangeTable table, clsKasenMasterMdb& kasen, const std::string& dbPath, float min,
                float max)
{
    OpenRangeEditor(table, kasen, dbPath, min, max, [&](RangeListRules& rules) {
        fdlgRangeList dialog(owner, rules);
        dialog.exec();
    });
}

} // namespace SedimentForms
