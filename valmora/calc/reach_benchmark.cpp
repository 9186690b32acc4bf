// Reads a reach of 1,500 present sections with 300 points each from the master database
// into the work database, then writes its eleven case data files; prints both times.
#include "casefiles.h"
#include "keisankukan.h"
#include "msg.h"
#include "openmaster.h"
#include "river.h"
#include "schema.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The row check in read multiplies this by kPoints: 1500 * 300 = 450,000 points. Changing either
// number alters the fixture and the expected count together.
constexpr int kSections = 1500;
constexpr int kPoints = 300;
const char* const kRiver = "長川";

// Boxes would wait for a person: any one shown fails the run.
class NoBoxes : public msg::Service {
public:
    msg::Answer box(const msg::Box& b) override
    {
        fprintf(stderr, "unexpected box: %s\n", b.prompt.c_str());
        std::exit(1);
    }
    std::string input(const msg::Input&) override { return {}; }
};

struct Root {
    // The process id keeps runs that overlap in time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("reach_benchmark_" + std::to_string(::getpid()));
    std::shared_ptr<jet::Database> master, work, index, result;
    NoBoxes boxes;
    Root()
    {
        // Installed before the databases are created, so a box raised during the setup ends the
        // run as well.
        msg::install(&boxes);
        // A directory left behind under the same process id would otherwise mix old files into
        // this run.
        fs::remove_all(dir);
        fs::create_directories(dir / "河道データ" / "data_01");
        store::createDatabase(store::DbKind::Master, (dir / "Master.MDB").string());
        store::createDatabase(store::DbKind::Work, (dir / "work.MDB").string());
        store::createDatabase(store::DbKind::Index, (dir / "index.MDB").string());
        store::createDatabase(store::DbKind::Result, (dir / "result.MDB").string());
        result = jet::Database::open((dir / "result.MDB").string());
        master = jet::Database::open((dir / "Master.MDB").string());
        work = jet::Database::open((dir / "work.MDB").string());
        index = jet::Database::open((dir / "index.MDB").string());
        fixture::addLongReach(*master, kRiver, kSections, kPoints, 1);
        // The section files need the pile coordinates.
        master->execute("UPDATE 現況河道断面テーブル SET [左岸杭座標(X)] = 0.05, [左岸杭座標(Y)] = 0, [右岸杭座標(X)] = -0.05,"
                        " [右岸杭座標(Y)] = 0");
        // Record 1501, one past the section count, ties this river row to the flow row inserted
        // next.
        master->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 測量年度, 情報管理フラグ) VALUES (?, ?, ?, 0, 2004, 1)",
                        {kSections + 1, kRiver, kRiver});
        master->execute("INSERT INTO 流量配分テーブル VALUES (?, 0, 0, 150, 500, 10)", {kSections + 1});
    }
    ~Root() { fs::remove_all(dir); }
    void read()
    {
        ShellState state;
        reach::OpenMaster dialog({*master, *work, *index}, state, 2026);
        clsKeisanKukan ranges({master.get(), index.get(), result.get(), (dir / "index.MDB").string()});
        dialog.river = kRiver;
        ranges.DBList1_Click(kRiver);
        dialog.YearTextChanged("2026");
        dialog.kindOption = 2;
        // The count must be exact, so a short read is not timed as a fast one, and a repeated read
        // has to replace the earlier points instead of adding to them.
        if (!dialog.Ok() || work->scalar("SELECT COUNT(*) FROM 現況横断面図座標テーブル").toLong() != kSections * kPoints)
            std::exit(1);
    }
};

Root& root()
{
    // Built on the first call and shared by both benchmarks; its destructor removes the directory
    // at exit.
    static Root r;
    return r;
}

void ReachRead(benchmark::State& state)
{
    // Builds the databases ahead of the loop, which keeps their creation out of the measured time.
    root();
    for (auto _ : state)
        root().read();
}

void CaseFiles(benchmark::State& state)
{
    // One untimed read fills the work database, so this benchmark also works when a filter leaves
    // ReachRead out.
    root().read();
    KadoComm::CaseFiles files(*root().work, root().dir.string());
    for (auto _ : state)
        files.PutAll(1, *root().work, 2, nullptr);
    // Taken after the loop, when the file exists; file_size throws if it does not.
    state.counters["data713_bytes"] = double(fs::file_size(root().dir / "河道データ" / "data_01" / "data713.dat"));
}

} // namespace

// A fixed count replaces the library's own choice of how many iterations to run.
BENCHMARK(ReachRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CaseFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
