/*
 * Carries the rules behind the dialogs that edit the river database's ranges of porosity and
 * exchange-layer thickness and its hydrographs. An opener looks up the river on the document's
 * connection, builds the list's rules and calls Init, which opens a connection of its own with an
 * outer transaction. Record dialogs work in levels nested in that transaction: their OK checks the
 * typed texts, writes and commits into the level above. Nothing is final until the list's own OK
 * finds its rows covering the river without a gap and commits the outer transaction; Cancel drops
 * it with all that was nested inside.
 */
#include "valmora/calc/riverbed/sedimenteditors.h"
#include "shared/common/quantities.h"

#include "valmora/calc/document/editvalues.h"
#include "shared/common/numbers.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"

#include <limits>
#include <stdexcept>

namespace sediment {

namespace {

void warn(const std::string& text) { mdlMsgBox::MsgWarning(text, 0, {}); }

const char* const UpdateFailed = "ErrorHandler_cmdUpdate_Click";

std::string text(float value) { return numbers::ShortestText(value); }

// The sections of a hydrograph, by identifier.
std::vector<std::int32_t> sectionsOf(jet::Database& db, std::int32_t hydroId)
{
    // The identifiers are gathered completely before returning, so callers can insert and delete
    // rows while they go through them.
    std::vector<std::int32_t> ids;
    for (auto rs = db.openRecordset("SELECT ID FROM ハイドロ区間 WHERE ハイドロID = ? ORDER BY ID", jet::RecordsetType::Snapshot,
                                    {hydroId});
         !rs.isEOF(); rs.MoveNext())
        ids.push_back(std::int32_t(rs.field(0).toLong()));
    return ids;
}

// What differs between the two range tables. `table` serves as table name, as name of the value
// column and as caption, so a new wording for the user would also change the SQL. `quantity` is a
// reference and must outlive the traits.
struct RangeTraits {
    const char* table;
    const char* hint;
    const char* outOfRange;
    const char* notNumber;
    const quantities::Quantity& quantity;
};

const RangeTraits& traits(RangeTable table)
{
    static const RangeTraits porosity{"空隙率", "0< (空隙率) ≦0.9", "0< (空隙率) ≦0.9 の範囲で入力して下さい。。", "空隙率が不正です。",
                                      quantities::Porosity};
    static const RangeTraits thickness{"交換層厚", "> 0  (m)", "交換層厚は正の値を入力して下さい。", "交換層厚が不正です。",
                                       quantities::ExchangeLayer};
    return table == RangeTable::Kugekiritu ? porosity : thickness;
}

// Puts the common record into the table's own type and returns 0 when it was written. An update
// gets the same record as old and as new, already holding the edited values, so the stored row can
// be recognised by its identifiers alone.
std::int16_t rangeWrite(RangeTable table, bool add, const RangeRecord& r, jet::Database& db)
{
    if (table == RangeTable::Kugekiritu) {
        const clsKugekiritu k{r, r.Value};
        return add ? mdlKugekiritu::KugekirituInsert(k, db) : mdlKugekiritu::KugekirituUpdate(k, k, db);
    }
    const clsKokansoatu k{r, r.Value};
    return add ? mdlKokansoatu::KokansoatuInsert(k, db) : mdlKokansoatu::KokansoatuUpdate(k, k, db);
}

std::int16_t rangeDelete(RangeTable table, const RangeRecord& r, jet::Database& db)
{
    if (table == RangeTable::Kugekiritu)
        return mdlKugekiritu::KugekirituDelete(clsKugekiritu{r, r.Value}, db);
    return mdlKokansoatu::KokansoatuDelete(clsKokansoatu{r, r.Value}, db);
}

// `write` in a nested level of its own, committed when it succeeds, else rolled back.
bool inLevel(jet::Database& db, const std::function<bool()>& write)
{
    // Leaving without the commit undoes the write, whether it returned false or threw; an
    // exception goes on to the caller after that.
    jet::Transaction level(db);
    if (!write())
        return false;
    // A commit that is not durable leads to a warning and still counts as success, so callers go
    // on as if the rows were stored.
    mdlMsgBox::NotDurableWarning(level.commit());
    return true;
}

// A record dialog's write: false after the warning every one of them shows.
bool written(jet::Database& db, const std::function<bool()>& write)
{
    if (inLevel(db, write))
        return true;
    warn(UpdateFailed);
    return false;
}

// The coverage check of a list dialog's OK: false after the warning naming the first row
// out of place. Sections and ranges name their start differently.
template <class Row, class Owner>
bool tiles(const ReportRows<Row>& list, float Owner::*from, float min, float max)
{
    // Takes the rows in the order of the list, which the Refill methods keep by From(km); a list
    // in another order would be reported as having gaps. Owner is a separate template parameter
    // because From1 belongs to a base of RangeRecord, which gives the pointer to member that
    // base's type.
    std::vector<Span> spans;
    for (const auto& item : list.Items)
        spans.push_back({item.row.ID, item.row.*from, item.row.To1});
    const std::string message = CoverageMessage(spans, min, max);
    if (message.empty())
        return true;
    warn(message);
    return false;
}

// Commits the level if it is open.
void commitLevel(Level& level)
{
    if (level) {
        mdlMsgBox::NotDurableWarning(level->commit());
        // Emptying the level makes a second call do nothing and leaves Cancel nothing to roll
        // back.
        level.reset();
    }
}

} // namespace

// ---- shared ----

std::string CoverageMessage(const std::vector<Span>& spans, float min, float max)
{
    // Holds the mark at which the next span has to begin. For a river from 10 to 14, the spans 10
    // to 12.4 and 12.4 to 14 pass; if the second began at 12.5 or at 12, it would be named as out
    // of place.
    float expected = min;
    for (const Span& span : spans) {
        // Exact comparison of floats is intended: one boundary typed alike in two rows gives the
        // same float, while a tolerance would let a small gap through.
        if (span.from != expected)
            return "区間 " + std::to_string(span.id) + " が不連続、または最下流端に一致しません。";
        expected = span.to;
    }
    // An empty list passes without a message, so a table with no ranges can be confirmed.
    if (!spans.empty() && spans.back().to != max)
        return "区間 " + std::to_string(spans.back().id) + "が最上流端と一致しません。";
    return {};
}

// Reads and checks the two ends of a section or range, warning about the first fault found. The
// results may be used only after true, since `from` can already be filled when `to` fails.
bool CheckFromTo(const std::string& fromText, const std::string& toText, float min, float max, float& from, float& to)
{
    // Each a distance mark, From on or above the river's downstream end, To on or below its
    // upstream end.
    const auto mark = [](float value, const storedvalue::Range& river) {
        return quantities::Check(quantities::Distance, value, storedvalue::Column::Single, river) ==
               storedvalue::Fault::None;
    };
    // From is held against the lower end alone and To against the upper end alone. The comparison
    // further down closes the rest: on a river from 10 to 14, From 15 with To 14 passes both
    // checks and is caught there.
    if (!editvalues::ReadSingle(fromText, from) || !mark(from, {.low = min})) {
        warn("From(km) が不正です。");
        return false;
    }
    // A To(km) that is no number fails like one past the end.
    if (!editvalues::ReadSingle(toText, to) || !mark(to, {.high = max})) {
        warn("To(km) が不正です。");
        return false;
    }
    // Equal marks are let through, so a range of length zero is possible at this point.
    if (from > to) {
        warn("From(km): ≦ To(km):を満たしていません。");
        return false;
    }
    return true;
}

// Opens a connection separate from the document's and begins the outer transaction at once, so
// that no write of the dialog can fall outside it.
void OuterConnection::open(const std::string& dbPath)
{
    db_ = jet::Database::open(files::resolve(dbPath));
    outer_.emplace(*db_);
}

// Needs a successful open before it, as db_ is used without a check. The transaction is committed
// while its connection is still open, then the connection is closed.
void OuterConnection::commit()
{
    commitLevel(outer_);
    db_->close();
}

// The transaction is dropped first because its rollback needs the open connection. db_ is tested
// since a cancel can also come when open did not get as far as a connection.
void OuterConnection::Cancel()
{
    outer_.reset();
    if (db_)
        db_->close();
}

// The level begins with the dialog and not with its first write, so that whatever happens in
// between can be undone as one.
ChildLevel::ChildLevel(jet::Database& db) : db_(db) { level_.emplace(db_); }

// Ok becomes -1 for accepted, the value callers of the dialog can tell from the 0 of Cancel. The
// level's changes pass to the transaction around it and can still be lost there.
void ChildLevel::done()
{
    Ok = -1;
    commitLevel(level_);
}

// The write runs in a level of its own inside the dialog's. If it fails, only that inner level is
// undone: the dialog's stays open, and the user can correct the entry and press OK again.
bool ChildLevel::save(const std::function<bool()>& write)
{
    if (!written(db_, write))
        return false;
    done();
    return true;
}

// Undoes what was done since the dialog opened. After done() there is no level left, and what was
// saved lies with the transaction around it.
void ChildLevel::Cancel()
{
    level_.reset();
    Ok = 0;
}

// ---- ranges ----

RangeRecordRules::RangeRecordRules(RangeTable table, jet::Database& db, int editMode, float min, float max,
                                   RangeRecord record)
    : ChildLevel(db), table_(table), editMode_(editMode), min_(min), max_(max), record_(record)
{
    // Here 0 edits a stored record and 1 adds one, the reverse of the hydrograph dialogs below. A
    // new record has no identifier to show yet.
    if (editMode_ == 0)
        IdLabel = std::to_string(record_.ID);
    From = text(record_.From1);
    To = text(record_.To1);
    Value = text(record_.Value);
}

std::string RangeRecordRules::Caption() const { return traits(table_).table; }

std::string RangeRecordRules::Hint() const { return traits(table_).hint; }

// The texts are read into locals and checked in full first; record_ is touched only inside the
// write, so a refused entry leaves it as it was.
bool RangeRecordRules::OK()
{
    float from = 0, to = 0, value = 0;
    if (!CheckFromTo(From, To, min_, max_, from, to))
        return false;
    if (!editvalues::ReadSingle(Value, value)) {
        warn(traits(table_).notNumber);
        return false;
    }
    if (!quantities::Accepts(traits(table_).quantity, value)) {
        warn(traits(table_).outOfRange);
        return false;
    }
    return save([&] {
        record_.From1 = from;
        record_.To1 = to;
        record_.Value = value;
        return rangeWrite(table_, editMode_ == 1, record_, db_) == 0;
    });
}

RangeListRules::RangeListRules(RangeTable table, std::string dbPath, float min, float max, std::int32_t kasenIdHonryu)
    : table_(table), dbPath_(std::move(dbPath)), min_(min), max_(max), kasenIdHonryu_(kasenIdHonryu)
{
}

std::string RangeListRules::Caption() const { return traits(table_).table; }

std::vector<std::string> RangeListRules::Headings() const { return {"ID", "From(km)", "To(km)", traits(table_).table}; }

// Has to run before the other methods, which use the connection opened here. The main river is
// found by comparing identifiers; if it is not among the rivers, RiverIndex stays -1 and the list
// stays empty.
void RangeListRules::Init()
{
    open(dbPath_);
    Rivers.clear();
    RiverIndex = -1;
    for (auto rs = db_->openRecordset("SELECT ID, 河川名 FROM 河川名 ORDER BY rowid", jet::RecordsetType::Snapshot);
         !rs.isEOF(); rs.MoveNext()) {
        Rivers.push_back({std::int32_t(rs.field(0).toLong()), rs.field(1).toString()});
        if (Rivers.back().id == kasenIdHonryu_)
            RiverIndex = int(Rivers.size()) - 1;
    }
    // Ranges of no river would never be found again by the run.
    if (RiverIndex < 0)
        warn("本川が河川データベースに登録されていないため、" + Caption() + "を追加できません。");
    Refill();
}

void RangeListRules::Refill()
{
    clear();
    if (RiverIndex < 0)
        return;
    // The name goes into the SQL text because names cannot be parameters; it comes from the fixed
    // traits and not from user input. The sort by From(km) is what the coverage check at OK relies
    // on.
    const std::string table = traits(table_).table;
    auto rs = db_->openRecordset("SELECT ID, 河川ID, [From(km)], [To(km)], " + table + " FROM " + table +
                                     " WHERE 河川ID = ? ORDER BY [From(km)]",
                                 jet::RecordsetType::Snapshot, {Rivers[std::size_t(RiverIndex)].id});
    for (; !rs.isEOF(); rs.MoveNext()) {
        const RangeRecord r{{std::int32_t(rs.field(0).toLong()), std::int32_t(rs.field(1).toLong()), rs.field(2).toSingle(),
                             rs.field(3).toSingle()},
                            rs.field(4).toSingle()};
        Items.push_back({r, {std::to_string(r.ID), text(r.From1), text(r.To1), text(r.Value)}});
    }
}

// Gives the rules for the record dialog, whose level is already open on return. They refer to this
// list's connection and have to be finished before the list commits or cancels. The list is not
// refilled by the dialog, so the caller has to call Refill to see the change.
RangeRecordRules RangeListRules::Record(bool add)
{
    const RangeRecord fresh{{0, kasenIdHonryu_, 0, 0}, 0};
    return RangeRecordRules(table_, *db_, add ? 1 : 0, min_, max_, chosen(add, fresh));
}

void RangeListRules::Delete()
{
    if (Selected < 0)
        return;
    if (!inLevel(*db_, [&] { return rangeDelete(table_, selected(), *db_) == 0; })) {
        warn("削除に失敗しました。");
        return;
    }
    // The row leaves the list only after the database has let it go. The selection is cleared
    // because the same index would now mean the following row.
    Items.erase(Items.begin() + Selected);
    Selected = -1;
}

// With a gap the dialog stays as it is, its transaction still open, and the rows can be put right.
// Otherwise this is the step that makes the changes of the record dialogs final.
bool RangeListRules::OK()
{
    if (!tiles(*this, &RangeRecord::From1, min_, max_))
        return false;
    commit();
    return true;
}

// ---- hydrographs ----

HydroKukanRules::HydroKukanRules(jet::Database& db, int editMode, float min, float max, const clsHydro& hydro,
                                 clsHydroKukan kukan)
    : ChildLevel(db), editMode_(editMode), min_(min), max_(max), hydro_(hydro), kukan_(kukan)
{
    // In this dialog 0 adds and 1 edits. A new section is offered with the whole length of the
    // river, which already covers it if it is the only one.
    if (editMode_ == 0) {
        From = text(min_);
        To = text(max_);
    } else {
        IdLabel = std::to_string(kukan_.ID);
        From = text(kukan_.From);
        To = text(kukan_.To1);
    }
}

bool HydroKukanRules::OK()
{
    float from = 0, to = 0;
    if (!CheckFromTo(From, To, min_, max_, from, to))
        return false;
    // Section and values are written together, so a failure at the last value takes the section
    // away too, and no section is left shorter than its neighbours.
    return save([&] {
        kukan_.From = from;
        kukan_.To1 = to;
        if (editMode_ == 1)
            return mdlHydroKukan::HydroKukanUpdate(kukan_, db_) == 0;
        if (mdlHydroKukan::HydroKukanInsert(kukan_, db_) != 0)
            return false;
        // The new section gets as many values as every other, all 0.
        const std::int32_t count = mdlHydro::HydroMaxOrder(hydro_.ID, db_);
        // A negative count means that it could not be read. With 25 values in the other sections
        // the new one gets positions 1 to 25; for the first section of a hydrograph the count is 0
        // and nothing is added.
        bool done = count >= 0;
        for (std::int32_t order = 1; done && order <= count; ++order)
            done = mdlHydroRyuryo::RyuryoInsert(clsHydroRyuryo{order, kukan_.ID, 0}, db_) == 0;
        return done;
    });
}

HydroValueRules::HydroValueRules(jet::Database& db, int editMode, const clsHydro& hydro, clsHydroRyuryo value)
    : db_(db), editMode_(editMode), hydro_(hydro), value_(value)
{
    if (editMode_ == 0) {
        Value = "0";
    } else {
        Position = std::to_string(value_.Order1);
        Value = text(value_.Ryuryo);
    }
}

// Appends a value of 0 to each section of the hydrograph, which keeps them equally long. The
// position is worked out once before the loop: if the longest section has 24 values, all of them
// get position 25. Returns 0, or -1 after a warning with everything undone.
std::int16_t HydroValueRules::RyuryoAddAll()
{
    const bool done = inLevel(db_, [&] {
        const std::int32_t count = mdlHydro::HydroMaxOrder(hydro_.ID, db_);
        bool added = count >= 0;
        if (added)
            for (std::int32_t section : sectionsOf(db_, hydro_.ID))
                if (added)
                    added = mdlHydroRyuryo::RyuryoInsert(clsHydroRyuryo{count + 1, section, 0}, db_) == 0;
        return added;
    });
    if (!done) {
        warn("ErrorHandler_RyuryoAddAll");
        return -1;
    }
    return 0;
}

bool HydroValueRules::OK()
{
    float value = 0;
    if (!editvalues::ReadSingle(Value, value)) {
        warn("流量が不正です。");
        return false;
    }
    // The riverbed engine runs a dry river, and every value its file's field writes.
    const storedvalue::Fault fault = quantities::Check(quantities::HydrographDischarge, value);
    if (fault == storedvalue::Fault::Negative) {
        msg::box("流量は正の値を入力して下さい。");
        return false;
    }
    if (fault != storedvalue::Fault::None) {
        warn("(" + quantities::RangeText(quantities::HydrographDischarge) + ")  の範囲で入力して下さい。");
        return false;
    }
    // Adding takes three steps in one level: a 0 is appended to each section, the new highest
    // position is read back, and the typed value replaces the 0 in this section. After 24 values,
    // an entry of 300 thus stands at position 25 here, while the other sections hold 0 there.
    const bool done = written(db_, [&] {
        bool saved = true;
        if (editMode_ == 0) {
            saved = RyuryoAddAll() == 0;
            value_.Order1 = saved ? mdlHydro::HydroMaxOrder(hydro_.ID, db_) : 0;
            saved = saved && value_.Order1 > 0;
        }
        value_.Ryuryo = value;
        return saved && mdlHydroRyuryo::RyuryoUpdate(value_, value_, db_) == 0;
    });
    if (!done)
        return false;
    // Set by hand because this dialog has no level of its own; its write has already passed into
    // the level of the series dialog.
    Ok = -1;
    return true;
}

HydroSeriesRules::HydroSeriesRules(jet::Database& db, const clsHydro& hydro, const clsHydroKukan& kukan)
    : ChildLevel(db), hydro_(hydro), kukan_(kukan)
{
    Refill();
}

void HydroSeriesRules::Refill()
{
    clear();
    // lowest() is the most negative float, so the first value read replaces it whatever its size;
    // min() would be the smallest positive one and hide a series of zeros.
    float peak = std::numeric_limits<float>::lowest();
    for (auto rs = db_.openRecordset("SELECT Order1, 流量 FROM ハイドロ流量 WHERE ハイドロ区間ID = ? ORDER BY Order1",
                                     jet::RecordsetType::Snapshot, {kukan_.ID});
         !rs.isEOF(); rs.MoveNext()) {
        clsHydroRyuryo v{std::int32_t(rs.field(0).toLong()), kukan_.ID, rs.field(1).toSingle()};
        Items.push_back({v, {std::to_string(v.Order1), text(v.Ryuryo)}});
        peak = std::max(peak, v.Ryuryo);
    }
    Peak = Items.empty() ? "0" : text(peak);
}

HydroValueRules HydroSeriesRules::Value(bool add)
{
    return HydroValueRules(db_, add ? 0 : 1, hydro_, chosen(add, clsHydroRyuryo{0, kukan_.ID, 0}));
}

// Removes the selected position from each section of the hydrograph, not just the one shown, and
// closes the gap. Deleting position 3 of 5 moves 4 to 3 and 5 to 4, so positions keep running from
// 1 without holes.
void HydroSeriesRules::Delete()
{
    if (Selected < 0)
        return;
    const std::int32_t position = selected().Order1;
    // A failure rolls the whole deletion back and says so, so that an unchanged list is explained.
    const bool deleted = inLevel(db_, [&] {
        bool done = true;
        try {
            for (std::int32_t section : sectionsOf(db_, hydro_.ID)) {
                done = done && mdlHydroRyuryo::RyuryoDelete(clsHydroRyuryo{position, section, 0}, db_) == 0;
                // Moved down in ascending order: each (section, position) stays unique.
                auto above = db_.openRecordset("SELECT Order1, 流量 FROM ハイドロ流量 WHERE ハイドロ区間ID = ? AND Order1 > ? "
                                               "ORDER BY Order1",
                                               jet::RecordsetType::Snapshot, {section, position});
                for (; done && !above.isEOF(); above.MoveNext()) {
                    const clsHydroRyuryo old{std::int32_t(above.field(0).toLong()), section, above.field(1).toSingle()};
                    done = mdlHydroRyuryo::RyuryoUpdate(old, clsHydroRyuryo{old.Order1 - 1, section, old.Ryuryo}, db_) == 0;
                }
            }
        } catch (...) {
            // An exception is turned into an ordinary failure, so it takes the same path as a
            // refused write: rollback, warning and a fresh list.
            done = false;
        }
        return done;
    });
    if (!deleted)
        warn(UpdateFailed);
    Refill();
}

// Exchanges the selected value with its neighbour, in this section alone. Without a selection, or
// at the end of the list, nothing happens.
void HydroSeriesRules::Move(int direction)
{
    const int other = Selected + direction;
    if (Selected < 0 || other < 0 || other >= int(Items.size()))
        return;
    // Both are copies, since Refill empties the list they come from and `moved` is still needed
    // afterwards to find the row to select.
    clsHydroRyuryo moved = selected();
    clsHydroRyuryo swapped = Items[std::size_t(other)].row;
    // A failed exchange leaves both values where they were.
    if (mdlHydroRyuryo::RyuryoSwap(moved, swapped, db_) != 0)
        warn(UpdateFailed);
    Refill();
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i].row.Order1 == moved.Order1)
            Selected = int(i);
}

HydroRules::HydroRules(std::string dbPath, clsHydro hydro, float min, float max, std::string riverName)
    : RiverName(std::move(riverName)), dbPath_(std::move(dbPath)), hydro_(std::move(hydro)), min_(min), max_(max)
{
}

void HydroRules::Init()
{
    open(dbPath_);
    // The stored date, interval and comment are shown, so that OK writes them back as
    // they were unless they are changed.
    if (mdlHydro::HydroLoad(hydro_, *db_) != 0)
        throw std::runtime_error("ハイドロ " + std::to_string(hydro_.ID));
    Happen = hydro_.Happen;
    Interval = std::to_string(hydro_.Interval);
    Comment = hydro_.Comment;
    Refill();
}

void HydroRules::Refill()
{
    // Like the ranges, the sections are read in order of From(km), because the coverage check
    // compares neighbours in the list.
    clear();
    for (auto rs = db_->openRecordset("SELECT ID, [From(km)], [To(km)] FROM ハイドロ区間 WHERE ハイドロID = ? ORDER BY [From(km)]",
                                      jet::RecordsetType::Snapshot, {hydro_.ID});
         !rs.isEOF(); rs.MoveNext()) {
        clsHydroKukan k{std::int32_t(rs.field(0).toLong()), hydro_.ID, rs.field(1).toSingle(), rs.field(2).toSingle()};
        Items.push_back({k, {std::to_string(k.ID), text(k.From), text(k.To1)}});
    }
    ShowDataNum();
}

// The highest position can be shown as the number of values because positions start at 1, have no
// holes and reach equally far in the sections.
void HydroRules::ShowDataNum() { DataNum = std::to_string(mdlHydro::HydroMaxOrder(hydro_.ID, *db_)); }

HydroKukanRules HydroRules::Kukan(bool add)
{
    return HydroKukanRules(*db_, add ? 0 : 1, min_, max_, hydro_, chosen(add, clsHydroKukan{0, hydro_.ID, 0, 0}));
}

void HydroRules::Delete()
{
    if (Selected < 0)
        return;
    if (mdlMsgBox::MsgQuestion("削除しますか ?\r\nこの区間に属する流量データも同時に削除されます。", 260) != msg::Yes)
        return;
    // A reference into the list, so Refill may come only after the last use of it.
    const clsHydroKukan& kukan = selected();
    clsHydroRyuryo series;
    series.HydroKukanID = kukan.ID;
    // Both deletions share a level: a section without its flows, or flows whose section is gone,
    // cannot be left behind.
    if (!inLevel(*db_, [&] {
            return mdlHydroKukan::HydroKukanDelete(kukan, *db_) == 0 && mdlHydroRyuryo::RyuryoDeleteKukan(series, *db_) == 0;
        }))
        warn(UpdateFailed);
    Refill();
}

// Returns nullptr when no section is selected, or after a warning when the sections do not cover
// the river. The returned rules use this object's connection and so must be gone before it commits
// or cancels.
std::unique_ptr<HydroSeriesRules> HydroRules::Series()
{
    if (Selected < 0 || !tiles(*this, &clsHydroKukan::From, min_, max_))
        return nullptr;
    return std::make_unique<HydroSeriesRules>(*db_, hydro_, selected());
}

bool HydroRules::OK()
{
    DateTime when;
    // An empty date is allowed. The parsed result is used for the check alone; what gets stored is
    // the text as typed.
    if (!Happen.empty() && !ParseDateTime(Happen, when)) {
        warn("発生日時が不正です。");
        return false;
    }
    std::int32_t interval = 0;
    if (!editvalues::ReadWhole(Interval, interval) || !quantities::Accepts(quantities::HydrographInterval, interval, storedvalue::Column::Long)) {
        warn("インターバルが不正です。");
        return false;
    }
    if (!tiles(*this, &clsHydroKukan::From, min_, max_))
        return false;
    // Taken over only now that every check has passed, so a refused entry does not alter hydro_.
    hydro_.Comment = Comment;
    hydro_.Happen = Happen;
    hydro_.Interval = interval;
    // The update nests in a level of its own inside the write's, as the other writes do.
    if (!inLevel(*db_, [&] { return inLevel(*db_, [&] { return mdlHydro::HydroUpdate(hydro_, hydro_, *db_) == 0; }); })) {
        warn(UpdateFailed);
        return false;
    }
    commit();
    return true;
}

// ---- openers ----

namespace {

// The document's connection, open for the look-ups around an editor.
class KeptOpen {
public:
    explicit KeptOpen(clsKasenMasterMdb& kasen) : kasen_(kasen) { kasen_.DBOpen(); }
    // Closing in the destructor covers the early return and exceptions too, so the document's
    // connection is not left open by an editor that fails.
    ~KeptOpen() { kasen_.DBClose(); }

private:
    clsKasenMasterMdb& kasen_;
};

} // namespace

// Returns true once the editor has been shown, whether the user confirmed or cancelled, and false
// after a warning or error box. `show` must finish with the rules before it returns, as they are a
// local object.
bool OpenHydroEditor(clsKasenMasterMdb& kasen, const std::string& dbPath, const std::string& river, float min, float max,
                     const std::function<void(HydroRules&)>& show)
{
    try {
        KeptOpen open(kasen);
        clsHydro hydro;
        // An inner try of its own, so that a failed look-up of the hydrograph is reported with the
        // river's name instead of as a general error.
        try {
            hydro.ID = kasen.HydroID(river);
        } catch (const std::exception&) {
            warn("河川 " + river + " のハイドロデータがありません。");
            return false;
        }
        hydro.KasenID = kasen.SeekKasenID(river);
        HydroRules rules(dbPath, hydro, min, max, kasen.SeekKasenmei(hydro.KasenID));
        rules.Init();
        show(rules);
        return true;
    } catch (const std::exception&) {
        clszvErr().MsgBox_ErrMsg("OpenHydroEditor");
        return false;
    }
}

// Unlike the hydrograph opener it returns nothing, and a missing main river does not stop it: the
// editor then opens with a warning and an empty list.
void OpenRangeEditor(RangeTable table, clsKasenMasterMdb& kasen, const std::string& dbPath, float min, float max,
                     const std::function<void(RangeListRules&)>& show)
{
    try {
        std::int32_t honryu = -1;
        {
            // Needed for one look-up only; the block ends before the editor opens its own
            // connection to the database, so the document's is closed again by then.
            KeptOpen open(kasen);
            honryu = kasen.HonryuID();
        }
        RangeListRules rules(table, dbPath, min, max, honryu);
        rules.Init();
        show(rules);
    } catch (const std::exception&) {
        clszvErr().MsgBox_ErrMsg("OpenRangeEditor");
    }
}

} // namespace sediment
