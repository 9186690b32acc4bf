// Times the import of a flow distribution file of 10,000 records into a new data root:
// checking pass, deleter and store pass in one transaction.
#include "platform/text/cp932.h"
#include "pellock/rules/registration/flowdistribution.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"
#include "pellock/rules/registration/riverfile.h"
#include "shared/store/schema.h"
#include "platform/msg/unattended.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// "small": 100 records.
int main(int argc, char** argv)
{
    const int Records = argc > 1 && std::string(argv[1]) == "small" ? 100 : 10000;
    namespace fs = std::filesystem;
    msg::Unattended boxes; // questions are answered yes; any other box is a fault of the run
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("pellock-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "Master");
    fs::create_directories(root / "河道データ/WorkData");
    fs::create_directories(root / "Bin");
    store::createDatabase(store::DbKind::Master, (root / "Master/Master.mdb").string());
    store::createDatabase(store::DbKind::Result, (root / "河道データ/WorkData/Result.mdb").string());
    store::createDatabase(store::DbKind::Exchange, (root / "Master/Exchange.mdb").string());

    const std::string file = (root / "ryuryo.txt").string();
    {
        std::ofstream out(file, std::ios::binary);
        // Each range starts where the one before ends: record 0 runs from 0 to 0.05, record 1 from
        // 0.05 to 0.10, so no two records share a start.
        for (int i = 0; i < Records; ++i)
            out << "0" << riverfile::RiverField("AOBA") << riverfile::Real10(i * 0.05f, {}) << riverfile::Real10((i + 1) * 0.05f, {})
                << riverfile::Real10(800, {}) << riverfile::Real10(9.85f, {}) << "\r\n";
    }

    pellock::PellockState state;
    state.gstrRootDir = root.string();
    ModuleMain::OpenDatabases(state);
    pellock::FlowDistributionImport kind;
    pellock::ImportDialogRules dialog(state, kind, [](const std::string&) {});
    // The same file goes in twice under the same river name: the first run meets a new database,
    // the second has to replace the rows of the first.
    for (int run = 1; run <= 2; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        dialog.cmdOK_Click(file, "AOBA");
        boxes.check("the import");
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("import %d of %d records (%s): %.3f s\n", run, Records, run == 1 ? "new river" : "replacing", s);
    }
    // Counted after both runs, so the total must still be one file's worth: 10,000, where rows
    // left over from the first run would make it 20,000.
    const long stored = long(state.gdbMaster->scalar("SELECT COUNT(*) FROM 流量配分テーブル").toLong());
    std::printf("stored ranges: %ld\n", stored);
    // The three database files lie under root, so they are closed before the folder is deleted.
    state.gdbMaster->close();
    state.gdbResult->close();
    state.gdbExchange->close();
    fs::remove_all(root);
    // The exit code is 0 only when the stored count equals the records written, so a script can
    // tell a wrong import from a slow one.
    return stored == Records ? 0 : 1;
}
