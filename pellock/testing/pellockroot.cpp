/*
 * Builds a throwaway data root on disk and connects a program state to it. The constructor makes
 * the folders, the settings entry and the three databases; open() must follow before the state's
 * databases are used. The settings folder is passed in an environment variable, which belongs to
 * the whole process, so the root built last decides it.
 */
#include "pellock/testing/pellockroot.h"

#include "platform/files/files.h"
#include "pellock/rules/registration/modulemain.h"
#include "fixtures/river/river.h"
#include "shared/store/schema.h"
#include "platform/settings/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pellocktest {

PellockRoot::PellockRoot(bool withRiverSystem) : root(dir.str() + "/root")
{
    for (const std::string& folder : {root + "/Master", root + "/河道データ/WorkData", root + "/Bin", dir.str() + "/win"})
        EXPECT_TRUE(files::makeDirectories(folder)) << folder;
    ::setenv("VALMORA_WINDIR", (dir.str() + "/win").c_str(), 1);
    EXPECT_TRUE(settings::writeString("davidaz.ini", "DUZOZ", "ROOT_DIR", root));
    if (withRiverSystem)
        fixture::createRiverMaster(root + "/Master/Master.mdb");
    else
        store::createDatabase(store::DbKind::Master, root + "/Master/Master.mdb");
    store::createDatabase(store::DbKind::Result, root + "/河道データ/WorkData/Result.mdb");
    store::createDatabase(store::DbKind::Exchange, root + "/Master/Exchange.mdb");
}

void PellockRoot::open()
{
    // OpenDatabases receives nothing but the state, so the root has to be in it first.
    state.gstrRootDir = root;
    ModuleMain::OpenDatabases(state);
    state.gstrLastDir = dir.str();
}

void PellockRoot::exec(jet::Database& db, const std::string& sql)
{
    db.execute(sql);
}

std::string PellockRoot::dump(jet::Database& db, const std::string& table)
{
    // A fixed row order lets two dumps be compared as plain strings.
    auto rs = db.openRecordset("SELECT * FROM " + jet::quoteName(table) + " ORDER BY rowid", jet::RecordsetType::Snapshot);
    std::string out;
    for (; !rs.isEOF(); rs.MoveNext()) {
        for (int i = 0; i < rs.fieldCount(); ++i)
            out += (i ? "|" : "") + rs.field(i).toString();
        out += "\n";
    }
    return out;
}

} // namespace pellocktest
