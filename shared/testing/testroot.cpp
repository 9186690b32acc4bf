/*
 * Builds a data root and a Windows directory in a scratch folder, points VALMORA_WINDIR at the
 * latter, drops the master or work database on request, and seeds two index tables.
 */
#include "shared/testing/testroot.h"

#include "shared/common/apppaths.h"
#include "setup/testing/templateroot.h"
#include "platform/files/files.h"
#include "platform/jet/jet.h"


#include <cstdlib>

namespace fs = std::filesystem;

TestRoot::TestRoot(const std::string& name, Databases databases) : scratch("valmora_shell_" + name)
{
    windir = scratch / "windows";
    root = scratch / "root";
    ::setenv("VALMORA_WINDIR", windir.c_str(), 1);
    // The layout comes first, since the removals and inserts below act on the files it puts there.
    setup::layOutFromTemplate({root.string(), "", windir.string()});

    const std::string r = root.string();
    if (databases == NoMaster)
        fs::remove(files::resolve(apppaths::GetMasterMdbPath(r)));
    if (databases == NoWork)
        fs::remove(files::resolve(apppaths::GetWorkMdbPath(r)));
    // Rows left from an earlier run, which start-up empties.
    auto index = jet::Database::open(files::resolve(apppaths::GetIndexMdbPath(r)));
    index->execute("INSERT INTO 計算区間テーブル (支流河川名, 区間始点) VALUES (?, ?)", {"本川", 1.5});
    index->execute("INSERT INTO 一覧表テーブル (支流名) VALUES (?)", {"本川"});
}

