#include "shared/store/nextstart.h"

#include "shared/common/apppaths.h"
#include "shared/common/runoutcome.h"
#include "shared/store/casejournal.h"
#include "shared/store/testing/testdb.h"

#include "platform/files/files.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
class NextStart : public storetest::DbTest {};
} // namespace

// The start finishes every kind of record through the one list: a commit over two databases
// killed once it had taken effect, a case delete killed once its folder was set aside, a save
// killed before it was written, and a flow run's clean-up killed midway are each finished or
// undone, and their records go.
TEST_F(NextStart, EveryRecordTheNextStartFinishesGoesThroughTheOneList)
{
    const std::string root = dir.string();
    auto index = make(store::DbKind::Index, "index.MDB");
    make(store::DbKind::Master, "Master.MDB")->close();
    make(store::DbKind::Work, "work.MDB")->close();
    // The first file's held journal is gone (the commit took effect); the other's still waits.
    const std::vector<std::string> marks = {file("Master.MDB.commit"), file("work.MDB.commit"), file("work.MDB-journal.held")};
    for (const std::string& mark : marks)
        testsupport::WriteFile(mark, mark == marks.back() ? "journal" : "Master.MDB\nwork.MDB\n");
    const std::string caseDir4 = apppaths::GetCaseDir(root, 4), caseDir5 = apppaths::GetCaseDir(root, 5);
    testsupport::WriteFile(caseDir4 + ".delete/Data711.dat", "deleted");
    const casejournal::RegistryRow four{4, "2024/05/01", 2010, "青葉川", 0.1f, 12.3f, 0, "four"};
    EXPECT_TRUE(casejournal::Register(*index, four).stored());
    casejournal::Write(root, {casejournal::Entry::Phase::Written, "data_04.delete", four, casejournal::Entry::Kind::Delete});
    testsupport::WriteFile(caseDir5 + "/Data711.dat", "new, not whole");
    testsupport::WriteFile(caseDir5 + ".save1/Data711.dat", "kept");
    casejournal::Write(root, {casejournal::Entry::Phase::Building, "data_05.save1", {5, "2024/05/02", 2012, "青葉川", 0.1f, 12.3f, 0, "five"}});
    const std::string simulate = apppaths::FillFolders(root).gstrSimulateDir;
    testsupport::WriteFile(runoutcome::Data7311Dat(caseDir5), "earlier");
    testsupport::WriteFile(runoutcome::EarlierRecord(simulate), runoutcome::Data7311Dat(caseDir5) + "\n");

    const nextstart::Root start{root, simulate, [&]() -> jet::Database& { return *index; },
                                {file("index.MDB"), file("Master.MDB"), file("work.MDB")}};
    for (const nextstart::Finish finish : nextstart::Kinds())
        EXPECT_EQ(finish(start), std::vector<std::string>());
    EXPECT_EQ(count(*index, "バックアップテーブル"), 0);
    EXPECT_FALSE(fs::exists(caseDir4 + ".delete"));
    EXPECT_EQ(testsupport::ReadFile(caseDir5 + "/Data711.dat"), "kept");
    std::vector<std::string> records = {casejournal::PathOf(root, 4), casejournal::PathOf(root, 5),
                                        runoutcome::EarlierRecord(simulate), runoutcome::Data7311Dat(caseDir5)};
    records.insert(records.end(), marks.begin(), marks.end());
    for (const std::string& record : records)
        EXPECT_FALSE(fs::exists(record)) << record;
}
