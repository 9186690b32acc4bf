/*
 * Moves river structures between the master tables and a text file in which a record takes two
 * lines: the first says what the structure is and where, the second holds seven item fields. On
 * import readPairs cuts the lines for both CheckLines, which logs faults, and Records, which keeps
 * the pairs to store; AddRows and Update then turn a pair into a row. WriteKouzou writes the same
 * columns back, so its layout and that of readPairs must change together.
 */
#include "pellock/rules/registration/structure.h"

#include "platform/text/cp932.h"
#include "platform/msg/errors.h"
#include "pellock/rules/registration/exporter.h"
#include "pellock/rules/registration/kindsupport.h"
#include "shared/common/numbers.h"
#include "pellock/rules/registration/riverfile.h"
#include "shared/common/structureitems.h"

#include <algorithm>

namespace pellock {

namespace {

using riverfile::FieldCutter;
using riverfile::NumberField;

// Import, row writes, deletion and the writer all use this one description; its first table is
// where a structure's row goes.
const RecordTables kStructureTables{6, {"河川構造物テーブル"}, "Q_河川構造物"};

// Columns of a structure line, and the width of its name.
namespace structurecolumn {
// Division in column 1 and the 19-byte river in 2-20 put the name at 21; 20 bytes on is 41, and
// one 10-column number later 51.
constexpr std::size_t Name = 21, NameBytes = 20, Distance = 41, Type = 51;
} // namespace structurecolumn

// `log`, when given, names the file's lines.
std::vector<StructurePair> readPairs(const std::vector<std::string>& lines, const ImportLog* log = nullptr)
{
    std::vector<StructurePair> pairs;
    for (std::size_t at = 0, end = riverfile::RecordsEnd(lines); at < end; at += 2) {
        if (at + 1 >= lines.size())
            throw msg::error(msg::ErrInputPastEnd, " " + std::to_string(log ? log->FileLineNo(long(at) + 2) : long(at) + 2) + "行目");
        FieldCutter first(lines[at]), second(lines[at + 1]);
        StructurePair p;
        p.lineNo = long(at) + 1;
        p.division = first.Division();
        p.river = first.RiverName();
        p.name = first.Text(structurecolumn::Name, structurecolumn::NameBytes);
        p.distance = first.Number(structurecolumn::Distance);
        p.type = first.Number(structurecolumn::Type);
        // A type that is no number is passed as -1, since 0 would take all seven items.
        const auto taken = ItemsOfType(p.type.numeric ? RoundedInt(p.type.value) : -1);
        // Item fields start at columns 1, 11 and so on up to 61. A field the type does not take
        // keeps its default, so text there is not read.
        for (std::size_t i = 0; i < 7; ++i)
            if (taken[i])
                p.items[i] = second.Number(1 + 10 * i);
        pairs.push_back(std::move(p));
    }
    return pairs;
}

// Expects a pair whose numbers were readable, as `numeric` is not looked at here. Item 7 is
// rounded to a whole count; the first six stay singles.
StructureRow rowOf(const StructurePair& p)
{
    StructureRow row;
    row.division = int(numbers::Val(p.division));
    row.type = int(RoundedInt(p.type.value));
    row.name = p.name;
    for (std::size_t i = 0; i < 6; ++i)
        row.items[i] = p.items[i].single();
    row.count = int(RoundedInt(p.items[6].value));
    return row;
}

RowValues structureRow(const StructureRow& s)
{
    RowValues row = {{"本支流区分", Given(s.division)}, {"構造物フラグ", s.type}, {"構造物名", s.name}};
    for (std::size_t i = 0; i < s.items.size(); ++i)
        row.push_back({kItemColumns[i], Given(s.items[i])});
    row.push_back({kItemColumns[6], Given(s.count)});
    return row;
}

} // namespace

StructureImport::StructureImport() : RecordImport(kStructureTables) {}

std::array<bool, 7> ItemsOfType(long type)
{
    std::array<bool, 7> taken{};
    // An unclassified structure and a bed sill are written with all seven, so read with all seven.
    if (type == 0 || type == 5)
        taken.fill(true);
    // Item numbers start at 1, so item 7 sets taken[6]; for types 0 and 5 everything is already
    // set.
    for (const structureitems::Item& item : structureitems::ItemsOf(int(type)))
        taken[std::size_t(item.item - 1)] = true;
    return taken;
}

// The result tells whether the fields can be converted; faults of range or river name are logged
// without making it false. The checks stand left of &&, so they run and log even after an earlier
// field has failed.
bool StructureImport::CheckLines(const std::vector<std::string>& lines, ImportLog& log)
{
    bool convertible = true;
    for (const StructurePair& p : readPairs(lines, &log)) {
        const long n = p.lineNo;
        convertible = CheckNumeric(log, n, p.distance, "距離標") && convertible;
        if (!p.type.numeric)
            log.Fault(n, "行目 ,構造物種類が数値ではありません");
        convertible = CheckDivision(log, n, p.division) && p.type.numeric && convertible;
        CheckRiverNamed(log, n, p.river);
        if (p.type.numeric && p.typeFault() != storedvalue::Fault::None)
            log.Fault(n, "行目 ," + quantities::Message(storedvalue::Style::Pellock, quantities::StructureKind.name,
                                                          p.typeFault(), quantities::StructureKind, p.type.value));
        for (std::size_t i = 0; i < 7; ++i)
            convertible = CheckNumeric(log, n + 1, p.items[i], kItemColumns[i]) && convertible;
        CheckRange(log, n, p.distance, quantities::Distance, "距離標");
        // Each item as its kind's quantity in the one table of structure items; an item the kind
        // does not name only the structure file carries, item 7 as a count.
        const long type = p.type.numeric ? RoundedInt(p.type.value) : -1;
        for (std::size_t i = 0; i < 7; ++i) {
            // Only kinds 1 to 5 are looked up; any other type, 0 included, leaves entry null and
            // falls back to the general quantities.
            const structureitems::Item* entry =
                type >= 1 && type <= 5 ? structureitems::ItemOf(int(type), int(i) + 1) : nullptr;
            // Must stay a reference to the table's own object, since the width test below compares
            // addresses, not values.
            const quantities::Quantity& quantity =
                entry ? *entry->quantity : i == 6 ? quantities::Count : quantities::StructureItem;
            // A weir or drop structure of width 0 passes no water: the flow run would stop on it.
            // Its one fault names the structure.
            if (&quantity == &quantities::StructureWidth && p.items[i].numeric && p.items[i].single() == 0.0f)
                log.Fault(n + 1, std::string("行目 ,") + structureitems::KindName(int(type)) + " " + p.name + " (距離標 " +
                                     numbers::SingleText(p.distance.single()) + ") の" + entry->name + "が０以下です");
            else
                CheckRange(log, n + 1, p.items[i], quantity, kItemColumns[i]);
        }
    }
    return convertible;
}

// Pairs of a type that is not stored are dropped without a message here; CheckLines is the pass
// that logs type faults.
std::vector<StructurePair> StructureImport::Records(const std::vector<std::string>& lines)
{
    std::vector<StructurePair> stored;
    for (StructurePair& p : readPairs(lines))
        if (p.typeStored())
            stored.push_back(std::move(p));
    return stored;
}

void StructureImport::AddRows(jet::Database& master, std::int32_t id, const StructurePair& p)
{
    InsertStructureRow(master, id, rowOf(p));
}

void StructureImport::Update(jet::Database& master, std::int32_t id, const StructurePair& p)
{
    if (master.scalar("SELECT COUNT(*) FROM 河川構造物テーブル WHERE レコード情報 = ?", {id}).toLong() > 0)
        UpdateStructureRow(master, id, rowOf(p));
    else // a master row without its structure row gets one rather than losing the structure
        InsertStructureRow(master, id, rowOf(p));
}

// Takes its columns from structureRow, as the update does, so a column added there reaches both.
void InsertStructureRow(jet::Database& master, std::int32_t id, const StructureRow& row)
{
    InsertKindRow(master, kStructureTables.tables.front(), id, structureRow(row));
}

void UpdateStructureRow(jet::Database& master, std::int32_t id, const StructureRow& row)
{
    UpdateKindRow(master, kStructureTables.tables.front(), id, structureRow(row));
}

void DeleteStructureRecord(jet::Database& master, std::int32_t id) { DeleteRecord(master, kStructureTables, id); }

bool WriteKouzou(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    return WriteRiverFile(state, "WriteKouzou", path, river,
                          [&] { return WriterRows(*state.gdbMaster, kStructureTables, river, yearText); },
                          [&](const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines) {
                              const RowReals real(row, river);
                              // The widths match what readPairs cuts: 1 for the division, 19
                              // river, 20 name, 10 distance and 10 type, 60 bytes in all. A wider
                              // part would shift those after it.
                              lines.push_back(numbers::Format(row["本支流区分"].toDouble(), "0") + riverField +
                                              cp932::padRight(row["構造物名"].toString(), structurecolumn::NameBytes) + real("距離標") +
                                              riverfile::Int10(long(row["構造物フラグ"].toLong())));
                              std::string items;
                              // All seven items go out whatever the type, six as reals and the
                              // last as a whole number at column 61; reading back takes only those
                              // of the type.
                              for (std::size_t i = 0; i < 6; ++i)
                                  items += real(kItemColumns[i]);
                              lines.push_back(items + riverfile::Int10(long(row["項目７"].toLong())));
                          });
}

} // namespace pellock
