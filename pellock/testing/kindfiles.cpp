#include "pellock/testing/kindfiles.h"

#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "pellock/rules/registration/riverfile.h"

namespace pellocktest {

KindFiles::KindFiles(bool withRiverSystem) : r(withRiverSystem) { r.open(); }

std::string KindFiles::Write(const std::string& name, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const auto& l : lines)
        bytes += cp932::fromUtf8(l) + "\r\n";
    const std::string path = r.dir.str() + "/" + name;
    testsupport::WriteFile(path, bytes);
    return path;
}

bool KindFiles::Import(pellock::ImportKind& kind, const std::string& path, const std::string& river)
{
    pellock::ImportDialogRules dialog(r.state, kind, [](const std::string&) {});
    dialog.SetReplaceMode(!river.empty());
    // Whether the file was stored is the answer, whatever stopped the import.
    static_cast<void>(dialog.readDataFile(path, river));
    return dialog.stored();
}

std::string KindFiles::ExportBytes(const Writer& writer, const std::string& river, const std::string& year)
{
    const std::string path = r.dir.str() + "/export" + std::to_string(++exports_) + ".txt";
    writer(r.state, path, river, year);
    return files::exists(path) ? testsupport::ReadFile(path) : "";
}

std::vector<std::string> KindFiles::Export(const Writer& writer, const std::string& river, const std::string& year)
{
    std::vector<std::string> lines;
    for (const auto& l : riverfile::SplitLines(ExportBytes(writer, river, year)))
        lines.push_back(cp932::toUtf8(l));
    return lines;
}

std::string KindFiles::Log()
{
    const std::string path = r.root + "/Bin/ErrMsg.txt";
    return files::exists(path) ? cp932::toUtf8(testsupport::ReadFile(path)) : "";
}

} // namespace pellocktest
