#include "setup/dataroot/batchfiles.h"

#include "platform/files/files.h"
#include "platform/files/replace.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace setup {

namespace {

std::string crlf(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + "\r\n";
    return text;
}

} // namespace

const std::vector<BatchFile>& installedBatchFiles()
{
    // Each engine reads its control file from the working folder (simulate) and leaves
    // its own log and error marker; an engine that failed lets the next one report it.
    static const std::vector<BatchFile> batches = {
        {"Flowbat.bat", crlf({"@echo off", "rem Non-uniform flow: network, section tables, water levels", "selmar",
                              "ruvane", "pavlek"})},
        {"Kasyo.Bat", crlf({"@echo off", "rem Riverbed variation: network, grain classes, bed evolution", "tobrin",
                            "ostrin", "durnel"})},
        {"vistel.bat", crlf({"@echo off", "rem Flow capacity: H-Q curves over the runs named in VISTEL.INP", "vistel"})},
        // Plot batches: %1 is the plot file, quoted so that a path with blanks stays one
        // argument. Each starts the viewer with the kind whose rerun comes back here.
        {"ryuka.bat", crlf({"@echo off", "rem Flow capacity plot, then the viewer", "ryuka", "quillet 1 \"%1\""})},
        {"Jyudan.bat", crlf({"@echo off", "rem Water-level profile plot, then the viewer", "jyudan",
                             "quillet 2 \"%1\""})},
        {"oudan.bat", crlf({"@echo off", "rem Water-level cross-section plot, then the viewer", "oudan",
                            "quillet 3 \"%1\""})},
        {"yarlow.bat", crlf({"@echo off", "rem Section characteristics plot, then the viewer", "yarlow",
                             "quillet 4 \"%1\""})},
        {"DoJyudan.bat", crlf({"@echo off", "rem Profile of the case's sections: plot work files, plot, viewer",
                               "wendar", "jyudan", "quillet 5 \"%1\""})},
        {"DoOudan.bat", crlf({"@echo off", "rem Cross-sections of the case's sections: plot work files, plot, viewer",
                              "wendar", "oudan", "quillet 6 \"%1\""})},
    };
    return batches;
}

void installBatchFiles(const std::string& simulateDir, std::vector<std::string>& report)
{
    for (const BatchFile& b : installedBatchFiles()) {
        const std::string path = simulateDir + "/" + b.name;
        // A batch the user changed is kept; an empty one (what a power cut may leave of an
        // earlier install) is written again.
        std::error_code ec;
        if (files::exists(path) && std::filesystem::file_size(files::resolve(path), ec) > 0)
            continue;
        if (files::replaceFile(path, [&](std::ostream& out) { out << b.text; }) != files::Replaced::Done)
            throw std::runtime_error(files::notWrittenText(path, errno));
        report.push_back("installed " + path);
    }
}

} // namespace setup
