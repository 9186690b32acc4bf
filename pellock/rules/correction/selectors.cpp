/*
 * Fills the river, distance and year lists of the search forms from the master database and checks
 * what was chosen in them before OK goes on. The edit kind in the shared state is read at each
 * call, so it must be set before the distance list, the year list or a year check is asked for.
 * Both river lists join a stored query with the rivers whose rows name no main river yet, so a
 * name can arrive twice and is made unique at the end. A failed check shows one box and stops
 * there, so the order of the checks decides which message the user sees.
 */
#include "pellock/rules/correction/selectors.h"
#include "shared/common/quantities.h"

#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"

#include <algorithm>
#include <map>

namespace pellock {

namespace {

// The main river is looked at first, so when both are empty only its message appears.
bool mainAndRiverChosen(const std::string& mainRiver, const std::string& river)
{
    if (mainRiver.empty())
        return ModuleMain::Refuse("本流河川名が未入力です。");
    if (river.empty())
        return ModuleMain::Refuse("表示河川名が未入力です。");
    return true;
}

} // namespace

namespace {

// The rivers of the master database whose master rows have no 本流名 yet, each with the main
// river the kanji name table gives it (the river itself when it gives none).
std::map<std::string, std::string> unsetRivers(const PellockState& state)
{
    std::map<std::string, std::string> mains;
    // NULL and '' both count as unset. The rows are tested one by one, so a river with some rows
    // named and others not is still returned here, beside what the stored queries give for it.
    for (auto c = state.gdbMaster->openCursor("SELECT DISTINCT 支流名 FROM 河川マスターテーブル WHERE 支流名 <> '' AND "
                                              "(本流名 IS NULL OR 本流名 = '')");
         c.next();) {
        const std::string river = c.value(0).toString();
        std::string main = river;
        // Without an exchange database each river stays its own main river. When the name table
        // has several rows for a river, the first by rowid that names a main river decides.
        if (state.gdbExchange) {
            const jet::Value named = state.gdbExchange->scalar(
                "SELECT 本流名 FROM 漢字河川名テーブル WHERE 漢字 = ? AND 本流名 <> '' ORDER BY rowid", {river});
            if (!named.isNull())
                main = named.toString();
        }
        mains[river] = main;
    }
    return mains;
}

std::vector<std::string> sortedUnique(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace

// Takes the names the stored query finds, then the main rivers worked out for unset rivers.
// Several tributaries can share one main river, so the repeats are removed at the end.
std::vector<std::string> SelectorRules::MainRivers() const
{
    std::vector<std::string> names;
    auto rs = state_.gdbMaster->queryDef("Q_本流河川名").openRecordset(jet::RecordsetType::Snapshot);
    for (; !rs.isEOF(); rs.MoveNext())
        names.push_back(rs.field(0).toString());
    for (const auto& [river, main] : unsetRivers(state_))
        names.push_back(main);
    return sortedUnique(std::move(names));
}

// The main river itself is added only when something was already found and it has records of its
// own. An unknown name therefore gives an empty list, not a list holding just that name.
std::vector<std::string> SelectorRules::Rivers(const std::string& mainRiver) const
{
    std::vector<std::string> names;
    auto q = state_.gdbMaster->queryDef("Q_支流河川名");
    q.setParameter("honryu", mainRiver);
    auto rs = q.openRecordset(jet::RecordsetType::Snapshot);
    for (; !rs.isEOF(); rs.MoveNext())
        names.push_back(rs.field(0).toString());
    for (const auto& [river, main] : unsetRivers(state_))
        if (main == mainRiver)
            names.push_back(river);
    // The main river's own records are corrected under it too.
    if (!names.empty() && state_.gdbMaster->scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = ?", {mainRiver}).toLong() > 0)
        names.push_back(mainRiver);
    return sortedUnique(std::move(names));
}

// An empty river returns an empty list silently, while a river without matching records also shows
// the refusal box. Equal marks are kept, one entry for each record.
std::vector<std::string> SelectorRules::DistanceList(const std::string& river) const
{
    std::vector<std::string> list;
    if (river.empty())
        return list;
    const std::int16_t kind = state_.gintEditKind;
    // Kind 6 needs the join because the structure kind is held in the structure table; the other
    // kinds are told apart by the flag in the master row alone.
    auto rs = kind == 6 ? state_.gdbMaster->openRecordset(
                              "SELECT 河川マスターテーブル.距離標 FROM 河川マスターテーブル INNER JOIN 河川構造物テーブル ON "
                              "河川マスターテーブル.レコード情報 = 河川構造物テーブル.レコード情報 WHERE 河川マスターテーブル.支流名 = ? "
                              "AND 河川マスターテーブル.情報管理フラグ = 6 AND 河川構造物テーブル.構造物フラグ = ? "
                              "ORDER BY 河川マスターテーブル.距離標",
                              jet::RecordsetType::Snapshot, {river, int(state_.gintStructureKind)})
                        : state_.gdbMaster->openRecordset("SELECT 距離標 FROM 河川マスターテーブル WHERE 支流名 = ? AND "
                                                          "情報管理フラグ = ? ORDER BY 河川マスターテーブル.距離標",
                                                          jet::RecordsetType::Snapshot, {river, int(kind)});
    for (; !rs.isEOF(); rs.MoveNext()) {
        std::string text = numbers::Format(rs.field(0).toSingle(), "0.000");
        // Pads on the right to eight characters: "0.100" gets three spaces, "1000.000" none. The
        // size test keeps the unsigned subtraction from wrapping on longer text.
        list.push_back(text + std::string(text.size() < 8 ? 8 - text.size() : 0, ' '));
    }
    if (list.empty())
        ModuleMain::Refuse("データがありません");
    return list;
}

bool SelectorRules::CheckDispDataForm(const std::string& mainRiver, const std::string& river, const std::string& distance) const
{
    if (!mainAndRiverChosen(mainRiver, river))
        return false;
    if (distance.empty())
        return ModuleMain::Refuse("表示位置距離が未入力です。");
    if (!numbers::IsNumeric(distance))
        return ModuleMain::Refuse("距離の値が数値ではありません");
    return true;
}

bool SelectorRules::CheckDispDataForm2(const std::string& mainRiver, const std::string& river) const
{
    return mainAndRiverChosen(mainRiver, river);
}

std::string SelectorRules::yearWord() const { return state_.gintEditKind == 1 ? "計画年度" : "測量年度"; }

bool SelectorRules::CheckDispDataForm3(const std::string& mainRiver, const std::string& river, const std::string& distance,
                                       const std::string& year) const
{
    if (!mainAndRiverChosen(mainRiver, river))
        return false;
    if (distance.empty())
        return ModuleMain::Refuse("表示位置距離が未入力です。");
    if (year.empty())
        return ModuleMain::Refuse(yearWord() + "が未入力です。");
    // A point is refused by itself, before any conversion, so "2000." gets the message about a bad
    // character and not one about the range.
    if (year.find('.') != std::string::npos)
        return ModuleMain::Refuse(yearWord() + "に不正な文字が含まれています");
    if (!numbers::IsNumeric(distance))
        return ModuleMain::Refuse("距離の値が数値ではありません");
    const auto typed = numbers::Convert(year);
    if (!typed)
        return ModuleMain::Refuse(yearWord() + "の値が数値ではありません");
    const double value = *typed;
    // The year must fit both its quantity's range and an Integer column; 1899 and 40000 are both
    // refused here.
    if (!quantities::Accepts(quantities::Year, value, storedvalue::Column::Integer))
        return ModuleMain::Refuse(yearWord() + "が有効範囲から外れています");
    return true;
}

std::optional<std::vector<std::string>> SelectorRules::YearChkLines(const std::string& mainRiver, const std::string& river) const
{
    if (!mainAndRiverChosen(mainRiver, river))
        return std::nullopt;
    const char* name = nullptr;
    int flag = 0;
    // The menu index is not the stored flag: index 1 reads flag 2, index 2 reads flag 3, and index
    // 5 reads flag 5.
    switch (state_.gintEditKind) {
    case 1:
        name = "計画河道断面", flag = 2;
        break;
    case 2:
        name = "現況河道断面", flag = 3;
        break;
    case 5:
        name = "植生", flag = 5;
        break;
    default:
        ModuleMain::Refuse("このデータ種類は存在しません");
        return std::nullopt;
    }
    auto rs = state_.gdbMaster->openRecordset("SELECT 距離標, 測量年度 FROM 河川マスターテーブル WHERE 支流名 = ? AND "
                                              "情報管理フラグ = ? ORDER BY rowid",
                                              jet::RecordsetType::Snapshot, {river, flag});
    std::vector<std::string> lines;
    for (; !rs.isEOF(); rs.MoveNext()) {
        std::string distance = numbers::Format(rs.field(0).toSingle(), "#####0.000");
        std::string year = rs.field(1).isNull() ? "" : rs.field(1).toString();
        // Each line is a space, the distance right-aligned in ten, three spaces and the year
        // right-aligned in four. YearChkPick cuts the line by this layout, so the two must change
        // together.
        lines.push_back(" " + std::string(distance.size() < 10 ? 10 - distance.size() : 0, ' ') + distance + "   " +
                        std::string(year.size() < 4 ? 4 - year.size() : 0, ' ') + year);
    }
    if (lines.empty()) {
        ModuleMain::Refuse(std::string(name) + "データがありません");
        return std::nullopt;
    }
    return lines;
}

SelectorRules::Picked SelectorRules::YearChkPick(const std::string& line)
{
    Picked picked;
    // The last four characters are the year and the rest is the distance. A line shorter than four
    // is taken whole as the year, which leaves the distance unset.
    const std::size_t cut = line.size() < 4 ? 0 : line.size() - 4;
    std::string year = line.substr(cut), distance = ModuleMain::Trimmed(line.substr(0, cut));
    if (numbers::IsNumeric(year))
        picked.year = ModuleMain::Trimmed(year);
    if (numbers::IsNumeric(distance))
        picked.distance = distance;
    return picked;
}

} // namespace pellock
