#include "valmora/calc/document/doc.h"
#include "platform/files/replace.h"

#include "platform/msg/testing/msg_script.h"
#include "shared/store/testing/testdb.h"

#include <fstream>

namespace {

struct FakeKasen : clsKasenMaster {
    std::vector<std::string> calls;
    std::int16_t saveResult = 0;
    bool changed = false;
    std::int16_t DBLoad(std::int16_t n) override
    {
        calls.push_back("load " + std::to_string(n));
        return 0;
    }
    std::int16_t DBSave(std::int16_t n, files::BatchedFlushes&) override
    {
        calls.push_back("save " + std::to_string(n));
        return saveResult;
    }
    bool Updated() const override { return changed; }
};

class Document : public storetest::DbTest {
protected:
    std::shared_ptr<jet::Database> index;
    std::shared_ptr<FakeKasen> kasen = std::make_shared<FakeKasen>();
    void SetUp() override
    {
        DbTest::SetUp();
        index = make(store::DbKind::Index, "index.MDB");
        index->execute("INSERT INTO 計算区間測量年度テーブル VALUES ('青葉川', 0.5, 10, 2010, 0, 1)");
        index->execute("INSERT INTO 計算区間測量年度テーブル VALUES ('白沢川', 0, 3, 2010, 0, 1)");
        for (auto [n, kind] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{3, 2}})
            index->execute("INSERT INTO バックアップテーブル (ケース番号, 断面種類) VALUES (?, ?)", {n, kind});
    }
};

TEST_F(Document, CaseFolderFiles)
{
    clsCaseNo c("/r");
    struct Case {
        std::int16_t n;
        std::string path;
    } cases[] = {{9, "/r/河道データ/data_09/input.jkn"}, {10, "/r/河道データ/data_10/input.jkn"}, {30, "/r/河道データ/data_30/input.jkn"}};
    for (const auto& x : cases) {
        c.gintCaseNo = x.n;
        EXPECT_EQ(c.InputFileName(), x.path);
    }
    EXPECT_EQ(c.Path_Kasen(), "/r/河道データ/data_30/Kasen.mdb");
    EXPECT_EQ(c.Data7311RDatFileName(), "/r/河道データ/data_30/data7311r.dat");
}

TEST_F(Document, ConstructionTakesTheMainRiverOfTheReach)
{
    clsDoc doc(*index, dir.string(), kasen);
    EXPECT_EQ(kasen->HonryuName, "青葉川");
    EXPECT_EQ(kasen->KukanMin, 0.5f);
    EXPECT_EQ(kasen->KukanMax, 10.0f);
    EXPECT_EQ(doc.CaseNumber(), 0);
    EXPECT_EQ(doc.Result.FutouParam.PlantDeadAreaEnabled, 1);
    auto work = make(store::DbKind::Work, "work.MDB");
    work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名) VALUES (1, '白沢川', '青葉川')");
    EXPECT_FALSE(clsDoc::Honsen(*work, "青葉川"));
    EXPECT_TRUE(clsDoc::Honsen(*work, "白沢川"));
    EXPECT_TRUE(clsDoc::Honsen(*work, "x' OR '1'='1")) << "the name is a value";

    // Nothing loaded: the box, and the river database keeps an empty name.
    index->execute("DELETE FROM 計算区間測量年度テーブル");
    auto other = std::make_shared<FakeKasen>();
    msg::ScriptedMessages boxes;
    clsDoc empty(*index, dir.string(), other);
    EXPECT_EQ(other->HonryuName, "");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("ErrorHandler_Honryu"), std::string::npos);
    // A document without a river database, as a result list makes, needs no reach.
    clsDoc listed(*index, dir.string(), nullptr);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(Document, SerializeInTakesKindAndOptionsOfTheCase)
{
    // The open document of a reach read takes the reach's kind, not the register's.
    OpenCase reach;
    reach.ReachRead(SectionKind::Present);
    clsDoc open(*index, dir.string(), kasen, &reach);
    EXPECT_EQ(open.SerializeIn(0), 0);
    EXPECT_EQ(open.DanmenKind, SectionKind::Present) << "case 0 leaves the kind to the caller";
    EXPECT_EQ(kasen->calls, (std::vector<std::string>{"load 0"}));

    clsDoc doc(*index, dir.string(), kasen);

    struct Case {
        std::int16_t n;
        std::optional<SectionKind> kind;
        std::string text;
    } cases[] = {{1, SectionKind::Planned, "計画"}, {2, SectionKind::Present, "現況"}, {3, std::nullopt, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(doc.SerializeIn(c.n), 0) << c.n;
        EXPECT_EQ(doc.DanmenKind, c.kind) << c.n;
        EXPECT_EQ(doc.DanmenKindString(), c.text);
    }

    std::filesystem::create_directories(dir / "河道データ" / "data_02");
    std::ofstream(dir / "河道データ" / "data_02" / "result.PRM", std::ios::binary) << "1\r\n0\r\n1\r\n0\r\n1\r\n";
    EXPECT_EQ(doc.SerializeIn(2), 0);
    EXPECT_EQ(doc.Result.FutouParam.AdjustQuantity, 1);
    EXPECT_EQ(doc.Result.FutouParam.PlantDeadAreaEnabled, 0);
    EXPECT_EQ(doc.Result.RyukaUnitParam.HyokaTakasa, 1);

    // Not registered: the reader's one warning, and the document loads nothing rather than
    // take a kind it did not read.
    msg::ScriptedMessages boxes;
    const std::size_t loads = kasen->calls.size();
    EXPECT_EQ(doc.SerializeIn(7), -1);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(kasen->calls.size(), loads);
}

TEST_F(Document, SerializeOutAndTheChangedFlag)
{
    clsDoc doc(*index, dir.string(), kasen);
    doc.setUpdated(true);
    kasen->saveResult = -1;
    files::BatchedFlushes batch; // a case save's flushes, which these checks do not need
    EXPECT_EQ(doc.SerializeOut(5, batch), -1);
    EXPECT_EQ(doc.CaseNumber(), 5) << "taken also after a failure";
    EXPECT_FALSE(doc.Updated());
    kasen->changed = true;
    EXPECT_TRUE(doc.Updated()) << "a changed river database changes the document";

    // A short-lived document of a saved case touches no river database.
    clsDoc reader(*index, dir.string(), nullptr);
    EXPECT_EQ(reader.SerializeIn(2), 0);
    EXPECT_FALSE(reader.Updated());
}

// A save writes the open document into a case before that case is the open one: the
// document's number stays the open case's, whether the write succeeded or not, until the
// registered save moves the open case.
TEST_F(Document, TheOpenDocumentWritesAnotherCaseWithoutBecomingIt)
{
    OpenCase open;
    open.Opened(2, SectionKind::Present);
    clsDoc doc(*index, dir.string(), kasen, &open);
    files::BatchedFlushes batch; // a case save's flushes, which these checks do not need
    for (const std::int16_t result : {0, -1}) {
        kasen->saveResult = result;
        EXPECT_EQ(doc.SerializeOut(5, batch), result);
        EXPECT_EQ(doc.CaseNumber(), 2) << result;
    }
    EXPECT_EQ(kasen->calls, (std::vector<std::string>{"save 5", "save 5"}));
    const auto caseDir = [&](const char* nn) { return dir / "河道データ" / (std::string("data_") + nn); };
    std::filesystem::create_directories(caseDir("05"));
    doc.Result.FutouParam.AdjustQuantity = 1;
    doc.Result.SerializeOut2(5);
    EXPECT_TRUE(std::filesystem::exists(caseDir("05") / "Result.prm"));
    EXPECT_FALSE(std::filesystem::exists(caseDir("02") / "Result.prm"));

    open.SavedAs(5);
    EXPECT_EQ(doc.CaseNumber(), 5);
    EXPECT_EQ(doc.DanmenKind, SectionKind::Present);
    EXPECT_EQ(std::filesystem::path(doc.Result.Path()), caseDir("05") / "Result.prm");
}

} // namespace
