/*
 * Takes the export dialog from its OK button to a written file. The input is checked first, then
 * gintWriteKind picks a writer from a table. A writer using the frame here supplies a query and a
 * row callback; the frame gathers the lines in memory and replaces the file at the end.
 */
#include "pellock/rules/registration/exporter.h"

#include "pellock/rules/registration/bedmaterial.h"
#include "pellock/rules/registration/flowdistribution.h"
#include "pellock/rules/registration/planlevee.h"
#include "pellock/rules/registration/structure.h"
#include "pellock/rules/registration/vegetation.h"
#include "pellock/rules/registration/tracelevel.h"
#include "pellock/rules/registration/observedlevel.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"
#include "pellock/rules/registration/riverfile.h"
#include "pellock/rules/sections/sectionfile.h"

#include <iterator>
#include <optional>

namespace pellock {

bool WriteRiverFile(PellockState& state, const std::string& writerName, const std::string& path,
                    const std::string& river, jet::Recordset rows, const RowWriter& write)
{
    return mdlMsgBox::Trapped(writerName, "警告", [&] {
        if (rows.isEOF()) {
            ModuleMain::Refuse("該当するデータがありません。");
            return false;
        }
        // Needs a current row, so it follows the empty check and comes before the loop moves on.
        const std::string mainRiver = ModuleMain::Trimmed(rows.field("本流名").toString());
        const std::string riverField =
            riverfile::RiverField(ModuleMain::RomajiRiverName(*state.gdbExchange, river, mainRiver));
        std::vector<std::string> lines;
        for (; !rows.isEOF(); rows.MoveNext())
            write(rows, riverField, lines);
        // Reached only when every row has been turned into lines, so a throw from any row leaves
        // the old file alone.
        riverfile::ReplaceFile(path, lines);
        return true;
    });
}

bool WriteRiverFile(PellockState& state, const std::string& writerName, const std::string& path,
                    const std::string& river, const std::function<jet::Recordset()>& openRows, const RowWriter& write)
{
    // Starts empty so that the query can run inside the trap and its rows outlive it. The second
    // trap begins after this one ends, so one failure shows one box.
    std::optional<jet::Recordset> rows;
    if (!mdlMsgBox::Trapped(writerName, "警告", [&] {
        rows.emplace(openRows());
    }))
        return false;
    return WriteRiverFile(state, writerName, path, river, std::move(*rows), write);
}

YearFilter YearCondition(const std::string& yearText)
{
    if (yearText.empty())
        return {};
    // Begins with AND, so the query it is added to must already have a WHERE. The text "2004"
    // binds the number 2004.
    return {" AND 河川マスターテーブル.測量年度 = ?", {numbers::Convert(yearText).value_or(0)}};
}

std::vector<std::string> ExportDialogRules::RiverNames() const
{
    std::vector<std::string> names;
    auto rs = state_.gdbMaster->queryDef("Q_河川名ユニーク").openRecordset(jet::RecordsetType::Snapshot);
    for (; !rs.isEOF(); rs.MoveNext())
        names.push_back(rs.field("支流名").toString());
    return names;
}

bool ExportDialogRules::cmdOK_Click(const std::string& path, const std::string& river, const std::string& yearText)
{
    if (path.empty()) {
        ModuleMain::Refuse("ファイル名が入力されていません。");
        return false;
    }
    if (river.empty()) {
        ModuleMain::Refuse("河川名が入力されていません。");
        return false;
    }
    if (!yearText.empty() && !numbers::IsNumeric(yearText)) {
        ModuleMain::Refuse("測量年度が数値ではありません");
        return false;
    }
    // The writers by export kind, 1 to 9.
    using KindWriter = bool (*)(PellockState&, const std::string&, const std::string&, const std::string&);
    static const KindWriter writers[] = {WriteHaibun,   sections::WritePlanDuzoz, sections::WriteNowDuzoz,
                                         WritePlanTeibou, WriteMaterial,        WriteSyokusei,
                                         WriteKouzou,   WriteKonseki,           WriteKansoku};
    // Kind 1 is entry 0 and kind 9 is entry 8; 0 and 10 fall to the refusal.
    const int kind = state_.gintWriteKind;
    if (kind >= 1 && kind <= int(std::size(writers)))
        writers[kind - 1](state_, path, river, yearText);
    else
        ModuleMain::Refuse("このデータ種類は存在しません");
    // Only refused input keeps the dialog open; a failed writer or an unknown kind still closes
    // it.
    return true;
}

} // namespace pellock
