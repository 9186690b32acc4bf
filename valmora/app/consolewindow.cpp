#include "valmora/app/consolewindow.h"
#include "shared/common/messages.h"

#include "platform/files/discard.h"
#include "platform/files/replace.h"
#include "platform/msg/msg.h"
#include "platform/text/cp932.h"
#include "shared/common/runoutcome.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/ownedwindow.h"
#include "shared/widgets/trappedslot.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>

ConsoleWindow::ConsoleWindow(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName("ConsoleWindow");
    // A window manager keeps only an owned dialog over the window it belongs to: a plain window
    // went under the main window as soon as that was clicked or opened a screen.
    if (owner)
        ownedwindow::Own(*this, *owner->window());
    setAttribute(Qt::WA_DeleteOnClose);
    Output = new QPlainTextEdit(this);
    Output->setReadOnly(true);
    Output->setFont(QFont("IPAGothic", 10));
    // Every line of the run stays, to be scrolled back to.
    Output->setMaximumBlockCount(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Output);
    keyboard::CloseOnEscAndCtrlF4(*this);
}

ConsoleWindow::~ConsoleWindow()
{
    delete output_;
    // The owner's end takes the window: the batch goes with it, recorded all the same.
    discard(stop(), DiscardReason::NoOneLeftToTell);
}

std::string ConsoleWindow::stop()
{
    if (!program_ || finished_)
        return {};
    finished_ = true;
    // Everything the batch started has ended before the record: nothing of it writes after.
    std::string told;
    if (!program_->end())
        told = "コンソールを閉じて計算を中止しましたが、" + command_.program + " (プロセス " + std::to_string(program_->id()) +
               ") が起動したプログラムがまだ残っています。";
    if (const std::string record = runoutcome::RecordClosed(command_.workingDir, batchFile()); !record.empty())
        told += (told.empty() ? "" : "\r\n") + std::string("コンソールを閉じて計算を中止しましたが、中止の記録を書けません。") +
                files::notWrittenText(record, errno);
    return told;
}

std::string ConsoleWindow::batchFile() const
{
    return command_.arguments.empty() ? command_.program : command_.arguments.back();
}

std::optional<runoutcome::Batch> ConsoleWindow::RunGoing() const
{
    if (!program_ || finished_)
        return std::nullopt;
    return runoutcome::RunOf(batchFile());
}

void ConsoleWindow::CloseForQuit()
{
    quitting_ = true;
    close();
}

void ConsoleWindow::closeEvent(QCloseEvent* event)
{
    const bool running = program_ && !finished_;
    // Closed by the engineer while it runs, the run and its results go with the window: he is
    // asked first, いいえ the default.
    if (running && !quitting_) {
        const auto run = RunGoing();
        const std::string name = run ? runoutcome::RunName(*run) : command_.program;
        if (mdlMsgBox::MsgQuestion(name + "が実行中です。閉じると" + name + "は中止され、その結果は失われます。\r\n閉じますか ?",
                                   msg::YesNo | msg::DefaultButton2) != msg::Yes) {
            event->ignore();
            return;
        }
    }
    if (const std::string told = stop(); !told.empty())
        msg::box(told, msg::Exclamation);
    QWidget::closeEvent(event);
    if (running && ended_)
        ended_();
}

void ConsoleWindow::readOutput()
{
    if (program_->read(pending_)) {
        append(false);
        return;
    }
    output_->setEnabled(false);
    append(true);
    const int code = program_->wait();
    Output->appendPlainText(code >= 0 ? QString::fromUtf8("――― 終了しました（終了コード %1）―――").arg(code)
                                      : QString::fromUtf8("――― 異常終了しました ―――"));
    setWindowTitle(windowTitle() + QString::fromUtf8(" - 終了"));
    finished_ = true;
    runoutcome::RecordEnded(command_.workingDir, batchFile());
    if (ended_)
        ended_();
}

void ConsoleWindow::append(bool all)
{
    const std::size_t lineEnd = pending_.rfind('\n');
    const std::size_t end = all ? pending_.size() : lineEnd == std::string::npos ? 0 : lineEnd + 1;
    if (end == 0)
        return;
    std::string_view complete(pending_.data(), end);
    while (!complete.empty() && (complete.back() == '\n' || complete.back() == '\r'))
        complete.remove_suffix(1);
    // The engines and vcmd write UTF-8; a line of a program that writes the code page is read
    // as CP932.
    QStringList lines;
    for (std::size_t start = 0; start <= complete.size();) {
        const std::size_t stop = std::min(complete.find('\n', start), complete.size());
        const std::string_view line = complete.substr(start, stop - start);
        QStringDecoder utf8(QStringConverter::Utf8);
        QString text = utf8(QByteArrayView(line.data(), qsizetype(line.size())));
        if (utf8.hasError())
            text = QString::fromStdString(cp932::toUtf8(line));
        lines << text.remove('\r');
        start = stop + 1;
    }
    pending_.erase(0, end);
    const QString shown = lines.join('\n');
    Output->appendPlainText(shown);
}

QRect ConsoleWindow::Placement(const QRect& available, const QRect& owner)
{
    QRect frame(0, 0, std::min(740, available.width()), std::min(480, available.height()));
    frame.moveCenter(owner.center());
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
    return frame;
}

void ConsoleWindow::Show(const process::Command& command, std::unique_ptr<process::PipedProgram> program,
                         const std::string& error, QWidget* owner, std::function<void()> ended)
{
    auto* window = new ConsoleWindow(owner);
    window->command_ = command;
    window->ended_ = std::move(ended);
    window->setWindowTitle(QFileInfo(QString::fromStdString(command.program)).fileName() + " " +
                           QString::fromStdString(command.arguments.empty() ? std::string() : command.arguments.back()));
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    ownedwindow::ShowFramedAt(*window, Placement(available, owner ? owner->window()->frameGeometry() : available));
    if (!program) {
        window->Output->appendPlainText(QString::fromUtf8("起動できませんでした: ") + QString::fromStdString(error));
        window->finished_ = true;
        return;
    }
    window->program_ = std::move(program);
    // Without the record the marks read the run as not ended, which it is not yet: the window says why.
    if (const std::string record = runoutcome::RecordRunning(command.workingDir, window->batchFile(), window->program_->id());
        !record.empty())
        window->Output->appendPlainText(QString::fromUtf8("実行中の記録を書けません: ") +
                                        QString::fromStdString(files::notWrittenText(record, errno)));
    window->output_ = new QSocketNotifier(window->program_->output(), QSocketNotifier::Read, window);
    connect(window->output_, &QSocketNotifier::activated, window, trappedslot::TrappedSlot("ConsoleWindow.readOutput", [window] { window->readOutput(); }));
}
