#pragma once
// The desktop backend of the message service: modal QMessageBox, QInputDialog and QFileDialog.
#include "platform/msg/msg.h"
#include "platform/msg/savefile.h"

class QWidget;

namespace msg {

class QtMessages : public Service, public SaveDialogs {
public:
    // Boxes are owned by the active window, the one that asked; `parent` (the main window)
    // when none is active.
    explicit QtMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    Answer box(const Box& box) override;
    std::string input(const Input& input) override;
    std::string saveFile(const SaveFile& request) override;
    std::string openFile(const OpenFile& request) override;
    std::unique_ptr<Waiting> wait(const Box& box) override;

private:
    QWidget* owner() const;
    QWidget* parent_;
};

} // namespace msg
