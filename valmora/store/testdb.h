/*
 * Gives each test an empty folder of its own under the system's temporary directory, creates
 * databases there by kind, and removes the folder when the test ends.
 */
#pragma once
// A fresh folder per test with installed databases made on demand.
#include "schema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace storetest {

class DbTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override
    {
        // Process id and test name together keep test processes that run at the same time apart.
        dir = std::filesystem::temp_directory_path() /
              ("store_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run may have left a folder of the same name, as process ids are reused.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::shared_ptr<jet::Database> make(store::DbKind kind, const std::string& name)
    {
        store::createDatabase(kind, file(name));
        return jet::Database::open(file(name));
    }
    static long count(jet::Database& db, const std::string& table)
    {
        return long(db.scalar("SELECT COUNT(*) FROM " + jet::quoteName(table)).toLong());
    }
};

} // namespace storetest
