/*
 * SetUp makes the scratch directory and stores its path in dir, which file() and make() build on.
 * A derived fixture that overrides SetUp must therefore call DbTest::SetUp first.
 */
#pragma once
// A fresh folder per test with installed databases made on demand.
#include "shared/store/schema.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace storetest {

class DbTest : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::ScratchDir> scratch;
    std::filesystem::path dir;
    void SetUp() override
    {
        scratch = std::make_unique<testsupport::ScratchDir>("store");
        dir = scratch->path();
    }
    void TearDown() override { scratch.reset(); }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::shared_ptr<jet::Database> make(store::DbKind kind, const std::string& name)
    {
        // The database is created on disk first, then opened by the same path.
        store::createDatabase(kind, file(name));
        return jet::Database::open(file(name));
    }
    static long count(jet::Database& db, const std::string& table)
    {
        // The name is joined into the SQL text, hence the quoting.
        return long(db.scalar("SELECT COUNT(*) FROM " + jet::quoteName(table)).toLong());
    }
};

} // namespace storetest
