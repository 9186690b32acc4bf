#include "platform/msg/savefile.h"

namespace msg {
namespace {
SaveDialogs* installedDialogs = nullptr;
} // namespace

SaveDialogs* installSaveDialogs(SaveDialogs* dialogs)
{
    SaveDialogs* previous = installedDialogs;
    installedDialogs = dialogs;
    return previous;
}

std::string saveFileName(const SaveFile& request) { return installedDialogs ? installedDialogs->saveFile(request) : std::string(); }

std::string openFileName(const OpenFile& request) { return installedDialogs ? installedDialogs->openFile(request) : std::string(); }

} // namespace msg
