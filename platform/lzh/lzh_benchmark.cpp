// Compresses a case-like folder of about 20 MB (a section database and fixed-column data
// files) and sets the time and size beside gzip -6 on the same bytes; then extracts an
// archive of 10,000 small files into the folder and into memory (/dev/shm), to set the wait
// for the extracted files to reach the disk beside the extraction itself. All of it again on
// a busy disk, while another writer in the same folder keeps at least 1 GB waiting to be
// written, unless told "quiet". "small" does one quiet round on a folder a hundredth the size.
//   lzh-benchmark [folder to build it in] [quiet | small]
#include "platform/files/files.h"
#include "platform/files/discard.h"
#include "platform/jet/jet.h"
#include "platform/lzh/lzh.h"
#include "platform/testing/busydisk.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A database of section points, the bulk of a saved case.
void MakeDatabase(const fs::path& path, int sections)
{
    auto db = jet::Database::create(path.string());
    db->execute("CREATE TABLE points (record LONG, seq INTEGER, code INTEGER, x SINGLE, z SINGLE, n SINGLE, "
                "branch INTEGER, river TEXT(19))");
    jet::Transaction trans(*db);
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> wobble(-0.05f, 0.05f);
    for (int s = 0; s < sections; ++s) {
        for (int k = 0; k < 120; ++k) {
            const float x = k * 2.5f, z = 100.0f - 0.01f * s + 4.0f * std::abs(k - 60) / 60.0f + wobble(gen);
            db->execute("INSERT INTO points VALUES (?,?,?,?,?,?,?,?)",
                        {jet::Value(100000 + s), jet::Value(k + 1), jet::Value(k == 0 ? 1 : k == 119 ? 4 : 0),
                         jet::Value(double(x)), jet::Value(double(z)), jet::Value(k < 40 || k > 80 ? 0.04 : 0.03),
                         jet::Value(s % 5 == 0 ? 1 : 0), jet::Value(std::string(s % 5 == 0 ? "白沢川" : "青葉川"))});
        }
    }
    discard(trans.commit(), DiscardReason::CheckedByTheTest);
}

void MakeDataFile(const fs::path& path, int lines, unsigned seed)
{
    std::ofstream out(path, std::ios::binary);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> level(95.0, 110.0);
    char line[128];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "%-19s%10.3f%10.3f%10.3f%10.3f%10d\r\n", "青葉川", 12.3 + i * 0.2, level(gen),
                      level(gen) - 90.0, 0.035, i % 120);
        out << line;
    }
}

std::uintmax_t FolderBytes(const fs::path& dir)
{
    std::uintmax_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) n += e.file_size();
    return n;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv)
{
    const bool small = argc > 1 && std::string(argv[argc - 1]) == "small";
    const bool quiet = small || (argc > 1 && std::string(argv[argc - 1]) == "quiet");
    if (quiet) --argc;
    const int scale = small ? 100 : 1;
    fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("lzh-bench-" + std::to_string(getpid()));
    fs::path caseDir = base / "data_05";
    fs::create_directories(caseDir / "ZvC00001");
    MakeDatabase(caseDir / "data_05.MDB", 2600 / scale);
    MakeDatabase(caseDir / "ZvC00001" / "ZvC.mdb", 20);
    for (int i = 0; i < 6; ++i) MakeDataFile(caseDir / ("data71" + std::to_string(i + 1) + ".dat"), 16000 / scale, i);
    std::printf("case folder: %.1f MB\n", FolderBytes(caseDir) / 1e6);

    // The same bytes for gzip: the files one after another.
    fs::path joined = base / "joined.bin";
    {
        std::ofstream out(joined, std::ios::binary);
        for (const auto& e : fs::recursive_directory_iterator(caseDir))
            if (e.is_regular_file()) out << std::ifstream(e.path(), std::ios::binary).rdbuf();
    }

    // Many small entries: each file's flush would be a wait of its own.
    const fs::path many = base / "many";
    const int entries = 10000 / scale;
    for (int i = 0; i < entries; ++i) {
        const fs::path folder = many / ("d" + std::to_string(i / 500));
        if (i % 500 == 0) fs::create_directories(folder);
        std::ofstream(folder / ("f" + std::to_string(i) + ".dat"), std::ios::binary) << std::string(200 + i % 300, char('a' + i % 26));
    }
    lzh::Archive((base / "many.lzh").string(), many.string());

    const testsupport::BusyDisk* busy = nullptr; // in the busy round
    std::uint64_t least = ~std::uint64_t(0);
    const auto settle = [&] {
        if (busy) least = std::min(least, busy->settle());
    };
    const auto round = [&] {
        settle();
        auto t0 = std::chrono::steady_clock::now();
        lzh::Archive((base / "case.lzh").string(), caseDir.string());
        double lzhTime = Seconds(t0);

        settle();
        t0 = std::chrono::steady_clock::now();
        std::string command = "gzip -6 -c '" + joined.string() + "' > '" + (base / "joined.gz").string() + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "gzip failed\n");
            std::exit(1);
        }
        double gzipTime = Seconds(t0);

        auto lzhSize = fs::file_size(base / "case.lzh"), gzipSize = fs::file_size(base / "joined.gz");
        std::printf("lh5 archive: %8.3f s %10ju bytes\n", lzhTime, lzhSize);
        std::printf("gzip -6:     %8.3f s %10ju bytes\n", gzipTime, gzipSize);
        std::printf("time %.2fx gzip (goal at most 2x), size %+.1f %% (goal at most +10 %%)\n", lzhTime / gzipTime,
                    100.0 * (double(lzhSize) / double(gzipSize) - 1.0));

        const auto extract = [&](const fs::path& to) {
            fs::remove_all(to);
            const unsigned long flushes = files::flushesMade();
            settle();
            const auto from = std::chrono::steady_clock::now();
            lzh::Extract((base / "many.lzh").string(), to.string());
            const double seconds = Seconds(from);
            fs::remove_all(to);
            return std::make_pair(seconds, files::flushesMade() - flushes);
        };
        const auto disk = extract(base / "many-extracted");
        const auto memory = extract(fs::path("/dev/shm") / ("lzh-bench-many-" + std::to_string(getpid())));
        std::printf("%d entries extracted: %8.3f s (%lu syncs) on the disk, %8.3f s in memory: %.2fx (goal at most 3x)\n",
                    entries, disk.first, disk.second, memory.first, disk.first / memory.first);
    };
    round();
    if (!quiet) {
        // The same again while another program writes to the same folder, the floors under the same load.
        const testsupport::BusyDisk disk(base.string());
        busy = &disk;
        std::printf("busy disk: another writer in the same folder\n");
        round();
        busy = nullptr;
        std::printf("at least %.2f GB waiting to be written as each began (goal: the quiet goals)\n",
                    double(least) / double(1u << 30));
    }
    if (argc <= 1) fs::remove_all(base);
    return 0;
}
