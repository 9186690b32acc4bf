/*
 * Imports planned or present sections into the master database. cmdOK_Click checks the entries,
 * sets mode and year on the import and hands over to the frame. CheckLines reads the file into
 * records and keeps them only if every field can be stored; StoreLines works from those records,
 * so it needs a successful check before it. In replace mode DeleteRiver clears the old sections;
 * in update mode a section at a known river, year and distance keeps its record number.
 */
#include "pellock/rules/sections/sectionimport.h"
#include "shared/common/quantities.h"

#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"
#include "pellock/rules/sections/sectiontables.h"

namespace pellock::sections {

namespace {

// The section columns an import writes, and a record's values for them.
std::vector<std::string> importedColumns(SectionKind kind)
{
    std::vector<std::string> columns;
    for (const char* column : AttributeColumns(kind))
        columns.push_back(column);
    // valuesOf() gives its values in this same order and the two are matched by position, so a
    // column added here needs its value at the same place there.
    columns.insert(columns.end(), {"本支流区分", Layout(kind).segmentColumn, "座標数"});
    return columns;
}

std::vector<jet::Value> valuesOf(const SectionRecord& record)
{
    std::vector<jet::Value> values(record.attributes.begin(), record.attributes.end());
    values.insert(values.end(), {int(record.division), record.segment, int(record.count)});
    return values;
}

} // namespace

SectionImport::SectionImport(SectionKind kind, std::function<std::optional<std::int16_t>()> showNendoForm)
    : kind_(kind), showNendoForm_(std::move(showNendoForm))
{
}

bool SectionImport::CheckLines(const std::vector<std::string>& lines, ImportLog& log)
{
    auto records = ReadSections(kind_, lines, log);
    // A failed read empties the list, so that StoreLines cannot meet the records of an earlier
    // file.
    records_ = records ? std::move(*records) : std::vector<SectionRecord>();
    return records.has_value();
}

void SectionImport::DeleteRiver(jet::Database& master, const std::string& storedRiver)
{
    std::optional<std::int16_t> year;
    // No year means every year. Integer16 also gives nothing for a number beyond 16 bits, so the
    // dialog's range check has to come before this.
    if (!replaceYear.empty())
        year = Integer16(numbers::Convert(replaceYear).value_or(0));
    DeleteRecords(master, kind_, RiverRecords(master, kind_, storedRiver, year));
}

void SectionImport::StoreLines(jet::Database& master, const std::vector<std::string>&,
                               const std::function<std::string(const std::string&)>& storedName, std::int32_t lastId)
{
    const SectionLayout& layout = Layout(kind_);
    // One object for the whole import, so that the 9999 question is asked once and its answer
    // holds for the later records.
    SurveyYearChoice years("確認", showNendoForm_);
    // Update mode: the first record of each river, year and distance (as single), with
    // the ones this import adds, so that a later section of the file finds them.
    std::map<std::pair<std::string, std::int16_t>, std::map<float, std::int32_t>> known;
    std::int32_t id = lastId;
    const std::vector<std::string> columns = importedColumns(kind_);
    RecordWriter writer(master, kind_, columns);
    for (SectionRecord& stored : records_) {
        // Each record's memory is given back once it is stored, for the database's pages to take
        // rather than fresh memory.
        const SectionRecord record = std::move(stored);
        const std::int16_t year = Integer16(numbers::Val(years.YearFor(record.yearText))).value_or(0);
        const std::string river = storedName(record.river);
        const std::vector<jet::Value> values = valuesOf(record);
        std::map<float, std::int32_t>* byDistance = nullptr;
        if (!replace) {
            auto [at, added] = known.try_emplace({river, year});
            byDistance = &at->second;
            if (added)
                for (const RecordRef& existing : RiverRecords(master, kind_, river, year))
                    byDistance->emplace(existing.distance, existing.id);
            auto found = byDistance->find(record.distance);
            if (found != byDistance->end()) {
                const std::int32_t r = found->second;
                // The old points go first, or they would stay beside the new ones under the same
                // record number.
                master.execute("DELETE FROM " + jet::quoteName(layout.pointTable) + " WHERE レコード情報 = ?", {r});
                master.execute("UPDATE 河川マスターテーブル SET 区間距離 = ?, 測量年度 = ? WHERE レコード情報 = ? AND 情報管理フラグ = ?",
                               {record.interval, int(year), r, sectionkind::ToFlag(kind_)});
                // Only the columns the file carries are updated; others in the row, such as
                // 現況流下能力, keep what the editor stored.
                SectionValues update;
                for (std::size_t i = 0; i < columns.size(); ++i)
                    update[columns[i]] = values[i];
                UpdateSection(master, kind_, r, update);
                writer.Points().Insert(r, record.points);
                continue;
            }
        }
        // Numbers go on from lastId, and an updated section uses none of them.
        ++id;
        writer.Add(id, {river, "", record.distance, record.interval, year}, values, record.points);
        if (byDistance)
            byDistance->emplace(record.distance, id);
    }
    records_.clear();
}

// The frame works on import_ itself: import_ has to be declared before frame_, and the mode set on
// it at OK reaches the frame.
SectionImportDialogRules::SectionImportDialogRules(PellockState& state, SectionKind kind,
                                                   std::function<void(const std::string&)> openLog,
                                                   std::function<std::optional<std::int16_t>()> showNendoForm)
    : kind_(kind), import_(kind, std::move(showNendoForm)), frame_(state, import_, std::move(openLog))
{
}

void SectionImportDialogRules::cmdOK_Click(const std::string& path, const std::string& river, bool replace,
                                           const std::string& year)
{
    if (path.empty()) {
        ModuleMain::Refuse("ファイル名が入力されていません。");
        return;
    }
    if (replace && river.empty()) {
        ModuleMain::Refuse("河川名が入力されていません。");
        return;
    }
    const auto typedYear = numbers::Convert(year);
    // The year counts only in replace mode. 2004.0 converts to a whole number but is refused for
    // its decimal point; 1899 and 40000 fail the range.
    if (replace && !year.empty() &&
        (!typedYear || year.find('.') != std::string::npos ||
         !quantities::Accepts(quantities::Year, *typedYear, storedvalue::Column::Integer))) {
        ModuleMain::Refuse(std::string(Layout(kind_).yearName) + "が不正です。");
        return;
    }
    if (ModuleMain::ConfirmRun() != msg::Ok)
        return;
    // Set before RunImport, because ReplaceMode, DeleteRiver and StoreLines read them during the
    // run.
    import_.replace = replace;
    import_.replaceYear = replace ? year : "";
    frame_.RunImport(path, river);
}

} // namespace pellock::sections
