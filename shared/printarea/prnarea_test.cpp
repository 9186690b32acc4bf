#include "shared/printarea/page.h"
#include "shared/printarea/prnarea.h"

#include "platform/jet/jet.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

PrintAreaValues sample()
{
    PrintAreaValues v;
    v.gintAutoScale = 0;
    v.gsngDistBegin = -2.5f;
    v.gsngDistEnd = 12.6f;
    v.gsngRyuuryouMax = 120.25f;
    v.gsngRyuuryouMin = 0.1f;
    v.gintKeisanSuii = 1;
    v.gintKeikakuDakaSuii = 1;
    v.gintSaganGY = 0;
    v.gintSaganG = 1;
    v.gintUganGY = 1;
    v.gintUganG = 1;
    v.gintKasyouDaka = 1;
    v.gintEnergyKoubai = 0;
    v.gintKonsekiSuii = 1;
    v.gintSyokusei = 1;
    v.gintKouzoubutuMeisyou = 1;
    return v;
}

} // namespace

TEST(PrintArea, EachFileHasTheLayoutTheEnginesRead)
{
    testsupport::ScratchDir dir;
    clsPrnArea area(dir.str());
    static_cast<PrintAreaValues&>(area) = sample();
    msg::ScriptedMessages messages;
    EXPECT_EQ(area.PrnAreaWrite_SuiiJyuudanZu(), 0);
    EXPECT_EQ(area.PrnAreaWrite_SuiiOudanZu(), 0);
    EXPECT_EQ(area.PrnAreaWrite_RyukaNouryokuZu(), 0);
    EXPECT_EQ(area.PrnAreaWrite_DanmenTokuseiZu(), 0);
    EXPECT_TRUE(messages.shown().empty());

    const std::string range = "    -2.500    12.600\r\n";
    // Flags in the engines' order: structures before the energy line.
    EXPECT_EQ(ReadFile(dir / "prnarea1.dat"), range + "   120.250     0.100\r\n1101111101\r\n0\r\n");
    EXPECT_EQ(ReadFile(dir / "prnarea2.dat"), range + "1\r\n0\r\n");
    EXPECT_EQ(ReadFile(dir / "prnarea3.dat"), range + "   120.250     0.100\r\n1\r\n0\r\n");
    EXPECT_EQ(ReadFile(dir / "prnarea4.dat"), range + "0\r\n");

    // Read back into a fresh object, every value as written.
    clsPrnArea back(dir.str());
    EXPECT_EQ(back.PrnAreaRead_SuiiJyuudanZu(), 0);
    EXPECT_EQ(back.PrnAreaRead_SuiiOudanZu(), 0);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FLOAT_EQ(back.gsngDistBegin, -2.5f);
    EXPECT_FLOAT_EQ(back.gsngDistEnd, 12.6f);
    EXPECT_FLOAT_EQ(back.gsngRyuuryouMax, 120.25f);
    EXPECT_FLOAT_EQ(back.gsngRyuuryouMin, 0.1f);
    EXPECT_EQ(back.gintSaganGY, 0);
    EXPECT_EQ(back.gintKouzoubutuMeisyou, 1);
    EXPECT_EQ(back.gintEnergyKoubai, 0);
    EXPECT_EQ(back.gintKonsekiSuii, 1);
    EXPECT_EQ(back.gintSyokusei, 1);
    EXPECT_EQ(back.gintAutoScale, 0);
}

// A print area that cannot be written whole (a full disk) keeps the old file, leaves nothing
// beside it and says why, naming the file.
TEST(PrintArea, AWriteOntoAFullDiskKeepsTheOldFileAndSaysWhy)
{
    testsupport::ScratchDir dir;
    clsPrnArea area(dir.str());
    static_cast<PrintAreaValues&>(area) = sample();
    msg::ScriptedMessages messages;
    ASSERT_EQ(area.PrnAreaWrite_SuiiJyuudanZu(), 0);
    const std::string before = ReadFile(dir / "prnarea1.dat");
    area.gsngDistBegin = 1.5f;
    {
        testsupport::FileSizeLimit nearlyFull(10);
        EXPECT_NE(area.PrnAreaWrite_SuiiJyuudanZu(), 0);
    }
    EXPECT_EQ(ReadFile(dir / "prnarea1.dat"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_NE(messages.last().prompt.find("prnarea1.dat' に書き込めません。ディスクの空き領域が不足しています。"), std::string::npos)
        << messages.last().prompt;
}

TEST(PrintArea, Real10FieldsAndValuesTooWideForThem)
{
    // Written: the value as the engines read it back; none when its field cannot hold it.
    struct Case {
        float value;
        const char* text;
        bool fits;
        std::optional<float> written;
    } cases[] = {
        {-2.5f, "    -2.500", true, -2.5f},
        {0.0f, "     0.000", true, 0.0f},
        {999999.9f, "999999.875", true, 999999.875f},
        {1e6f, "1000000.000", false, std::nullopt},
        {-99999.9f, "-99999.898", true, -99999.898f},
        {-1e5f, "-100000.000", false, std::nullopt},
        // Not 0, yet written as 0: the engine would plot from 0.
        {0.0004f, "     0.000", true, std::nullopt},
        {-0.0004f, "    -0.000", true, std::nullopt},
        {0.0005f, "     0.001", true, 0.001f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clsPrnArea::FormatReal10(c.value), c.text) << c.value;
        EXPECT_EQ(clsPrnArea::FitsReal10(c.value), c.fits) << c.value;
        EXPECT_EQ(clsPrnArea::Written(c.value), c.written) << c.value;
    }

    // A value that would shift the second field, or that it would write as 0, is not
    // written: the old file stays whole.
    for (const auto& [max, min] : {std::pair{1e6f, 0.0f}, std::pair{0.0004f, 0.0001f}}) {
        testsupport::ScratchDir dir;
        WriteFile(dir / "prnarea3.dat", "old\r\n");
        clsPrnArea area(dir.str());
        area.gsngRyuuryouMax = max;
        area.gsngRyuuryouMin = min;
        msg::ScriptedMessages messages;
        EXPECT_EQ(area.PrnAreaWrite_RyukaNouryokuZu(), 1) << max;
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().title, "警告");
        EXPECT_EQ(messages.last().prompt.rfind("clsPrnArea.PrnAreaWrite_RyukaNouryokuZu", 0), 0u);
        EXPECT_EQ(ReadFile(dir / "prnarea3.dat"), "old\r\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

TEST(PrintArea, AFailedReadFailsAndKeepsTheValuesAsTheyWere)
{
    testsupport::ScratchDir dir;
    clsPrnArea area(dir.str());
    area.gsngDistEnd = 7;
    area.gsngRyuuryouMin = 7;
    area.gintKeisanSuii = 7;
    area.gintAutoScale = 7;
    msg::ScriptedMessages messages;

    // Missing file: warning, nothing changed.
    EXPECT_EQ(area.PrnAreaRead_SuiiJyuudanZu(), 1);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().prompt.rfind("clsPrnArea.PrnAreaRead_SuiiJyuudanZu\r\n53 : ", 0), 0u);
    EXPECT_EQ(area.gintKeisanSuii, 7);

    // Ranges read, then a flag line too short: nothing of the file is taken, so a writer that
    // followed could not store half of it.
    WriteFile(dir / "prnarea1.dat", "     1.000     2.000\n    10.000     5.000\n11\n1\n");
    EXPECT_EQ(area.PrnAreaRead_SuiiJyuudanZu(), 1);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_FLOAT_EQ(area.gsngDistEnd, 7.0f);
    EXPECT_FLOAT_EQ(area.gsngRyuuryouMin, 7.0f);
    EXPECT_EQ(area.gintKeisanSuii, 7);
    EXPECT_EQ(area.gintAutoScale, 7);

    // A range line that does not convert: one box, the read's warning with the cause.
    WriteFile(dir / "prnarea4.dat", "     abc       2.000\r\n1\r\n");
    EXPECT_EQ(area.PrnAreaRead_DanmenTokuseiZu(), 1);
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.last().prompt.rfind("clsPrnArea.PrnAreaRead_DanmenTokuseiZu\r\n13 : ", 0), 0u);
    EXPECT_EQ(area.gintAutoScale, 7);
}

TEST(PageFile, OnePagePerRiverOfTheCaseAndSearch)
{
    testsupport::ScratchDir root;
    fs::create_directories(root / "simulate");
    fs::create_directories(root / "河道データ" / "data_03");
    {
        auto db = jet::Database::create((root / "河道データ" / "data_03" / "data_03.MDB").string());
        db->execute("CREATE TABLE 支流条件テーブル (支流河川名 TEXT(19), 区間始点 SINGLE, 区間終点 SINGLE)");
        db->execute("INSERT INTO 支流条件テーブル VALUES ('青葉川', 0, 12.6)");
        db->execute("INSERT INTO 支流条件テーブル VALUES ('白沢川', 0.1, 3.3)");
        db->execute("INSERT INTO 支流条件テーブル VALUES ('黒川', 10, 15.5)");
    }
    clsPage page(root.str());
    msg::ScriptedMessages messages;
    ASSERT_EQ(page.FileOut(3), 0);
    EXPECT_EQ(ReadFile(root / "simulate" / "page"), "1,0,12.6\r\n2,0.1,3.3\r\n3,10,15.5\r\n");

    float begin = -1, end = -1;
    EXPECT_EQ(page.Search(2, begin, end), 0);
    EXPECT_FLOAT_EQ(begin, 0.1f);
    EXPECT_FLOAT_EQ(end, 3.3f);
    EXPECT_EQ(page.Search(4, begin, end), 2);
    EXPECT_FLOAT_EQ(begin, 0.1f); // unchanged when not found
    EXPECT_TRUE(messages.shown().empty());

    WriteFile(root / "simulate" / "page", "");
    EXPECT_EQ(page.Search(1, begin, end), 2);

    // A case without its database: the box, and the page file as it was.
    WriteFile(root / "simulate" / "page", "1,5,6\r\n");
    EXPECT_EQ(page.FileOut(4), 1);
    EXPECT_EQ(ReadFile(root / "simulate" / "page"), "1,5,6\r\n");
    fs::remove(root / "simulate" / "page");
    EXPECT_EQ(page.Search(1, begin, end), 1);
    ASSERT_EQ(messages.shown().size(), 2u);
    for (const auto& shown : messages.shown())
        EXPECT_NE(shown.prompt.find("clsPage.PageFile"), std::string::npos);
}
