// Times the imports of a plan and of a present section file of 1,500 sections with 300
// points each into a new data root (checking pass, deleter and store pass in one
// transaction), then again replacing what the first stored. Each is measured against its
// floor, the same work done bare through the database layer: for the import, the same rows
// of the kind inserted in one transaction through statements prepared once; for the
// replacing run, the river's rows deleted and the same rows inserted again, in one
// transaction over a database that holds them. The two kinds share the file's widths, so
// one generated file serves both.
#include "platform/jet/jet.h"
#include "platform/files/discard.h"
#include "pellock/rules/registration/modulemain.h"
#include "pellock/rules/registration/riverfile.h"
#include "shared/store/schema.h"
#include "pellock/rules/sections/sectionimport.h"
#include "platform/msg/unattended.h"

#include <cmath>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

int Sections = 1500;
int Points = 300;


// Spread evenly over 100 m, to the millimetre as a survey writes it.
float pointDistance(int j) { return float(std::round(100000.0 * j / (Points - 1)) / 1000.0); }
float pointHeight(int i, int j) { return 5.0f + float(i) * 0.1f + (j % 7) * 0.25f; }

void writeFile(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    auto r10 = [](float v) { return riverfile::Real10(v, {}); };
    for (int i = 0; i < Sections; ++i) {
        out << "0" << riverfile::RiverField("AOBA") << r10(float(i) * 0.1f) << r10(100) << r10(0.05f) << r10(1) << r10(-0.05f)
            << r10(1) << "      2004\r\n";
        out << "      .000" << r10(12) << r10(1.2f) << r10(13.2f) << "      .000" << r10(5) << r10(5) << r10(100) << r10(60)
            << r10(5) << r10(0.001f) << "2-1       \r\n";
        out << r10(2) << r10(2) << r10(8.5f) << r10(8.5f) << r10(7) << r10(7) << std::string(20, ' ') << "\r\n";
        out << "      .000" << r10(450) << riverfile::Int10(Points) << "\r\n";
        for (int j = 0; j < Points; ++j) {
            out << " 0" << r10(pointDistance(j)) << r10(pointHeight(i, j)) << r10(0.035f);
            if (j % 4 == 3 || j + 1 == Points)
                out << "\r\n";
        }
    }
}

// Wall and processor time of a run; the machine is shared, so both are printed.
struct Clock {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    double wallSeconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(); }
    double cpuSeconds() const { return double(std::clock() - cpu) / CLOCKS_PER_SEC; }
};

// Best wall and processor times of one kind of run.
struct Times {
    double wall = 1e9, cpu = 1e9;
    void take(const Clock& clock) { wall = std::min(wall, clock.wallSeconds()), cpu = std::min(cpu, clock.cpuSeconds()); }
};

// The same rows through the thinnest path of the database layer: statements prepared once,
// ids from `firstId`.
void bareRows(jet::Database& db, pellock::sections::SectionKind kind, int firstId)
{
    const pellock::sections::SectionLayout& layout = pellock::sections::Layout(kind);
    auto master = db.prepare("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 距離標, 区間距離, 測量年度, 情報管理フラグ) "
                             "VALUES (?, 'AOBA', ?, 100, 2004, " + std::to_string(sectionkind::ToFlag(kind)) + ")");
    // The section row with every column the file carries.
    std::string columns = std::string("レコード情報, 本支流区分, ") + jet::quoteName(layout.segmentColumn) + ", 座標数",
                marks = "?, 0, '2-1       ', " + std::to_string(Points);
    for (const char* column : pellock::sections::AttributeColumns(kind)) {
        columns += ", " + jet::quoteName(column);
        marks += ", ?";
    }
    auto section = db.prepare("INSERT INTO " + jet::quoteName(layout.sectionTable) + " (" + columns + ") VALUES (" + marks + ")");
    const int attributes = int(pellock::sections::AttributeColumns(kind).size());
    auto point = db.prepare("INSERT INTO " + jet::quoteName(layout.pointTable) +
                            " (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) VALUES (?, ?, 0, ?, ?, ?)");
    for (int i = 0; i < Sections; ++i) {
        const int id = firstId + i;
        master.execute({id, double(float(i) * 0.1f)});
        std::vector<jet::Value> values{id};
        for (int a = 0; a < attributes; ++a)
            values.emplace_back(double(float(a) * 1.5f));
        section.execute(std::move(values));
        for (int j = 0; j < Points; ++j)
            point.execute({id, j + 1, double(pointDistance(j)), double(pointHeight(i, j)), double(0.035f)});
    }
}

// The rows of the river's sections of the kind deleted, as bare as the inserts.
void bareDelete(jet::Database& db, pellock::sections::SectionKind kind)
{
    const pellock::sections::SectionLayout& layout = pellock::sections::Layout(kind);
    const std::string flag = std::to_string(sectionkind::ToFlag(kind));
    const std::string ids = "SELECT レコード情報 FROM 河川マスターテーブル WHERE 支流名 = 'AOBA' AND 情報管理フラグ = " + flag;
    db.execute("DELETE FROM " + jet::quoteName(layout.pointTable) + " WHERE レコード情報 IN (" + ids + ")");
    db.execute("DELETE FROM " + jet::quoteName(layout.sectionTable) + " WHERE レコード情報 IN (" + ids + ")");
    db.execute("DELETE FROM 河川マスターテーブル WHERE 支流名 = 'AOBA' AND 情報管理フラグ = " + flag);
}

// The floors of both runs of a kind on a new master database: the rows inserted in one
// transaction, then in another deleted and inserted again under new ids.
void bareRuns(pellock::sections::SectionKind kind, const std::string& path, Times& fresh, Times& replacing)
{
    store::createDatabase(store::DbKind::Master, path);
    auto db = jet::Database::open(path, jet::Database::Mode::Exclusive);
    Clock insert;
    {
        jet::Transaction trans(*db);
        bareRows(*db, kind, 1);
        discard(trans.commit(), DiscardReason::CheckedByTheTest);
    }
    fresh.take(insert);
    Clock again;
    {
        jet::Transaction trans(*db);
        bareDelete(*db, kind);
        bareRows(*db, kind, Sections + 1);
        discard(trans.commit(), DiscardReason::CheckedByTheTest);
    }
    replacing.take(again);
}

// A new data root with its three databases.
void makeRoot(const std::filesystem::path& root)
{
    std::filesystem::create_directories(root / "Master");
    std::filesystem::create_directories(root / "河道データ/WorkData");
    std::filesystem::create_directories(root / "Bin");
    store::createDatabase(store::DbKind::Master, (root / "Master/Master.mdb").string());
    store::createDatabase(store::DbKind::Result, (root / "河道データ/WorkData/Result.mdb").string());
    store::createDatabase(store::DbKind::Exchange, (root / "Master/Exchange.mdb").string());
}

void print(const char* what, const Times& t, const Times& floor)
{
    std::printf("%-24s %6.3f s (processor %6.3f s)   / floor %5.2f (processor %5.2f)\n", what, t.wall, t.cpu,
                t.wall / floor.wall, t.cpu / floor.cpu);
}

} // namespace

// The machine is shared, so each measurement is taken three times and the best is kept;
// "small" takes 30 sections of 20 points once.
int main(int argc, char** argv)
{
    const bool small = argc > 1 && std::string(argv[1]) == "small";
    if (small)
        Sections = 30, Points = 20;
    namespace fs = std::filesystem;
    using pellock::sections::SectionKind;
    msg::Unattended boxes; // questions are answered yes; any other box is a fault of the run
    const fs::path base = fs::temp_directory_path() / ("pellock-sections-bench-" + std::to_string(::getpid()));
    fs::create_directories(base);
    const std::string file = (base / "AOBA.k").string();
    writeFile(file);

    const int Runs = small ? 1 : 3;
    struct Kind {
        SectionKind kind;
        const char* name;
        Times import, replace, floor, replaceFloor;
    };
    Kind kinds[] = {{SectionKind::Planned, "plan", {}, {}, {}, {}}, {SectionKind::Present, "present", {}, {}, {}, {}}};
    for (Kind& k : kinds) {
        const pellock::sections::SectionLayout& layout = pellock::sections::Layout(k.kind);
        for (int run = 0; run < Runs; ++run) {
            const fs::path root = base / (std::string(k.name) + std::to_string(run));
            makeRoot(root);
            pellock::PellockState state;
            state.gstrRootDir = root.string();
            ModuleMain::OpenDatabases(state);
            pellock::sections::SectionImportDialogRules dialog(state, k.kind, [](const std::string&) {},
                                                               [] { return std::nullopt; });
            Clock fresh;
            dialog.cmdOK_Click(file, "AOBA", true, "");
            boxes.check("the import");
            k.import.take(fresh);
            Clock again;
            dialog.cmdOK_Click(file, "AOBA", true, "");
            boxes.check("the import replacing");
            k.replace.take(again);
            const long stored = long(
                state.gdbMaster->scalar("SELECT COUNT(*) FROM " + jet::quoteName(layout.pointTable)).toLong());
            if (stored != long(Sections) * Points) {
                std::fprintf(stderr, "the %s import stored %ld points\n", k.name, stored);
                return 1;
            }
            state.gdbMaster->close();
            state.gdbResult->close();
            state.gdbExchange->close();
            // The floors in the same round, so that a change of the machine's load falls on both.
            bareRuns(k.kind, (base / ("bare-" + std::string(k.name) + std::to_string(run) + ".mdb")).string(), k.floor,
                     k.replaceFloor);
        }
    }
    const double load = [] {
        double l[1] = {0};
        return ::getloadavg(l, 1) == 1 ? l[0] : -1;
    }();
    std::printf("%d sections x %d points, best of %d runs, load average %.1f\n", Sections, Points, Runs, load);
    for (const Kind& k : kinds) {
        const std::string name = k.name;
        std::printf("%-24s %6.3f s (processor %6.3f s)   the same rows inserted through prepared statements\n",
                    (name + " floor").c_str(), k.floor.wall, k.floor.cpu);
        print((name + " import").c_str(), k.import, k.floor);
        std::printf("%-24s %6.3f s (processor %6.3f s)   the river's rows deleted, then the same rows inserted\n",
                    (name + " replacing floor").c_str(), k.replaceFloor.wall, k.replaceFloor.cpu);
        print((name + " replacing").c_str(), k.replace, k.replaceFloor);
    }
    fs::remove_all(base);
    return 0;
}
