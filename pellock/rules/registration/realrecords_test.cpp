// Records as real rivers hold them, every kind of river file the import reads: a tidal river
// whose bed lies 5 m below the datum, surveyed in 1953, and a torrent at 1,500 m surveyed in
// 2005. Each river's files import into one data root, in kind order and in the reverse order;
// every record is stored, the values that sit at the edges of what a river has are stored as
// the file gives them, and both orders store the same.
#include "pellock/rules/registration/importfile.h"

#include "pellock/testing/kindfiles.h"
#include "pellock/testing/realrecords.h"
#include "platform/files/discard.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/store/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace {

using pellocktest::KindFiles;
using pellocktest::RiverFile;

// Every row of the master database's tables as text, sorted, each record id replaced by the
// rest of its master row: two imports compare by what they store, not by the ids they drew.
std::map<std::string, std::vector<std::string>> content(jet::Database& db)
{
    std::map<std::int64_t, std::string> records;
    const auto rows = [&](const std::string& table) {
        std::vector<std::string> out;
        auto rs = db.openRecordset("SELECT * FROM " + jet::quoteName(table), jet::RecordsetType::Snapshot);
        for (; !rs.isEOF(); rs.MoveNext()) {
            std::string row;
            std::optional<std::int64_t> id;
            for (int i = 0; i < rs.fieldCount(); ++i)
                if (rs.fieldName(i) == "レコード情報")
                    id = rs.field(i).toLong();
                else
                    row += rs.field(i).toString() + "|";
            if (table == store::kMasterTable)
                records[*id] = row;
            else if (const auto record = id ? records.find(*id) : records.end(); record != records.end())
                row = "[" + record->second + "]" + row;
            out.push_back(row);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    std::map<std::string, std::vector<std::string>> out{{store::kMasterTable, rows(store::kMasterTable)}};
    for (const store::TableLayout& table : store::tableLayouts(store::DbKind::Master))
        out.emplace(table.name, rows(table.name));
    return out;
}

TEST(RealRecords, EveryKindOfTheImportStoresWhatRiversHold)
{
    const auto files = pellocktest::RealRiverFiles();
    // The kinds the import reads, as it enumerates them: each river has a file of each.
    std::set<int> kinds;
    {
        KindFiles probe(false);
        msg::ScriptedMessages boxes;
        for (int kind = 1;; ++kind) {
            try {
                discard(pellock::ImportRiverFile(probe.state(), kind, probe.r.dir.str() + "/none.txt", [](const std::string&) {}),
                        DiscardReason::CheckedByTheTest);
            } catch (const std::invalid_argument&) {
                break;
            }
            kinds.insert(kind);
        }
    }
    ASSERT_EQ(kinds.size(), 9u);
    for (auto [river, riverFiles] : files) {
        std::set<int> covered;
        for (const RiverFile& file : riverFiles)
            covered.insert(file.kind);
        EXPECT_EQ(covered, kinds) << river;
        // Kind order, then the reverse: a structure before the sections it stands in, a level
        // before its river's discharges.
        std::stable_sort(riverFiles.begin(), riverFiles.end(), [](const RiverFile& a, const RiverFile& b) { return a.kind < b.kind; });
        std::vector<std::map<std::string, std::vector<std::string>>> orders;
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(river + (reversed ? ", kinds reversed" : ", kind order"));
            if (reversed)
                std::reverse(riverFiles.begin(), riverFiles.end());
            KindFiles f(false);
            for (const RiverFile& file : riverFiles) {
                msg::ScriptedMessages boxes;
                const std::string path = f.Write(river + std::to_string(file.kind) + ".txt", file.lines);
                const std::size_t logged = f.Log().size();
                EXPECT_TRUE(pellock::ImportRiverFile(f.state(), file.kind, path, [](const std::string&) {}))
                    << file.what << "\n" << f.Log();
                EXPECT_NE(f.Log().find("エラーは発見されませんでした", logged), std::string::npos) << file.what << "\n" << f.Log();
            }
            // The values at the edges, stored as the files give them.
            const std::vector<std::pair<std::string, jet::Value>> edges =
                river == "SHIOIRI"
                    ? std::vector<std::pair<std::string, jet::Value>>{
                          {"SELECT COUNT(*) FROM 堤防横断面図小段テーブル WHERE 法勾配 = 0", 3},
                          {"SELECT COUNT(*) FROM 河川マスターテーブル WHERE 区間距離 = 12500", 4},
                          {"SELECT 採取位置 FROM 河床材料テーブル", 12000.0},
                          {"SELECT [粒径加積(d10)] FROM 河床材料テーブル", double(0.0004f)},
                          {"SELECT インターバル FROM [その他/観測水位・ハイドロテーブル]", 0.5},
                          {"SELECT MIN(高さ) FROM 現況横断面図座標テーブル", double(-5.2f)},
                          {"SELECT COUNT(*) FROM 流量配分テーブル WHERE 水位 = 0", 2}}
                    : std::vector<std::pair<std::string, jet::Value>>{
                          {"SELECT MIN(流量) FROM 流量配分テーブル", double(0.1f)},
                          {"SELECT 項目１ FROM 河川構造物テーブル", double(1523.35f)},
                          {"SELECT MAX(高さ) FROM 計画横断面図座標テーブル", double(1533.9f)}};
            for (const auto& [sql, want] : edges)
                EXPECT_EQ(f.master().scalar(sql).toDouble(), want.toDouble()) << sql;
            // 0.90000004 and 0.9 are one distance: every record placed there is stored where the file puts it.
            if (river == "TAKANE") {
                EXPECT_GE(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE ABS(距離標 - 0.9) < 0.0001").toLong(), 6);
            }
            orders.push_back(content(f.master()));
        }
        // No record's acceptance, and no value stored, depends on the order of the imports.
        for (const auto& [table, rows] : orders[0])
            EXPECT_EQ(orders[1][table], rows) << river << ": " << table;
    }
}

} // namespace
