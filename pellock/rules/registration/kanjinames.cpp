/*
 * Reads the kanji river-name table into rows and applies the add, change and delete commands to
 * it. Adding and changing check the boxes, then look for the same romaji among the grid rows
 * handed in, and only then run SQL. Changes and deletions address a row by the rowid that Rows()
 * read, so the grid must come from there and be read again once the table changes.
 */
#include "pellock/rules/registration/kanjinames.h"

#include "platform/text/cp932.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/modulemain.h"
#include "pellock/rules/registration/riverfile.h"

namespace pellock {

std::vector<KanjiNameRow> KanjiNameRules::Rows() const
{
    std::vector<KanjiNameRow> rows;
    // Rows sharing a romaji name fall back to rowid, which keeps their order the same from one
    // reading to the next.
    auto rs = exchange_.openRecordset("SELECT rowid AS id, ローマ字, 漢字, 本流名 FROM 漢字河川名テーブル ORDER BY ローマ字, rowid",
                                      jet::RecordsetType::Snapshot);
    for (; !rs.isEOF(); rs.MoveNext())
        rows.push_back({rs.field(0).toLong(), rs.field(1).toString(), rs.field(2).toString(), rs.field(3).toString()});
    return rows;
}

bool KanjiNameRules::boxesFilled(const KanjiNameRow& b) const
{
    const std::pair<const std::string*, const char*> boxes[] = {
        {&b.romaji, "ﾛｰﾏ字河川名"}, {&b.kanji, "漢字河川名"}, {&b.mainRiver, "本流名"}};
    // Trimming serves this test alone: the width check and the SQL take the text as typed, spaces
    // included.
    for (const auto& [text, label] : boxes)
        if (ModuleMain::Trimmed(*text).empty())
            return ModuleMain::Refuse(std::string(label) + "を入力してください。");
    // A river field holds 19 bytes, and so do the master's name columns.
    for (const auto& [text, label] : boxes)
        if (cp932::byteWidth(*text) > riverfile::RiverNameBytes)
            return ModuleMain::Refuse(std::string(label) + "は19バイト以内で入力してください。");
    return true;
}

bool KanjiNameRules::add(const KanjiNameRow& b)
{
    exchange_.execute("INSERT INTO 漢字河川名テーブル (ローマ字, 漢字, 本流名) VALUES (?, ?, ?)", {b.romaji, b.kanji, b.mainRiver});
    return true;
}

bool KanjiNameRules::New(const std::vector<KanjiNameRow>& grid, const KanjiNameRow& boxes)
{
    return mdlMsgBox::Trapped("Command1_Click", "警告", [&] {
        if (!boxesFilled(boxes))
            return false;
        for (const auto& row : grid)
            if (row.romaji == boxes.romaji)
                return ModuleMain::Refuse("同じﾛｰﾏ字河川名のﾃﾞｰﾀが存在します。");
        return add(boxes);
    });
}

bool KanjiNameRules::Change(const std::vector<KanjiNameRow>& grid, int current, const KanjiNameRow& boxes)
{
    // With no current row there is nothing to update, so the boxes go in as a new row under New's
    // checks.
    if (current < 0 || current >= int(grid.size()))
        return New(grid, boxes);
    return mdlMsgBox::Trapped("Command2_Click", "警告", [&] {
        if (!boxesFilled(boxes))
            return false;
        // The current row is skipped so that it can keep its romaji while its other names change.
        for (int i = 0; i < int(grid.size()); ++i)
            if (i != current && grid[i].romaji == boxes.romaji)
                return ModuleMain::Refuse("ﾛｰﾏ字河川名が重複しています。");
        exchange_.execute("UPDATE 漢字河川名テーブル SET ローマ字 = ?, 漢字 = ?, 本流名 = ? WHERE rowid = ?",
                          {boxes.romaji, boxes.kanji, boxes.mainRiver, grid[current].id});
        // The count is 0 when the row has gone since the grid was read.
        return exchange_.recordsAffected() == 1 || ModuleMain::Refuse("データベースの変更に失敗しました。");
    });
}

bool KanjiNameRules::Delete(const std::vector<KanjiNameRow>& grid, int current)
{
    if (mdlMsgBox::MsgQuestion("このデータを削除してよろしいですか。", msg::YesNo) != msg::Yes)
        return false;
    return mdlMsgBox::Trapped("Command4_Click", "警告", [&] {
        if (current >= 0 && current < int(grid.size()))
            exchange_.execute("DELETE FROM 漢字河川名テーブル WHERE rowid = ?", {grid[current].id});
        return true;
    });
}

} // namespace pellock
