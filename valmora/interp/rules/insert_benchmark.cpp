// Automatic insertion over a reach of 1,500 present sections (0.1 km apart, 100 points
// each) with one vegetation stretch along the whole river: one run from 0.05 to 149.9 km
// places a preview section every 2 km. Prints its time beside a bare INSERT ... SELECT of
// the rows the run copies into the work tables.
#include "valmora/interp/rules/insertdanmen.h"
#include "platform/files/discard.h"
#include "fixtures/river/river.h"
#include "shared/store/schema.h"
#include "platform/msg/unattended.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int kSections = 1500;
int kPoints = 100;
const char* const kRiver = "長川";

double seconds(const std::chrono::steady_clock::time_point& since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

// "small": 30 sections of 20 points.
int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "small")
        kSections = 30, kPoints = 20;
    msg::Unattended boxes; // a box shown is a fault of the run
    const fs::path dir = fs::temp_directory_path() / ("insert_benchmark_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string workPath = (dir / "work.MDB").string(), resultPath = (dir / "result.MDB").string(),
                      indexPath = (dir / "index.MDB").string();
    store::createDatabase(store::DbKind::Work, workPath);
    store::createDatabase(store::DbKind::Result, resultPath);
    store::createDatabase(store::DbKind::Index, indexPath);
    auto work = jet::Database::open(workPath);
    auto result = jet::Database::open(resultPath);
    auto index = jet::Database::open(indexPath);
    fixture::addLongReach(*work, kRiver, kSections, kPoints, 1);
    work->execute("UPDATE 現況河道断面テーブル SET [左岸杭座標(X)] = 0.05, [左岸杭座標(Y)] = 0, [右岸杭座標(X)] = -0.05, [右岸杭座標(Y)] = 0");
    const float top = (kSections - 1) / 10.0f;
    work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 測量年度, 情報管理フラグ) VALUES (1, ?, ?, ?, 2004, 5)",
                  {kRiver, kRiver, top});
    work->execute("INSERT INTO 植生テーブル (レコード情報, 本支流区分, 植生長さ, 植生幅) VALUES (1, 0, ?, 8)", {top * 1000.0f});

    std::int16_t mode = 3, done = 0;
    frmInsertDanmenRules rules({*work, *result}, *index, SectionKind::Present, mode, done);
    rules.gstrInsKasen = kRiver;
    rules.gsngInsStart = 0.05f;
    rules.gsngInsEnd = top;
    rules.gsngInsKyori = 2000.0f;
    auto start = std::chrono::steady_clock::now();
    if (!rules.App_NoInsertDanmen(1))
        return 1;
    const double insertion = seconds(start);
    boxes.check("the insertion");
    const long placed = long(work->scalar("SELECT COUNT(*) FROM マスター未挿入保存テーブル").toLong());

    // The same rows copied bare.
    const std::string in = " IN " + jet::quoteFile(resultPath);
    result->execute("DELETE FROM 河川マスターワークテーブル");
    result->execute("DELETE FROM 現況断面ワークテーブル");
    result->execute("DELETE FROM 現況座標ワークテーブル");
    start = std::chrono::steady_clock::now();
    jet::Transaction trans(*work);
    work->execute("INSERT INTO 河川マスターワークテーブル" + in + " SELECT * FROM 河川マスターテーブル");
    work->execute("INSERT INTO 現況断面ワークテーブル" + in + " SELECT * FROM 現況河道断面テーブル");
    work->execute("INSERT INTO 現況座標ワークテーブル" + in + " SELECT * FROM 現況横断面図座標テーブル");
    discard(trans.commit(), DiscardReason::CheckedByTheTest);
    const double bare = seconds(start);

    std::printf("automatic insertion, %d sections of %d points, %ld preview sections: %.3f s\n", kSections, kPoints, placed,
                insertion);
    std::printf("bare INSERT ... SELECT of the same work rows:                      %.3f s\n", bare);
    work.reset();
    result.reset();
    index.reset();
    fs::remove_all(dir);
    return 0;
}
