#include "shared/store/nextstart.h"

#include "shared/common/apppaths.h"
#include "shared/common/runoutcome.h"
#include "shared/store/casejournal.h"
#include "shared/store/dbaccess.h"
#include "platform/jet/testing/commitfault.h"
#include "shared/store/testing/testdb.h"

#include "platform/files/files.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {
class NextStart : public storetest::DbTest {};
} // namespace

// The start finishes every kind of record through the one list: a commit over two databases
// killed once it had taken effect, a case delete killed once its folder was set aside, a save
// killed before it was written, a flow run's clean-up killed midway and a new condition set cut
// short before it took its name are each finished or undone, and their records go.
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
    EXPECT_TRUE(casejournal::Register(*index, four).durable());
    casejournal::Write(root, {casejournal::Entry::Phase::Written, "data_04.delete", four, casejournal::Entry::Kind::Delete});
    testsupport::WriteFile(caseDir5 + "/Data711.dat", "new, not whole");
    testsupport::WriteFile(caseDir5 + ".save1/Data711.dat", "kept");
    casejournal::Write(root, {casejournal::Entry::Phase::Building, "data_05.save1", {5, "2024/05/02", 2012, "青葉川", 0.1f, 12.3f, 0, "five"}});
    const std::string simulate = apppaths::FillFolders(root).gstrSimulateDir;
    testsupport::WriteFile(runoutcome::Data7311Dat(caseDir5), "earlier");
    testsupport::WriteFile(runoutcome::EarlierRecord(simulate), runoutcome::Data7311Dat(caseDir5) + "\n");
    const std::string setMade = apppaths::GetCaseDir(root, 6) + "/ZvC00001.making-a1B2c3";
    testsupport::WriteFile(setMade + "/ZvC.mdb", "");

    const nextstart::Root start{root, simulate, [&]() -> jet::Database& { return *index; },
                                {file("index.MDB"), file("Master.MDB"), file("work.MDB")}};
    for (const nextstart::Finish finish : nextstart::Kinds())
        EXPECT_EQ(finish(start), std::vector<std::string>());
    EXPECT_EQ(count(*index, "バックアップテーブル"), 0);
    EXPECT_FALSE(fs::exists(caseDir4 + ".delete"));
    EXPECT_EQ(testsupport::ReadFile(caseDir5 + "/Data711.dat"), "kept");
    std::vector<std::string> records = {casejournal::PathOf(root, 4), casejournal::PathOf(root, 5),
                                        runoutcome::EarlierRecord(simulate), runoutcome::Data7311Dat(caseDir5), setMade};
    records.insert(records.end(), marks.begin(), marks.end());
    for (const std::string& record : records)
        EXPECT_FALSE(fs::exists(record)) << record;
}

namespace {

// A save or a delete a kill cut short once its record said so, for the start to finish: a save
// of a new case 5 whose folder is whole beside the previous one set aside, or a delete of case
// 4 whose folder is set aside.
struct CutShort {
    const char* what;
    casejournal::Entry::Kind kind;
    std::int16_t caseNo;
};
const CutShort kCutShort[] = {
    {"a save", casejournal::Entry::Kind::Save, 5},
    {"a delete", casejournal::Entry::Kind::Delete, 4},
};

class CutShortStart : public NextStart {
protected:
    std::string root;
    std::string simulate;
    std::shared_ptr<jet::Database> index;

    void SetUp() override
    {
        NextStart::SetUp();
        root = dir.string();
        simulate = apppaths::FillFolders(root).gstrSimulateDir;
    }
    std::string caseDir(const CutShort& c) const { return apppaths::GetCaseDir(root, c.caseNo); }
    void lay(const CutShort& c)
    {
        index.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        index = make(store::DbKind::Index, "index.MDB");
        const casejournal::RegistryRow row{c.caseNo, "2024/05/02", 2012, "青葉川", 0.1f, 12.3f, 0, "memo"};
        if (c.kind == casejournal::Entry::Kind::Delete) {
            EXPECT_TRUE(casejournal::Register(*index, row).durable());
            testsupport::WriteFile(caseDir(c) + ".delete/Data711.dat", "deleted");
            casejournal::Write(root, {casejournal::Entry::Phase::Written, "data_04.delete", row, c.kind});
        } else {
            testsupport::WriteFile(caseDir(c) + "/Data711.dat", "new");
            testsupport::WriteFile(caseDir(c) + ".save1/Data711.dat", "previous");
            casejournal::Write(root, {casejournal::Entry::Phase::Written, "data_05.save1", row, c.kind});
        }
    }
    std::vector<std::string> start()
    {
        const nextstart::Root records{root, simulate, [&]() -> jet::Database& { return *index; }, {}};
        std::vector<std::string> told;
        for (const nextstart::Finish finish : nextstart::Kinds())
            for (const std::string& text : finish(records))
                told.push_back(text);
        return told;
    }
    // The program closed and started again: the index as the disk holds it.
    void restart()
    {
        index.reset();
        index = jet::Database::open(file("index.MDB"));
    }
    bool registered(const CutShort& c) { return mdlIndexMdb::CaseExists(*index, c.caseNo); }
    // What the action meant is in the index: the save's row, or the delete's row gone.
    bool held(const CutShort& c) { return registered(c) == (c.kind == casejournal::Entry::Kind::Save); }
    bool recordStays(const CutShort& c) const { return fs::exists(casejournal::PathOf(root, c.caseNo)); }
};

bool saysStored(const std::vector<std::string>& told)
{
    return std::any_of(told.begin(), told.end(), [](const std::string& t) { return t.find("保存されました") != std::string::npos; });
}

} // namespace

// A save or a delete the start finishes over a disk that fails the flush of the index's
// commit: after its commit point, the registry change stands, the step is finished and the
// start says what is stored and what the disk reported; before it, nothing is stored, the
// record stays, and the start after finishes it.
TEST_F(CutShortStart, AFinishTheIndexKeptIsToldAndOneItDidNotKeepIsLeftForTheNextStart)
{
    for (const CutShort& c : kCutShort)
        for (const bool afterPoint : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (afterPoint ? ", after the commit point" : ", before the commit point"));
            lay(c);
            std::vector<std::string> told;
            {
                std::optional<jet::testing::FailingCommitFlush> after;
                std::optional<jet::testing::FailingJournalFlush> before;
                if (afterPoint)
                    after.emplace("index.MDB");
                else
                    before.emplace("index.MDB");
                told = start();
            }
            restart();
            EXPECT_EQ(held(c), afterPoint);
            EXPECT_EQ(recordStays(c), !afterPoint);
            const std::string step = "ケース番号" + std::to_string(c.caseNo) + (c.kind == casejournal::Entry::Kind::Save ? "の保存" : "の削除");
            ASSERT_EQ(told.size(), 1u);
            if (afterPoint)
                EXPECT_EQ(told[0], step + "を完了しました。\r\nファイル '" + file("index.MDB") +
                                       "' への変更は保存されました。ただし、その書き込みでディスクがエラーを報告しました。デバイス I/O "
                                       "エラーです。ディスクが直るまでに電源が切れると、この変更が失われることがあります。");
            else
                EXPECT_EQ(told[0].rfind(step + "を完了できません。\r\n", 0), 0u) << told[0];
            EXPECT_TRUE(start().empty());
            restart();
            EXPECT_TRUE(held(c));
            EXPECT_FALSE(recordStays(c));
        }
}

// The same at every file call of the start's finishing: whatever call fails, the start says
// stored only of what the index holds after a restart, a step whose record went is finished
// (the registry and the case folders agree), and the start after finishes what stayed.
TEST_F(CutShortStart, AFinishFailingAtAnyCallLeavesTheRegistryAndTheFoldersAgreeing)
{
    for (const CutShort& c : kCutShort) {
        bool walked = false;
        for (int n = 1; !walked; ++n) {
            SCOPED_TRACE(std::string(c.what) + ", call " + std::to_string(n));
            lay(c);
            std::vector<std::string> told;
            std::string failed;
            {
                jet::testing::FailingFileCall fault(n);
                told = start();
                walked = fault.calls() < n;
                failed = fault.failedCall();
            }
            SCOPED_TRACE(failed);
            restart();
            if (saysStored(told)) {
                EXPECT_TRUE(held(c));
            }
            if (!recordStays(c)) {
                EXPECT_TRUE(held(c));
                EXPECT_EQ(registered(c), fs::exists(caseDir(c)));
            }
            if (walked) {
                EXPECT_TRUE(told.empty()) << "a start without a fault finishes it all, silently";
                EXPECT_FALSE(recordStays(c));
            }
            told = start();
            EXPECT_FALSE(saysStored(told));
            restart();
            EXPECT_TRUE(held(c));
            EXPECT_FALSE(recordStays(c));
            EXPECT_EQ(registered(c), fs::exists(caseDir(c)));
            EXPECT_FALSE(fs::exists(caseDir(c) + (c.kind == casejournal::Entry::Kind::Save ? ".save1" : ".delete")));
        }
    }
}
