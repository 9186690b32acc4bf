/*
 * Checks and stores one river's settings and looks up what its boxes offer. Load fills the river
 * list, Stored turns the saved values back into box text, and cmdOk_Click converts the text,
 * refuses the first fault, asks, and then writes both tables. NameList keeps the names that
 * nameList found, for one box at a time. Empty boxes become blank or zero defaults on storing, and
 * blank names become empty again on reading.
 */
#include "pellock/rules/registration/riversettings.h"

#include "platform/text/cp932.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"
#include "shared/common/quantities.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/riverfile.h"

#include <cmath>
#include <utility>

namespace pellock {

namespace {

// Only the first field of each row is read, so a query used here must select the wanted name
// first; no rows give an empty vector.
std::vector<std::string> column(jet::Recordset rs)
{
    std::vector<std::string> out;
    for (; !rs.isEOF(); rs.MoveNext())
        out.push_back(rs.field(0).toString());
    return out;
}

} // namespace

bool RiverSettingsRules::Load()
{
    rivers_ = column(state_.gdbMaster->queryDef("Q_河川検索").openRecordset(jet::RecordsetType::Snapshot));
    return !rivers_.empty() || ModuleMain::Refuse("マスターデータがありません。");
}

// Works in two steps: the main rivers the kanji name is registered under, then the kanji names
// under each. Names are distinct only within one main river, so a river registered under both 青葉川
// and 赤川 is listed twice.
std::optional<std::vector<std::string>> RiverSettingsRules::nameList(const std::string& river, bool everyMainRiver) const
{
    if (river.empty()) {
        ModuleMain::Refuse("河川名が選択されていません。");
        return std::nullopt;
    }
    jet::Database& ex = *state_.gdbExchange;
    auto mains = column(ex.openRecordset("SELECT DISTINCT 本流名 FROM 漢字河川名テーブル WHERE 漢字 = ?",
                                         jet::RecordsetType::Snapshot, {river}));
    if (mains.empty()) {
        ModuleMain::Refuse("DBにこの河川名は登録されていません。");
        return std::nullopt;
    }
    // The empty case has returned above, so at least one main river is there to keep.
    if (!everyMainRiver)
        mains.resize(1);
    std::vector<std::string> names;
    for (const auto& main : mains) {
        auto kanji = column(ex.openRecordset("SELECT DISTINCT 漢字 FROM 漢字河川名テーブル WHERE 本流名 = ?",
                                             jet::RecordsetType::Snapshot, {main}));
        // One main river without names hides the whole list, without a message.
        if (kanji.empty())
            return std::nullopt;
        names.insert(names.end(), kanji.begin(), kanji.end());
    }
    return names;
}

std::optional<std::vector<std::string>> RiverSettingsRules::MainRiverList(const std::string& river) const
{
    return nameList(river, true);
}

std::optional<std::vector<std::string>> RiverSettingsRules::ConnectionList(const std::string& river) const
{
    return nameList(river, false);
}

bool NameList::Open(const RiverSettingsRules& rules, Box box, const std::string& river)
{
    // Closing first means a refused opening leaves no names or owner from the former box.
    Close();
    auto names = box == Box::MainRiver ? rules.MainRiverList(river) : rules.ConnectionList(river);
    if (!names)
        return false;
    names_ = std::move(*names);
    owner_ = box;
    return true;
}

std::optional<std::string> NameList::Take(int chosen)
{
    if (!owner_ || chosen < 0 || chosen >= int(names_.size()))
        return std::nullopt;
    // Copied before Close, which clears names_.
    std::string name = names_[std::size_t(chosen)];
    Close();
    return name;
}

void NameList::Close()
{
    owner_.reset();
    names_.clear();
}

RiverSettingsRules::Boxes RiverSettingsRules::Stored(const std::string& river) const
{
    // A river found by neither lookup comes back with only its name filled in.
    Boxes b{river, "", "", "", "", "", ""};
    jet::Database& master = *state_.gdbMaster;
    auto query = master.queryDef("Q_河川情報");
    query.setParameter("kasenmei", river);
    jet::Recordset rs = query.openRecordset(jet::RecordsetType::Snapshot);
    if (rs.isEOF())
        rs = master.openRecordset("SELECT * FROM 河川マスターテーブル WHERE 支流名 = ? ORDER BY rowid",
                                  jet::RecordsetType::Snapshot, {river});
    if (rs.isEOF())
        return b;
    // Blanks alone read as empty because cmdOk_Click stores " " for an empty connection name.
    const auto name = [&](const char* column) {
        const std::string text = rs[column].isNull() ? std::string() : rs[column].toString();
        return text.find_first_not_of(' ') == std::string::npos ? std::string() : text;
    };
    const auto point = [&](const char* column) {
        return rs[column].isNull() ? std::string() : numbers::ShortestText(rs[column].toSingle());
    };
    b.mainRiver = name("本流名");
    // An unset code shows empty, yet an OK on that empty box stores 0.
    b.code = rs["基本水準面コード"].isNull() ? "" : std::to_string(rs["基本水準面コード"].toLong());
    b.downRiver = name("下流端接続河川名");
    b.downPoint = point("下流側接続地点");
    b.upRiver = name("上流端接続河川名");
    b.upPoint = point("上流側接続地点");
    return b;
}

// The boxes come by value, so the defaults change only this copy. Defaults must precede the
// conversions, and the checks precede the question, so the user is asked only about input that
// passed them.
bool RiverSettingsRules::cmdOk_Click(Boxes b)
{
    if (b.river.empty() || b.mainRiver.empty())
        return ModuleMain::Refuse("入力項目が不足しています。");
    for (std::string* text : {&b.upRiver, &b.downRiver})
        if (text->empty())
            *text = " ";
    for (std::string* number : {&b.upPoint, &b.code, &b.downPoint})
        if (number->empty())
            *number = "0";
    // The columns hold 19 bytes of name and a 16-bit code: longer names and wider codes
    // are refused rather than cut.
    const std::pair<const std::string*, const char*> names[] = {
        {&b.mainRiver, "本川河川名"}, {&b.downRiver, "下流端接続河川名"}, {&b.upRiver, "上流端接続河川名"}};
    // Nine kanji take 18 bytes and pass; ten take 20 and are refused.
    for (const auto& [name, label] : names)
        if (cp932::byteWidth(*name) > riverfile::RiverNameBytes)
            return ModuleMain::Refuse(std::string(label) + "は19バイト以内で入力してください。");
    const auto typedCode = numbers::Convert(b.code);
    if (!typedCode)
        return ModuleMain::Refuse("基本水準面コードが数値ではありません", "基本水準面コード");
    const auto downPoint = numbers::Convert(b.downPoint);
    if (!downPoint)
        return ModuleMain::Refuse("下流端接続地点が数値ではありません", "下流端接続地点");
    const auto upPoint = numbers::Convert(b.upPoint);
    if (!upPoint)
        return ModuleMain::Refuse("上流端接続地点が数値ではありません", "上流端接続地点");
    // A code is a whole number: 2.5 is refused, not stored as 2.
    if (*typedCode != std::trunc(*typedCode))
        return ModuleMain::Refuse(storedvalue::Message(storedvalue::Style::Pellock, "基本水準面コード", storedvalue::Fault::NotWhole),
                                  "基本水準面コード");
    const double code = *typedCode;
    // 32767 passes and 32768 does not; with the whole-number check above, the later cast to int
    // loses nothing.
    if (storedvalue::Check(code, storedvalue::Column::Integer) != storedvalue::Fault::None)
        return ModuleMain::Refuse("基本水準面コードが有効範囲から外れています", "基本水準面コード");
    // Junctions are distances along the river they join.
    std::string refused;
    const std::string fault = quantities::FirstFault(
        storedvalue::Style::Pellock,
        {{"下流端接続地点", *downPoint, quantities::Distance}, {"上流端接続地点", *upPoint, quantities::Distance}}, &refused);
    if (!fault.empty())
        return ModuleMain::Refuse(fault, refused);
    jet::Database& master = *state_.gdbMaster;
    if (master.scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong() == 0)
        return ModuleMain::Refuse("該当するマスターデータがありません。");
    if (ModuleMain::ConfirmRun() != msg::Ok)
        return false;

    // The order follows the placeholders in `set`. The river is appended last because it fills the
    // WHERE of both updates and the last column of the insert, so one list serves all three
    // statements.
    const std::vector<jet::Value> values = {b.mainRiver, int(code), 1, b.downRiver, float(*downPoint), b.upRiver,
                                            float(*upPoint)};
    auto withRiver = values;
    withRiver.push_back(b.river);
    const std::string set = "本流名 = ?, 基本水準面コード = ?, 河口フラグ = ?, 下流端接続河川名 = ?, 下流側接続地点 = ?, "
                            "上流端接続河川名 = ?, 上流側接続地点 = ?";
    if (!mdlMsgBox::Trapped("cmdOk_Click", "警告", [&] {
        jet::Transaction trans(master);
        master.execute("UPDATE 河川マスターテーブル SET " + set + " WHERE 支流名 = ?", withRiver);
        // An update of a river without an information row would change nothing, so this lookup
        // chooses between insert and update.
        auto query = master.queryDef("Q_河川情報");
        query.setParameter("kasenmei", b.river);
        if (query.openRecordset(jet::RecordsetType::Snapshot).isEOF())
            master.execute("INSERT INTO 河川情報テーブル (本流名, 基本水準面コード, 河口フラグ, 下流端接続河川名, 下流側接続地点, "
                           "上流端接続河川名, 上流側接続地点, 支流名) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                           withRiver);
        else
            master.execute("UPDATE 河川情報テーブル SET " + set + " WHERE 支流名 = ?", withRiver);
        // The commit's result only feeds the warning; it does not change what the method returns.
        mdlMsgBox::NotDurableWarning(trans.commit());
    }))
        return false;
    return true;
}

} // namespace pellock
