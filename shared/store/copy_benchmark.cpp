// Copies a reach of 1,500 present sections with 300 points each from one database into
// another, through the layer's IN "<file>" copies in one transaction.
#include "fixtures/river/river.h"
#include "platform/files/discard.h"
#include "shared/store/schema.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The two sizes are variables because main lowers them for a small run. That has to happen before
// the first call of files(), which fills the source database with the sizes of that moment.
int kSections = 1500;
int kPoints = 300;
const char* const kRiver = "長川";

// The process id in the folder name keeps two runs at the same time apart. The constructor clears
// what an earlier run with the same id left there.
struct Files {
    fs::path dir = fs::temp_directory_path() / ("copy_benchmark_" + std::to_string(::getpid()));
    std::string source = (dir / "Master.MDB").string();
    std::string target = (dir / "work.MDB").string();
    Files()
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
        store::createDatabase(store::DbKind::Master, source);
        store::createDatabase(store::DbKind::Work, target);
        auto db = jet::Database::open(source);
        fixture::addLongReach(*db, kRiver, kSections, kPoints, 1);
    }
    ~Files() { fs::remove_all(dir); }
};

// Built on the first call, which emptyTarget makes while the timer is paused, so creating and
// filling the databases is not measured.
Files& files()
{
    static Files f;
    return f;
}

void emptyTarget()
{
    auto db = jet::Database::open(files().target);
    for (const char* t : {"河川マスターテーブル", "現況河道断面テーブル", "現況横断面図座標テーブル"})
        db->execute(std::string("DELETE FROM ") + t);
}

void LayerCopy(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        emptyTarget();
        state.ResumeTiming();
        // Opening the source is timed along with the three inserts and the commit.
        jet::Workspace ws;
        auto master = ws.openDatabase(files().source);
        const std::string in = " IN " + jet::quoteFile(files().target) + " ";
        jet::Transaction trans(ws, jet::lockingEveryFile);
        master->execute("INSERT INTO 河川マスターテーブル" + in + "SELECT * FROM 河川マスターテーブル WHERE 支流名 = ?", {kRiver});
        master->execute("INSERT INTO 現況河道断面テーブル" + in +
                            "SELECT 現況河道断面テーブル.* FROM 河川マスターテーブル, 現況河道断面テーブル "
                            "WHERE 河川マスターテーブル.レコード情報 = 現況河道断面テーブル.レコード情報 AND 支流名 = ?",
                        {kRiver});
        master->execute("INSERT INTO 現況横断面図座標テーブル" + in +
                            "SELECT 現況横断面図座標テーブル.* FROM 河川マスターテーブル, 現況横断面図座標テーブル "
                            "WHERE 河川マスターテーブル.レコード情報 = 現況横断面図座標テーブル.レコード情報 AND 支流名 = ?",
                        {kRiver});
        discard(trans.commit(), DiscardReason::CheckedByTheTest);
    }
    // Each section counts its points plus two more rows: 1500 * 302 = 453,000, or 30 * 22 = 660
    // for the small run.
    state.counters["rows"] = kSections * (kPoints + 2);
}

} // namespace

// "small": 30 sections of 20 points, copied once.
int main(int argc, char** argv)
{
    // Only the last argument is looked at. Lowering argc hides it from the benchmark library,
    // which parses the rest.
    const bool small = argc > 1 && std::string(argv[argc - 1]) == "small";
    if (small)
        kSections = 30, kPoints = 20, --argc;
    benchmark::RegisterBenchmark("LayerCopy", LayerCopy)->Unit(benchmark::kMillisecond)->Iterations(small ? 1 : 5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
