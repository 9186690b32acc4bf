// Reads a reach of 1,500 present sections with 300 points each from the master database
// into the work database, then writes its eleven case data files; prints both times. Beside
// the case files, a bare writer reads the same points with one query and formats them with
// to_chars into one buffer: their ratio, taken in the same run, is the figure to watch on a
// shared machine.
#include "valmora/interp/rules/autodanmen.h"
#include "valmora/calc/rules/casefiles.h"
#include "valmora/store/keisankukan.h"
#include "valmora/reach/rules/openmaster.h"
#include "fixtures/river/river.h"
#include "valmora/store/schema.h"
#include "platform/msg/unattended.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kSections = 1500;
constexpr int kPoints = 300;
const char* const kRiver = "長川";

struct Root {
    fs::path dir = fs::temp_directory_path() / ("reach_benchmark_" + std::to_string(::getpid()));
    std::shared_ptr<jet::Database> master, work, index, result;
    msg::Unattended boxes; // a box shown is a fault of the run
    Root()
    {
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
        dialog.kindOption = SectionKind::Present;
        if (!dialog.Ok() || work->scalar("SELECT COUNT(*) FROM 現況横断面図座標テーブル").toLong() != kSections * kPoints)
            std::exit(1);
        boxes.check("reading the reach");
    }
};

Root& root()
{
    static Root r;
    return r;
}

void ReachRead(benchmark::State& state)
{
    root();
    for (auto _ : state)
        root().read();
}

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A ten-column field of a fixed number of decimals, right-aligned.
void field(std::string& out, double value, int decimals)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    out.append(std::size_t(std::max<std::ptrdiff_t>(0, 10 - (end - text))), ' ');
    out.append(text, end);
}

// The present section file's points (code, offset, level, roughness, four to a line) read with
// one query in stored order and formatted into one buffer, written at once. Returns the bytes.
std::size_t bareWriter(jet::Database& work, const fs::path& path)
{
    std::string out;
    jet::Cursor points = work.openCursor("SELECT 座標コード, 距離, 高さ, 粗度係数 FROM 現況横断面図座標出力テーブル");
    for (long n = 1; points.next(); ++n) {
        char code[8];
        const auto end = std::to_chars(code, code + sizeof code, points.value(0).toLong()).ptr;
        out.append(std::size_t(std::max<std::ptrdiff_t>(0, 2 - (end - code))), ' ');
        out.append(code, end);
        field(out, points.value(1).toDouble(), 3);
        field(out, points.value(2).toDouble(), 3);
        field(out, points.value(3).toDouble(), 5);
        if (n % 4 == 0)
            out += "\r\n";
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0)
        std::exit(1);
    return out.size();
}

// Each iteration writes the case files, then (untimed) the bare writer; the counters keep the
// best of each, so that both are taken under the same load.
void CaseFiles(benchmark::State& state)
{
    root().read();
    casefiles::CaseFiles files(*root().work, root().dir.string());
    const fs::path folder = root().dir / "河道データ" / "data_01";
    double best = 1e9, bestBare = 1e9;
    std::size_t bareBytes = 0;
    for (auto _ : state) {
        best = std::min(best, secondsOf([&] {
                            if (!files.PutAll(1, *root().work, SectionKind::Present, nullptr))
                                std::exit(1);
                            root().boxes.check("the case files");
                        }));
        state.PauseTiming();
        bestBare = std::min(bestBare, secondsOf([&] { bareBytes = bareWriter(*root().work, folder / "bare.dat"); }));
        state.ResumeTiming();
    }
    state.counters["case_files_s"] = best;
    state.counters["bare_s"] = bestBare;
    state.counters["ratio"] = best / bestBare;
    state.counters["data713_bytes"] = double(fs::file_size(folder / "data713.dat"));
    state.counters["bare_bytes"] = double(bareBytes);
}

} // namespace

BENCHMARK(ReachRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CaseFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
