/*
 * Builds or completes a data root step by step, adding a line to the report for what it writes and
 * throwing when a step fails. layOut makes the folders first, then creates or repairs the
 * databases, adds queries and columns that older ones lack, fills the simulate folder and the
 * settings files, and copies the programs last. Later steps rely on the folders and databases of
 * the earlier ones. Steps look at what is on the disk before they write, so a run that was cut
 * short is completed by running again.
 */
#include "setup/dataroot/dataroot.h"

#include "setup/dataroot/batchfiles.h"

#include "shared/store/dbaccess.h"
#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/jet/jet.h"
#include "shared/store/pellockqueries.h"
#include "shared/printarea/prnarea.h"
#include "shared/store/schema.h"
#include "platform/settings/settings.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace setup {

namespace {

struct Key {
    const char* name;
    const char* value;
};

// Keys with the values a fresh installation starts from.
const Key kViewerIni[] = {{"AutoScale", "1"},   {"RyuuryouMax", "9999"}, {"RyuuryouMin", "0"},       {"KeisanSuii", "1"},
                          {"KeikakuDakaSuii", "1"}, {"SaganGY", "1"},    {"SaganG", "1"},            {"UganGY", "1"},
                          {"UganG", "1"},       {"KasyouDaka", "1"},     {"EnergyKoubai", "1"},      {"KonsekiSuii", "1"},
                          {"Syokusei", "1"},    {"KouzoubutuMeisyou", "1"}};
const Key kViewerPrm[] = {{"DistBeginMax", "2000.0"}, {"DistBeginMin", "0.0"}, {"DistEndMax", "2000.0"},
                          {"DistEndMin", "0.0"},      {"DistBegin", "0.0"},    {"DistEnd", "0.0"}};
// The first value is the number of ratios in the second, five here, so the two change together.
const Key kSampleRatios[] = {{"RYURYO_RATE_NUM", "5"}, {"RYURYO_RATE", "80,90,100,110,120"}};
const Key kSampleSettings[] = {{"PitchUpper", "10"}, {"CaseNumUpper", "2"}, {"PitchLower", "10"}, {"CaseNumLower", "2"}};

// The fallback is a control character that a settings value would not hold, so getting it back
// means the key is absent. With an empty fallback, a missing key would look like one set to
// nothing.
bool hasKey(const std::string& file, const std::string& section, const std::string& key)
{
    const std::string absent = "\x01";
    return settings::readString(file, section, key, absent) != absent;
}

// The table's length is deduced from the array. Keys are written one at a time, so a failure part
// way keeps those already written and the next run adds the rest.
template <std::size_t N>
void addMissingKeys(const std::string& file, const std::string& section, const Key (&keys)[N],
                    std::vector<std::string>& report)
{
    for (const Key& k : keys)
        if (!hasKey(file, section, k.name)) {
            if (!settings::writeString(file, section, k.name, k.value))
                throw std::runtime_error("cannot write " + file);
            report.push_back(file + " [" + section + "] " + k.name + "=" + k.value);
        }
}

// The map is filled from kViewerIni on the first call. A name that is not in that table makes at()
// throw std::out_of_range, so renaming a key there means renaming it in addMissingPrintAreas too.
const std::string& viewerDefault(const char* name)
{
    static std::map<std::string, std::string> values;
    if (values.empty())
        for (const Key& k : kViewerIni)
            values[k.name] = k.value;
    return values.at(name);
}

// The print areas a first plot of each kind reads: automatic scales and every item that the
// viewer's display settings tick by default (Quillet.ini above), so what is drawn is what
// they show. The viewer and the plot commands rewrite them later.
void addMissingPrintAreas(const std::string& simulate, std::vector<std::string>& report)
{
    // The defaults are kept as text, so "1" is parsed to the number 1 and narrowed to the 16 bits
    // of the fields.
    const auto flag = [](const char* name) { return std::int16_t(std::stoi(viewerDefault(name))); };
    clsPrnArea area(simulate);
    area.gintAutoScale = flag("AutoScale");
    area.gsngRyuuryouMax = std::stof(viewerDefault("RyuuryouMax"));
    area.gsngRyuuryouMin = std::stof(viewerDefault("RyuuryouMin"));
    area.gintKeisanSuii = flag("KeisanSuii");
    area.gintKeikakuDakaSuii = flag("KeikakuDakaSuii");
    area.gintSaganGY = flag("SaganGY");
    area.gintSaganG = flag("SaganG");
    area.gintUganGY = flag("UganGY");
    area.gintUganG = flag("UganG");
    area.gintKasyouDaka = flag("KasyouDaka");
    area.gintEnergyKoubai = flag("EnergyKoubai");
    area.gintKonsekiSuii = flag("KonsekiSuii");
    area.gintSyokusei = flag("Syokusei");
    area.gintKouzoubutuMeisyou = flag("KouzoubutuMeisyou");
    for (PrintAreaFile file : {PrintAreaFile::Profile, PrintAreaFile::CrossSection, PrintAreaFile::FlowCapacity,
                               PrintAreaFile::Characteristics}) {
        // An area that is there may hold what the user last chose in the viewer, so it is kept
        // even when it differs from the defaults.
        if (files::exists(area.Path(file)))
            continue;
        try {
            // The exception's own text is replaced by one that names the file, which the report of
            // a failed setup needs.
            area.Write(file);
        } catch (const std::exception&) {
            throw std::runtime_error("cannot write " + area.Path(file));
        }
        report.push_back("created " + area.Path(file));
    }
}

// Climbs to the nearest folder that exists, makes the rest, then flushes the names of the new ones
// from the deepest upwards. With only /a there, making /a/b/c flushes /a/b/c and then /a/b.
void makeFolder(const std::string& path)
{
    // The folders made are on the disk, each in the one above it, before anything relies on
    // them.
    fs::path existing = fs::path(files::resolve(path));
    // With an error code, exists() does not throw; a folder that cannot be looked at counts as
    // missing and the climb goes on. The file system's root is its own parent, which ends the
    // loop.
    std::error_code ec;
    while (existing.has_parent_path() && existing != existing.parent_path() && !fs::exists(existing, ec))
        existing = existing.parent_path();
    // The search above has to come first: once the folders are made, nothing tells the new ones
    // from the old.
    if (!files::makeDirectories(path))
        throw std::runtime_error("cannot make the folder " + path);
    const fs::path made = fs::path(files::resolve(path));
    // When the folder was there already, made equals existing and nothing is flushed.
    for (fs::path at = made; at != existing && at.has_parent_path() && at != at.parent_path(); at = at.parent_path())
        if (!files::flushNameOf(at.string()))
            throw std::runtime_error(files::notWrittenText(at.string(), errno));
}

// A database is made under a temporary name and put in place whole (flushed, then renamed),
// so neither a kill nor a power cut leaves one without its tables; what a killed run left
// under that name goes first.
void createWhole(store::DbKind kind, const std::string& path)
{
    // The temporary file lies beside the final one, so the rename stays within one file system and
    // can replace the name in a single step.
    const std::string temporary = path + ".creating";
    if (!files::remove(temporary))
        throw std::runtime_error("ファイル '" + temporary + "' を削除できません。" + files::causeText(temporary, errno));
    store::createDatabase(kind, temporary);
    if (files::putInPlace(temporary, path) != files::Replaced::Done) {
        // The text is built before the clean-up, since removing the temporary file may change
        // errno.
        const std::string why = files::notWrittenText(path, errno);
        // A failure here may be ignored: the next createWhole for this path removes the leftover
        // before it starts, and the error worth reporting is the one above.
        discard(files::remove(temporary), DiscardReason::FinishedLater);
        throw std::runtime_error(why);
    }
}

// The layout's tables that a database lacks.
std::vector<std::string> missingTables(jet::Database& db, store::DbKind kind)
{
    // Names come in the order of the layout; an empty list means the database is complete. Tables
    // beyond the layout are not looked at.
    std::vector<std::string> missing;
    for (const auto& layout : store::tableLayouts(kind))
        if (!mdlDb::TableExists(db, layout.name))
            missing.push_back(layout.name);
    return missing;
}

// Asks the tables the database itself lists, not those of the layout, so rows in a table added by
// someone else also keep the file from being replaced. Stops at the first table with a row.
bool holdsRows(jet::Database& db)
{
    for (const std::string& table : db.tableNames())
        if (db.scalar("SELECT COUNT(*) FROM " + jet::quoteName(table)).toLong() > 0)
            return true;
    return false;
}

// A database that lacks tables of its layout (a creation cut short by an older setup) is
// made anew when it holds no rows; one that holds rows is never touched.
void repair(store::DbKind kind, const std::string& path, std::vector<std::string>& report)
{
    const std::string file = files::resolve(path);
    std::vector<std::string> missing;
    // A file of zero bytes has nothing to lose and goes straight to createWhole. Any other must
    // first prove to be a database, so that a foreign file under this name is not replaced.
    if (fs::file_size(file) > 0) {
        if (!jet::isSqliteFile(file))
            throw std::runtime_error(path + " is not a database; move it away and run valmora-setup again");
        // The handle lives only in this block, so the database is closed before createWhole puts a
        // new file in its place.
        auto db = jet::Database::open(file);
        missing = missingTables(*db, kind);
        if (missing.empty())
            return;
        if (holdsRows(*db)) {
            // Each name brings its own leading blank, so the list follows the word "tables" in the
            // message directly.
            std::string names;
            for (const auto& name : missing)
                names += " " + name;
            throw std::runtime_error(path + " lacks the tables" + names +
                                     " but holds data, so it is left as it is; move it away and run valmora-setup again");
        }
    }
    createWhole(kind, file);
    report.push_back("repaired " + path);
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, the same as an
// empty file, so callers that care must check for it first.
std::string contents(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// An empty report means that no file was written; folders that had to be made are not listed.
std::vector<std::string> layOut(const Options& o)
{
    std::vector<std::string> report;
    const std::string root = o.root;
    const std::string master = root + "/Master";
    const std::string work = root + "/河道データ/WorkData";
    const std::string bin = root + "/Bin";
    for (const std::string& folder : {master, work, root + "/simulate", bin})
        makeFolder(folder);

    // The master database has to stay first: the step that adds the saved queries opens
    // databases[0].
    const std::pair<std::string, store::DbKind> databases[] = {
        {master + "/Master.MDB", store::DbKind::Master}, {master + "/Kasen.mdb", store::DbKind::Kasen},
        {master + "/ZvC.mdb", store::DbKind::ZvC},       {master + "/Exchange.mdb", store::DbKind::Exchange},
        {master + "/JACIC.mdb", store::DbKind::Jacic},   {work + "/work.MDB", store::DbKind::Work},
        {work + "/index.MDB", store::DbKind::Index},     {work + "/result.MDB", store::DbKind::Result},
    };
    for (const auto& [path, kind] : databases)
        if (!files::exists(path)) {
            createWhole(kind, files::resolve(path));
            report.push_back("created " + path);
        } else {
            // A file being there does not mean it is complete, so an existing database is checked
            // for its tables. repair reports nothing when none is missing.
            repair(kind, path, report);
        }
    // A master database installed before the data program's saved queries gets them.
    {
        // Runs after the loop, when the master is known to have its tables. The block closes it
        // again before the next database is opened.
        auto db = jet::Database::open(files::resolve(databases[0].first));
        for (const auto& name : store::addMissingPellockQueries(*db))
            report.push_back("added " + name + " to " + databases[0].first);
    }

    // A result database laid out when its river tables had the master's columns gets the
    // work database's further section columns.
    {
        const std::string result = work + "/result.MDB";
        auto db = jet::Database::open(files::resolve(result));
        for (const auto& name : store::addMissingColumns(*db, store::DbKind::Result))
            report.push_back("added " + name + " to " + result);
    }

    installBatchFiles(files::resolve(root + "/simulate"), report);
    addMissingPrintAreas(files::resolve(root + "/simulate"), report);

    addMissingKeys(files::resolve(bin + "/Quillet.ini"), "HyoujiKoumoku", kViewerIni, report);
    addMissingKeys(files::resolve(bin + "/Quillet.prm"), "Parameter", kViewerPrm, report);
    addMissingKeys(files::resolve(root + "/tarnel.ini"), "DUZOZ", kSampleRatios, report);

    if (o.whole)
        nameInSettings(o, report);

    if (!o.programs.empty()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(o.programs, ec)) {
            const fs::path from = entry.path();
            // Subfolders are passed over, and the setup program does not install itself.
            if (!entry.is_regular_file() || from.filename() == "valmora-setup")
                continue;
            const fs::path to = fs::path(bin) / from.filename();
            // Comparing bytes keeps a second run from rewriting programs that are the same. The
            // test for existence is needed because contents() gives an empty string for a missing
            // file, which would match an empty source.
            if (fs::exists(to) && contents(to) == contents(from))
                continue;
            // The mode of the source is taken over so that the copy in Bin can be run.
            if (files::copyFile(from.string(), to.string(), files::CopyMode::OfSource) != files::Replaced::Done)
                throw std::runtime_error(files::notWrittenText(to.string(), errno));
            report.push_back("installed " + to.string());
        }
    }
    return report;
}

void nameInSettings(const Options& o, std::vector<std::string>& report)
{
    makeFolder(o.windowsDirectory);
    const std::string davidaz = files::resolve(o.windowsDirectory + "/davidaz.ini");
    // Unlike the other keys, this one is replaced when it names another root, so the settings
    // follow the root laid out last. A missing key reads as empty and so is written too.
    if (settings::readString(davidaz, "DUZOZ", "ROOT_DIR", "") != o.root) {
        if (!settings::writeString(davidaz, "DUZOZ", "ROOT_DIR", o.root))
            throw std::runtime_error("cannot write " + davidaz);
        report.push_back(davidaz + " [DUZOZ] ROOT_DIR=" + o.root);
    }
    addMissingKeys(davidaz, "RyukaRyuryo", kSampleSettings, report);
}

} // namespace setup
