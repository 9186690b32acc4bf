#include "pellock/rules/registration/structure.h"

#include "pellock/rules/correction/kouzou.h"
#include "shared/common/testing/quantityprobes.h"

#include "platform/text/cp932.h"
#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "pellock/rules/registration/riverfile.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using pellocktest::KindFiles;

// A weir's crest of 20 m stands above the fixture's beds (5 m + 1 m/km) where it has sections.
const std::string kSevenItems = "    20.000     2.000     3.000     4.000     5.000     6.000         7";

std::string identity(const std::string& name, const std::string& distance, const std::string& type)
{
    return "0" + riverfile::RiverField(fixture::kMainRiver) + cp932::padRight(name, 20) + distance + type;
}

// 構造物フラグ and the seven items of each stored structure of the river, by distance.
std::string stored(jet::Database& m)
{
    auto rs = m.openRecordset("SELECT 距離標, 構造物フラグ, 構造物名, 項目１, 項目２, 項目３, 項目４, 項目５, 項目６, 項目７ "
                              "FROM 河川マスターテーブル JOIN 河川構造物テーブル USING (レコード情報) WHERE 支流名 = ? "
                              "ORDER BY 距離標, レコード情報",
                              jet::RecordsetType::Snapshot, {fixture::kMainRiver});
    std::string out;
    for (; !rs.isEOF(); rs.MoveNext()) {
        for (int i = 0; i < rs.fieldCount(); ++i)
            out += (i ? "|" : "") + rs.field(i).toString();
        out += "\n";
    }
    return out;
}

TEST(Structure, EachTypeKeepsTheItemsItUses)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::StructureImport kind;
    const std::string tenWide = "十字の名前の構造物堰";
    const std::string path =
        f.Write("kouzou.txt", {identity("堰", "     1.000", "         1"), kSevenItems,
                               identity("橋", "     2.000", "         2"), kSevenItems,
                               identity("落差", "     3.000", "         4"), kSevenItems,
                               identity("床止め", "     4.000", "         5"), kSevenItems,
                               identity(tenWide, "     5.000", "         0"), kSevenItems});
    ASSERT_EQ(cp932::fromUtf8(identity(tenWide, "     5.000", "         0")).find("     5.000"), 40u);
    ASSERT_TRUE(f.Import(kind, path, fixture::kMainRiver));
    EXPECT_EQ(stored(f.master()), "1|1|堰|20|2|3|4|5|0|0\n"
                                  "2|2|橋|20|2|3|4|0|0|7\n"
                                  "3|4|落差|20|2|0|0|0|0|0\n"
                                  "4|5|床止め|20|2|3|4|5|6|7\n"
                                  "5|0|" + tenWide + "|20|2|3|4|5|6|7\n");

    // The bed sill goes out with its seven items and the name keeps its 20 bytes.
    const auto lines = f.Export(pellock::WriteKouzou, fixture::kMainRiver);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[6], identity("床止め", "     4.000", "         5"));
    EXPECT_EQ(lines[7], kSevenItems);
    EXPECT_EQ(cp932::fromUtf8(lines[8]).substr(40, 10), "     5.000");
}

TEST(Structure, UpdateRetypesTheStructureAtTheDistanceAndRestoresAMissingRow)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::StructureImport kind;
    const std::int64_t weir = f.master().scalar("SELECT レコード情報 FROM 河川構造物テーブル WHERE 構造物名 = '青葉堰'").toLong();
    const std::int64_t sill = f.master().scalar("SELECT レコード情報 FROM 河川構造物テーブル WHERE 構造物名 = '中島床止め'").toLong();
    f.master().execute("DELETE FROM 河川構造物テーブル WHERE レコード情報 = ?", {sill});
    ASSERT_TRUE(f.Import(kind, f.Write("kouzou.txt", {identity("新橋", "     9.000", "         2"), kSevenItems,
                                                      identity("新床止め", "     5.000", "         5"), kSevenItems}),
                         ""));
    EXPECT_EQ(f.master().scalar("SELECT 構造物名 || 構造物フラグ || 項目７ FROM 河川構造物テーブル WHERE レコード情報 = ?", {weir})
                  .toString(),
              "新橋27");
    EXPECT_EQ(f.master().scalar("SELECT 構造物名 FROM 河川構造物テーブル WHERE レコード情報 = ?", {sill}).toString(), "新床止め");
}

// A pier's unread columns may hold anything.
TEST(Structure, APiersUnreadColumnsAreNotChecked)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::StructureImport kind;
    EXPECT_TRUE(f.Import(kind, f.Write("c.txt", {identity("橋", "     1.000", "         2"),
                                                  "     1.000     2.000     3.000     4.000   abc     def             7"}),
                         fixture::kMainRiver));
}

// The ten columns with three decimals of the structure file hold no 1000000, and a drag
// coefficient or a gradient below 0 has no meaning: a weir's gradients, a pier's and a
// submerged bridge's drag coefficients are refused as their boxes refuse them.
TEST(Structure, ACoefficientTheStructureFileCannotWriteIsRefused)
{
    const struct {
        const char* type;
        std::size_t item;
    } items[] = {{"         1", 2}, {"         1", 3}, {"         2", 0}, {"         3", 1}, {"         3", 5}};
    for (const auto& [type, item] : items)
        for (const char* value : {" 1000000.0", "    -0.100"}) {
            KindFiles f;
            msg::ScriptedMessages boxes;
            std::string second = kSevenItems;
            second.replace(10 * item, 10, value);
            const std::string before = stored(f.master());
            pellock::StructureImport kind;
            EXPECT_FALSE(f.Import(kind, f.Write("c.txt", {identity("構造物", "     1.000", type), second}), fixture::kMainRiver))
                << type << " " << item << " " << value;
            EXPECT_EQ(stored(f.master()), before) << type << " " << item << " " << value;
        }
}

// A weir or drop structure of width 0 passes no water, and the flow run stops on it: the
// import refuses it naming the structure. The same 0 in another type's item is stored.
TEST(Structure, AWeirOrDropStructureOfWidthZeroIsRefusedNamingIt)
{
    const struct {
        const char* type;
        std::size_t item;
        std::string fault; // empty: stored
    } cases[] = {
        {"         1", 4, "2行目 ,堰 構造物 (距離標 1) の堰幅が０以下です"},
        {"         4", 1, "2行目 ,落差工 構造物 (距離標 1) の幅が０以下です"},
        {"         2", 3, ""},
        {"         1", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.item));
        KindFiles f;
        msg::ScriptedMessages boxes;
        std::string second = kSevenItems;
        second.replace(10 * c.item, 10, "     0.000");
        const std::string before = stored(f.master());
        pellock::StructureImport kind;
        const bool imported =
            f.Import(kind, f.Write("c.txt", {identity("構造物", "     1.000", c.type), second}), fixture::kMainRiver);
        EXPECT_EQ(imported, c.fault.empty()) << f.Log();
        if (!c.fault.empty()) {
            EXPECT_NE(f.Log().find(c.fault), std::string::npos) << f.Log();
            EXPECT_EQ(stored(f.master()), before);
        }
    }
}

// An item is refused in the words of its kind's box: a weir's or a drop structure's width
// below 0 is "０以下" as its quantity says, and one of 0 has the one fault naming the structure.
// A bed sill's item is its table's offset, which the case save writes in its ten columns: no
// longer anything up to a million. An item its kind does not name still is.
TEST(Structure, AnItemIsRefusedInTheWordsOfItsQuantity)
{
    const struct {
        const char* type;
        std::size_t item;
        const char* value;
        std::vector<std::string> faults;
    } cases[] = {
        {"         1", 4, "    -1.000", {"2行目 ,項目５が０以下です"}},
        {"         4", 1, "    -1.000", {"2行目 ,項目２が０以下です"}},
        {"         1", 4, "     0.000", {"2行目 ,堰 構造物 (距離標 1) の堰幅が０以下です"}},
        {"         5", 0, "    -1.000", {"2行目 ,項目１が負の値です"}},
        {"         5", 0, " 20000.000", {"2行目 ,項目１が有効範囲外です"}},
        {"         0", 0, "-100000.00", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.item) + " " + c.value);
        KindFiles f;
        msg::ScriptedMessages boxes;
        std::string second = kSevenItems;
        second.replace(10 * c.item, 10, c.value);
        pellock::StructureImport kind;
        const bool imported =
            f.Import(kind, f.Write("c.txt", {identity("構造物", "     1.000", c.type), second}), fixture::kMainRiver);
        EXPECT_EQ(imported, c.faults.empty()) << f.Log();
        std::vector<std::string> faults;
        std::istringstream log(f.Log());
        for (std::string line; std::getline(log, line);)
            if (line.find("行目 ,") != std::string::npos)
                faults.push_back(line.substr(0, line.find_last_not_of('\r') + 1));
        EXPECT_EQ(faults, c.faults) << f.Log();
    }
}

// A structure is held to its own values as the engines hold them, and to no section: which
// survey year and kind it runs with is the run's, whose check before it starts holds it there.
// So the import takes the same whether the river's sections are stored before or after it, and
// the editor the same. At 9.0 km the planned section of 2004 lies lowest at 14 m: a crest below
// it is a weir the bed has buried, one far above it the run names. A step or a girder higher than
// any structure stands is refused by its quantity.
TEST(Structure, AStructureIsHeldToItsOwnValuesWhateverSectionsAreStored)
{
    const struct {
        int type;
        std::size_t item;
        const char* value;
        const char* distance;
        std::string fault; // empty: stored
    } cases[] = {
        {1, 0, "13.999", "9.000", ""},
        {1, 0, "-1.500", "9.000", ""},
        {1, 0, "121.500", "9.005", ""},
        {4, 0, "100.500", "9.000", "項目１が有効範囲外です"},
        {3, 3, "107.500", "9.250", "項目４が有効範囲外です"},
        {4, 0, "100.000", "9.250", ""},
    };
    for (const auto& c : cases)
        for (const bool sectionsFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(c.type) + " " + c.value + " at " + c.distance +
                         (sectionsFirst ? ", sections stored" : ", no section stored yet"));
            const auto withoutSections = [&](KindFiles& f) {
                if (!sectionsFirst)
                    f.master().execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ IN (2, 3)");
            };
            {
                KindFiles f;
                withoutSections(f);
                msg::ScriptedMessages boxes;
                std::string second = kSevenItems;
                second.replace(10 * c.item, 10, cp932::padLeft(c.value, 10));
                const std::string before = stored(f.master());
                pellock::StructureImport kind;
                const bool imported = f.Import(kind,
                                               f.Write("c.txt", {identity("構造物", cp932::padLeft(c.distance, 10),
                                                                          cp932::padLeft(std::to_string(c.type), 10)),
                                                                 second}),
                                               "");
                EXPECT_EQ(imported, c.fault.empty()) << f.Log();
                if (!c.fault.empty()) {
                    EXPECT_NE(f.Log().find("2行目 ," + c.fault), std::string::npos) << f.Log();
                    EXPECT_EQ(stored(f.master()), before);
                }
            }
            // The editor names the box by its label, and the same bound.
            KindFiles f;
            withoutSections(f);
            msg::ScriptedMessages boxes;
            const pellock::KouzouType& type = pellock::KouzouTypeOf(c.type);
            pellock::KouzouEditor e(f.state(), c.type, fixture::kMainRiver, fixture::kMainRiver);
            e.Open(0);
            // The river's weir stands at 9.000 km.
            pellock::KouzouBoxes b{c.distance == std::string("9.000") ? "9.005" : c.distance, "構造物",
                                   std::vector<std::string>(type.items.size(), "1")};
            for (std::size_t box = 0; box < type.items.size(); ++box)
                if (type.items[box].item == c.item)
                    b.items[box] = c.value;
            EXPECT_EQ(e.New(b), c.fault.empty()) << boxes.last().prompt;
            if (!c.fault.empty()) {
                const std::string label = std::find_if(type.items.begin(), type.items.end(), [&](const pellock::KouzouItem& i) {
                                              return i.item == c.item;
                                          })->label;
                EXPECT_EQ(boxes.last().prompt, label + "が有効範囲外です");
            }
        }
}

// Each item of each type is imported as its box takes it, in this program's editor and in
// the other's forms: a crest height as a level, a drop's step and a girder as heights, the
// widths and lengths as sizes, the coefficients as coefficients, the piers as a count; each item tried at its
// quantity's ends and past them. The types' items are the one table's
// (`structureitems::ItemsOf`), which the editor's boxes read.
TEST(Structure, EachItemIsImportedAsItsBoxTakesIt)
{
    using namespace quantities;
    const struct {
        int type;
        std::vector<const Quantity*> boxes; // as the type's editor lists them
    } types[] = {
        {1, {&Level, &Offset, &StructureWidth, &StructureCoefficient, &StructureCoefficient}},
        {2, {&StructureCoefficient, &Offset, &Offset, &Offset, &Count}},
        {3, {&Offset, &StructureCoefficient, &Offset, &StructureHeight, &Offset, &StructureCoefficient, &Count}},
        {4, {&StructureHeight, &StructureWidth}},
    };
    KindFiles f;
    pellock::StructureImport kind;
    int made = 0; // each structure at a distance of its own
    for (const auto& [type, boxes] : types) {
        const pellock::KouzouType& editor = pellock::KouzouTypeOf(type);
        ASSERT_EQ(editor.items.size(), boxes.size()) << type;
        ASSERT_EQ(structureitems::ItemsOf(type).size(), boxes.size()) << type;
        for (std::size_t box = 0; box < boxes.size(); ++box)
            EXPECT_EQ(structureitems::ItemOf(type, int(editor.items[box].item) + 1)->quantity, boxes[box])
                << type << " " << editor.items[box].label;
        for (std::size_t box = 0; box < boxes.size(); ++box)
            for (const auto& [text, taken] : quantitytest::ProbesOf(*boxes[box])) {
                SCOPED_TRACE(std::to_string(type) + " " + editor.items[box].label + " " + text);
                msg::ScriptedMessages messages;
                std::string items = kSevenItems;
                items.replace(10 * editor.items[box].item, 10, cp932::padLeft(text, 10));
                const std::string distance = std::to_string(100 + ++made) + ".000";
                const auto at = [&] {
                    return f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 6 AND 距離標 = ?",
                                             {std::stof(distance)}).toLong();
                };
                EXPECT_EQ(f.Import(kind, f.Write("c.txt", {identity("構造物", cp932::padLeft(distance, 10),
                                                                     cp932::padLeft(std::to_string(type), 10)),
                                                            items}),
                                   ""),
                          taken);
                EXPECT_EQ(at(), taken ? 1 : 0);
                const std::string typed = std::to_string(100 + ++made);
                pellock::KouzouEditor e(f.state(), type, fixture::kMainRiver, fixture::kMainRiver);
                e.Open(0);
                pellock::KouzouBoxes b{typed, "構造物", std::vector<std::string>(boxes.size(), "1")};
                b.items[box] = text;
                EXPECT_EQ(e.New(b), taken);
            }
    }
}

} // namespace
