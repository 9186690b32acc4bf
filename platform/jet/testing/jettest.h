#pragma once
// The database layer's tests' scratch folder and river tables.
#include "platform/files/discard.h"
#include "platform/jet/jet.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace jettest {

class JetTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"jet_test"};
    std::filesystem::path dir = scratch.path();
    std::string file(const std::string& name) const { return (dir / name).string(); }

    // A river table in Jet types: id key, name, a SINGLE distance, a DOUBLE and a memo.
    std::shared_ptr<jet::Database> riverDb(const std::string& name)
    {
        auto db = jet::Database::create(file(name));
        jet::createTable(*db, "河川",
                    {{"レコード情報", "LONG"}, {"支流名", "TEXT(19)"}, {"距離標", "SINGLE"}, {"標高", "DOUBLE"},
                     {"メモ", "TEXT(255)"}},
                    {"レコード情報"});
        return db;
    }
    void addRiver(jet::Database& db, int id, const std::string& name, double km)
    {
        db.execute("INSERT INTO 河川 (レコード情報, 支流名, 距離標) VALUES (?, ?, ?)", {id, name, km});
    }
    // A river database grown to 2000 rows of names `width` long, cut back to `kept` (free
    // pages for a compaction to drop) and holding a saved query; returns its path.
    std::string thinnedRiverDb(const std::string& name, int width, int kept)
    {
        auto db = riverDb(name);
        {
            jet::Transaction trans(*db);
            for (int id = 1; id <= 2000; ++id)
                addRiver(*db, id, std::string(std::size_t(width), 'x'), id);
            discard(trans.commit(), DiscardReason::CheckedByTheTest);
        }
        db->execute("DELETE FROM 河川 WHERE レコード情報 > ?", {kept});
        db->createQueryDef("Q_kept", "SELECT * FROM 河川");
        return file(name);
    }
    long count(jet::Database& db, const std::string& table)
    {
        return long(db.scalar("SELECT COUNT(*) FROM " + jet::quoteName(table)).toLong());
    }
};

} // namespace jettest
