#include "setup/sample.h"

#include "pellock/rules/registration/importfile.h"
#include "pellock/rules/registration/kanjinames.h"
#include "pellock/rules/registration/modulemain.h"
#include "platform/files/discard.h"
#include "platform/msg/msg.h"
#include "pellock/rules/registration/riverfile.h"
#include "pellock/rules/registration/riversettings.h"
#include "platform/msg/unattended.h"

#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "shared/common/apppaths.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace setup {

namespace {

struct SampleRiver {
    std::string romaji, kanji, mainRiver, downRiver, downPoint;
};
struct SampleFile {
    int kind = 0;
    std::string name;
};

// sample.lst: "river <romaji> <kanji> <main river> <downstream river or -> <junction km>"
// and "file <import kind> <file name>" lines; "#" starts a comment.
void readList(const std::string& path, std::vector<SampleRiver>& rivers, std::vector<SampleFile>& files)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        std::string what;
        if (!(fields >> what) || what[0] == '#')
            continue;
        const std::string where = path + " line " + std::to_string(number);
        if (what == "river") {
            SampleRiver r;
            if (!(fields >> r.romaji >> r.kanji >> r.mainRiver >> r.downRiver >> r.downPoint))
                throw std::runtime_error(where + ": a river needs five fields");
            if (r.downRiver == "-")
                r.downRiver.clear();
            rivers.push_back(r);
        } else if (what == "file") {
            SampleFile f;
            if (!(fields >> f.kind >> f.name) || f.kind < 1 || f.kind > 9)
                throw std::runtime_error(where + ": a file needs an import kind from 1 to 9 and a name");
            // Names are of files beside the list, never a path elsewhere.
            if (f.name.find('/') != std::string::npos || f.name == "." || f.name == "..")
                throw std::runtime_error(where + ": " + f.name + " is not a file name");
            files.push_back(f);
        } else {
            throw std::runtime_error(where + ": not a river or file line");
        }
    }
}

// What the last import wrote into the log: the lines after its empty line.
std::string lastImportOf(const std::string& log)
{
    std::ifstream in(log, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string text;
    for (const auto& line : riverfile::SplitLines(bytes))
        text = line.empty() ? std::string() : text + " " + cp932::toUtf8(line);
    return text;
}

// Inside a root while the sample is laid out into it.
const char* const kUnfinished = apppaths::kUnfinishedRootMark;
// <root>.making-XXXXXX: the new root before it takes its name, which nothing relies on, so
// that nothing in it is flushed piece by piece: it goes to the disk in one pass.
const char* const kMaking = files::kMakingSuffix;

// Moves a root aside to <root>.unfinished<n>, the first such name free; returns that name.
std::string setAside(const std::string& root)
{
    std::error_code ec;
    for (int n = 1;; ++n) {
        const std::string aside = root + ".unfinished" + std::to_string(n);
        if (fs::exists(fs::symlink_status(aside, ec)))
            continue;
        // On the disk before the new root can take the name, so a power cut never loses the old one.
        if (!files::rename(root, aside) || !files::flushNameOf(aside))
            throw std::runtime_error(files::notWrittenText(root, errno));
        return aside;
    }
}

// A report line about the root laid out under its making name, as the root's own.
std::string underRoot(std::string line, const std::string& making, const std::string& root)
{
    for (std::size_t at = 0; (at = line.find(making, at)) != std::string::npos; at += root.size())
        line.replace(at, making.size(), root);
    return line;
}

} // namespace

void importSample(const std::string& root, const std::string& sampleDir, std::vector<std::string>& report)
{
    std::vector<SampleRiver> rivers;
    std::vector<SampleFile> sampleFiles;
    readList(sampleDir + "/sample.lst", rivers, sampleFiles);

    pellock::PellockState state;
    state.gstrRootDir = root;
    ModuleMain::OpenDatabases(state);
    // For the sample, any box but a question is a fault.
    msg::Unattended boxes;

    // The names first, so that every import stores the kanji names.
    pellock::KanjiNameRules names(*state.gdbExchange);
    for (const auto& r : rivers) {
        const bool named = names.New(names.Rows(), {0, r.romaji, r.kanji, r.mainRiver});
        boxes.check("the kanji name of " + r.romaji);
        if (!named)
            throw std::runtime_error("the kanji name of " + r.romaji + ": not stored");
    }
    for (const auto& f : sampleFiles) {
        const std::string path = sampleDir + "/" + f.name;
        const bool stored = pellock::ImportRiverFile(state, f.kind, path, [&](const std::string& log) {
            boxes.fault(lastImportOf(log));
        });
        boxes.check(path);
        if (!stored)
            throw std::runtime_error(path + ": not stored");
        report.push_back("imported " + path);
    }
    // The settings go into every master row of a river, so they come after its records.
    pellock::RiverSettingsRules settings(state);
    if (!settings.Load()) {
        boxes.check("the river settings");
        throw std::runtime_error("the sample holds no river");
    }
    for (const auto& r : rivers) {
        const bool set = settings.cmdOk_Click({r.kanji, r.mainRiver, "0", r.downRiver, r.downPoint, "", "0"});
        boxes.check("the river settings of " + r.kanji);
        if (!set)
            throw std::runtime_error("the river settings of " + r.kanji + ": not stored");
    }
}

std::vector<std::string> layOutWithSample(const Options& options, const std::string& sampleDir)
{
    const fs::path root(options.root);
    std::vector<std::string> report;
    std::error_code ec;
    fs::create_directories(root.parent_path(), ec);
    // New roots a kill stopped before they took their name: no program was given them.
    for (const std::string& made : files::reservedWith(options.root + kMaking, true))
        discard(files::removeAll(made), DiscardReason::FinishedLater);
    // A root that an earlier set-up left with its mark in place may hold what a program
    // stored into it since: it is kept under another name, never removed.
    if (fs::exists(root / kUnfinished, ec)) {
        const std::string aside = setAside(options.root);
        report.push_back(options.root + " was not finished: it is kept as " + aside + " and laid out again");
    }
    if (fs::exists(fs::symlink_status(root, ec))) {
        std::vector<std::string> kept = layOut(options);
        kept.push_back(options.root + " exists: its data is kept and the sample is not imported");
        return kept;
    }
    // The root is laid out and the sample imported under a name of its own, with the mark
    // inside; it takes the root's name only once whole, so no program ever opens a root the
    // set-up has not finished, and a run cut short leaves nothing under the root's name.
    const std::string making = files::makeTreeFolder(options.root);
    if (making.empty())
        throw std::runtime_error(files::notWrittenText(options.root + kMaking + "XXXXXX", errno));
    const fs::path mark = fs::path(making) / kUnfinished;
    try {
        if (files::writeWhole(mark.string(), [](std::ostream&) {}) != files::Replaced::Done)
            throw std::runtime_error("cannot make " + mark.string());
        Options inParts = options;
        inParts.root = making;
        inParts.whole = false;
        for (std::string& line : layOut(inParts))
            report.push_back(underRoot(line, making, options.root));
        importSample(making, sampleDir, report);
        // Every folder of the new root and what is in it, the mark's removal included, is on
        // the disk before the root takes its name (until then a power cut leaves a tree being
        // made, which is thrown away), and the root under its name before the settings name it.
        if (!files::remove(mark.string()))
            throw std::runtime_error("cannot remove " + mark.string());
        if (!files::placeTree(making, options.root))
            throw std::runtime_error(files::notWrittenText(options.root, errno));
    } catch (...) {
        discard(files::removeAll(making), DiscardReason::AlreadyReported);
        throw;
    }
    nameInSettings(options, report);
    return report;
}

} // namespace setup
