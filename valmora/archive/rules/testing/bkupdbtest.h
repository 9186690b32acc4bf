/*
 * Builds a throwaway data root with an index database and cases written as plain files, so the
 * archive rules can be driven without their windows. SetUp makes the folders, then the database,
 * then the rules, which are built on the open index. A test calls saveCase first, then exportCase
 * to pack a case and importAs to read the archive back under a chosen number. registryRow, tree
 * and kadoEntries give the state in the index and on disk, for comparing before and after.
 */
#pragma once
// A data root with an index database and saved cases, for the case archive tests.
#include "shared/common/apppaths.h"
#include "valmora/archive/rules/bkupdb.h"
#include "platform/files/files.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"
#include "shared/store/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace bkupdbtest {

inline std::string Records(int lines, const char* river)
{
    std::string s;
    char line[96];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "%-19s%10.3f%10.3f%10d\r\n", river, 12.3 + i * 0.2, 100.0 + (i % 17) * 0.5, i);
        s += line;
    }
    return s;
}

class BkupDbTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the rules go before the state, archiver and index
    // they were built from, and the scratch folder goes last.
    testsupport::ScratchDir scratch{"bkupdb"};
    std::string root = scratch.str();
    std::shared_ptr<jet::Database> index;
    lzh::Archiver archiver;
    ShellState state; // no case open
    std::unique_ptr<FormBkupDbRules> rules;

    void SetUp() override
    {
        std::filesystem::create_directories(scratch / "河道データ" / "WorkData");
        store::createDatabase(store::DbKind::Index, apppaths::GetIndexMdbPath(root));
        index = jet::Database::open(files::resolve(apppaths::GetIndexMdbPath(root)));
        rules = std::make_unique<FormBkupDbRules>(*index, root, archiver, state);
    }

    std::string caseDir(int n) const { return apppaths::GetCaseDir(root, std::int16_t(n)); }

    // A saved case: its database, a river database, data files and a condition set.
    void saveCase(int n, int kind, const std::string& memo)
    {
        using testsupport::WriteFile;
        const std::string nn = apppaths::CaseNumberText(std::int16_t(n));
        // The number at the end makes the database of each case different, so a mix-up of two
        // cases shows in a comparison.
        WriteFile(caseDir(n) + "/data_" + nn + ".MDB", Records(3000, "case") + std::to_string(n));
        WriteFile(caseDir(n) + "/Kasen.mdb", Records(40, "kasen"));
        WriteFile(caseDir(n) + "/Data711.dat", Records(30, "aoba"));
        WriteFile(caseDir(n) + "/ZvC00001/ZvC.mdb", Records(20, "zvc") + nn);
        // Lets a test save the same case again without leaving two rows for its number.
        index->execute("DELETE FROM バックアップテーブル WHERE ケース番号 = ?", {n});
        index->execute("INSERT INTO バックアップテーブル (ケース番号, 作成日付, 測量年度, 本流河川名, 区間始点, 区間終点, "
                       "断面種類, メモ) VALUES (?, '2024/05/01', 2010, '青葉川', 0.1, 12.3, ?, ?)",
                       {n, kind, memo});
    }

    // The list line of case n after a refill, -1 when it is not listed.
    int rowOf(int n)
    {
        rules->FormInit();
        // atoi reads the leading digits and stops at the first other character, so the line must
        // begin with the case number.
        for (std::size_t i = 0; i < rules->lines.size(); ++i)
            if (std::atoi(rules->lines[i].c_str()) == n) return int(i);
        return -1;
    }

    std::string exportCase(int n, const std::string& archive)
    {
        msg::ScriptedMessages boxes;
        // EXPECT_TRUE does not end the test: the path is returned even when the export failed,
        // with the last box shown as the reason.
        EXPECT_TRUE(rules->WriteFile_Click(rowOf(n), archive)) << (boxes.shown().empty() ? "" : boxes.last().prompt);
        return archive;
    }

    FormInpCaseNoRules::Outcome importAs(const std::string& archive, const std::string& number)
    {
        rules->chosenArchive = archive;
        FormInpCaseNoRules dialog;
        dialog.CaseNumberChanged(number);
        return dialog.Ok(*rules);
    }

    std::vector<std::string> registryRow(int n)
    {
        // Stays empty when the case has no row, which differs from a row of empty fields.
        std::vector<std::string> row;
        auto rs = index->openRecordset("SELECT * FROM バックアップテーブル WHERE ケース番号 = ?", jet::RecordsetType::Snapshot, {n});
        if (!rs.isEOF())
            for (int i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.field(i).toString());
        return row;
    }

    // Every file and folder below a folder with its bytes.
    static std::map<std::string, std::string> tree(const std::string& folder)
    {
        namespace fs = std::filesystem;
        // Keys are relative paths, so the folders of two case numbers can be compared directly.
        // Empty folders count through their "<dir>" entry; a missing folder gives the same empty
        // map as an empty one.
        std::map<std::string, std::string> files;
        if (!fs::exists(folder)) return files;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            files[fs::relative(e.path(), folder).string()] = e.is_directory() ? "<dir>" : testsupport::ReadFile(e.path());
        return files;
    }

    std::vector<std::string> kadoEntries()
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(scratch / "河道データ"))
            names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace bkupdbtest
