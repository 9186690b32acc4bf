#pragma once
// The fixture river system in a master database beside installed index and result
// databases, with the calculation ranges over them.
#include "shared/store/keisankukan.h"
#include "fixtures/river/river.h"
#include "shared/store/testing/testdb.h"

namespace storetest {

class RangeTest : public DbTest {
protected:
    std::shared_ptr<jet::Database> master, index, result;
    std::unique_ptr<clsKeisanKukan> ranges;
    void SetUp() override
    {
        DbTest::SetUp();
        fixture::createRiverMaster(file("Master.MDB"));
        master = jet::Database::open(file("Master.MDB"));
        index = make(store::DbKind::Index, "index.MDB");
        result = make(store::DbKind::Result, "result.MDB");
        ranges = std::make_unique<clsKeisanKukan>(
            clsKeisanKukan::Databases{master.get(), index.get(), result.get()});
    }
};

} // namespace storetest
