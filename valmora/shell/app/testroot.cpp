/*
 * Builds a temporary folder tree with the settings entry and databases that shell tests run on.
 * The two paths stay in windir and root for the test to use.
 */
#include "testroot.h"

#include "apppaths.h"
#include "files.h"
#include "jet.h"
#include "settings.h"

#include <cstdlib>

namespace fs = std::filesystem;

TestRoot::TestRoot(const std::string& name, Databases databases)
{
    const fs::path base = fs::temp_directory_path() / ("valmora_shell_" + name);
    // Files left by an earlier run would make the test depend on it. Two roots of the same name
    // share this folder, so the later one wipes the earlier.
    fs::remove_all(base);
    windir = base / "windows";
    root = base / "root";
    fs::create_directories(windir);
    for (const char* folder : {"Master", "河道データ/WorkData", "simulate", "Bin"})
        fs::create_directories(root / folder);
    ::setenv("VALMORA_WINDIR", windir.c_str(), 1);
    settings::writeString("davidaz.ini", "DUZOZ", "ROOT_DIR", root.string());

    const std::string r = root.string();
    // NoMaster and NoWork each leave out one database only; the index and result databases are
    // made in every case.
    if (databases != NoMaster)
        jet::Database::create(files::resolve(KadoComm::GetMasterMdbPath(r)));
    if (databases != NoWork) {
        auto work = jet::Database::create(files::resolve(KadoComm::GetWorkMdbPath(r)));
        jet::createTable(*work, "支流条件テーブル", {{"支流名", "TEXT(19)"}, {"合流点", "SINGLE"}});
    }
    auto index = jet::Database::create(files::resolve(KadoComm::GetIndexMdbPath(r)));
    jet::createTable(*index, "計算区間テーブル", {{"支流河川名", "TEXT(19)"}, {"区間始点", "SINGLE"}});
    jet::createTable(*index, "一覧表テーブル", {{"支流名", "TEXT(19)"}});
    jet::createTable(*index, "水位編集テーブル", {{"水位", "SINGLE"}});
    jet::createTable(*index, "計画座標編集テーブル", {{"距離", "SINGLE"}});
    jet::createTable(*index, "現況座標編集テーブル", {{"距離", "SINGLE"}});
    jet::createTable(*index, "計算区間測量年度テーブル", {{"支流河川名", "TEXT(19)"}});
    // One river, 本川, starting at 1.5, is in both the reach table and the list table; the other
    // tables stay empty.
    index->execute("INSERT INTO 計算区間テーブル (支流河川名, 区間始点) VALUES (?, ?)", {"本川", 1.5});
    index->execute("INSERT INTO 一覧表テーブル (支流名) VALUES (?)", {"本川"});
    jet::Database::create(files::resolve(KadoComm::GetResultMdbPath(r)));
}
