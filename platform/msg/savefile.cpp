#include "platform/msg/savefile.h"

#include "platform/msg/msg.h"

#include <filesystem>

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

std::string saveFileName(const SaveFile& request)
{
    if (!installedDialogs)
        return {};
    if (request.defaultSuffix.empty())
        return installedDialogs->saveFile(request);
    // The dialog is told nothing of the suffix: its own question would be about the name
    // as typed, not about the file written.
    SaveFile ask = request;
    ask.confirmReplace = false;
    for (;;) {
        std::string path = installedDialogs->saveFile(ask);
        if (path.empty())
            return path;
        if (!std::filesystem::path(path).has_extension())
            path += "." + request.defaultSuffix;
        std::error_code ec;
        if (!request.confirmReplace || !std::filesystem::exists(path, ec) ||
            box(path + " は既に存在します。\r\n上書きしますか？", YesNo + Question, std::string("選択")) == Yes)
            return path;
        ask.suggested = path;
    }
}

std::string openFileName(const OpenFile& request) { return installedDialogs ? installedDialogs->openFile(request) : std::string(); }

} // namespace msg
