#pragma once
// The rules of the sediment-input editors on the working river database, without widgets:
// the hydrograph of a river with its sections and discharge series, and the porosity and
// exchange-layer thickness ranges of the main river. Each opening of a list dialog is one
// outer transaction on a connection of its own that its OK commits and its Cancel rolls
// back; every child dialog nests its own level inside it, so a Cancel anywhere above
// discards everything done below. A dialog that ends without OK or Cancel rolls back.
#include "valmora/calc/riverbed/kasen.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sediment {

// A dialog's nested transaction level, begun when it opens; none once committed or
// discarded, and rolled back when the dialog ends without either.
using Level = std::optional<jet::Transaction>;

// A section or range as a list shows it, in ascending From(km).
struct Span {
    std::int32_t id = 0;
    float from = 0, to = 0;
};
// The sections or ranges must tile [min, max] in list order: "" when they do (an empty
// list does), else the message naming the first that does not.
std::string CoverageMessage(const std::vector<Span>& spans, float min, float max);

// The checks of a section or range dialog's From(km) and To(km): false after the warning.
[[nodiscard]] bool CheckFromTo(const std::string& fromText, const std::string& toText, float min, float max, float& from,
                               float& to);

// The rows of an editor's report list with the texts each shows, and the selected one.
template <class Row>
class ReportRows {
public:
    struct Item {
        Row row;
        std::vector<std::string> texts;
    };
    std::vector<Item> Items;
    int Selected = -1;
    bool CanChange() const { return Selected >= 0; }
    void Click(int item) { Selected = item >= 0 && item < int(Items.size()) ? item : -1; }

protected:
    const Row& selected() const { return Items.at(std::size_t(Selected)).row; }
    // The row a child dialog edits: `fresh` for 追加, else the selected one.
    Row chosen(bool add, const Row& fresh) const { return add ? fresh : selected(); }
    // Empties the list before a refill; nothing stays selected.
    void clear()
    {
        Selected = -1;
        Items.clear();
    }
};

// A list dialog's own connection to the working copy, opened inside the outer
// transaction that its OK commits and its Cancel rolls back.
class OuterConnection {
public:
    void Cancel();
    jet::Database& db() { return *db_; }

protected:
    void open(const std::string& dbPath);
    void commit();
    std::shared_ptr<jet::Database> db_;

private:
    Level outer_;
};

// A child dialog's level, begun when it opens inside its parent's: its OK commits into
// the parent's level, its Cancel discards it. Ok is -1 after an OK, 0 otherwise.
class ChildLevel {
public:
    std::int16_t Ok = 0;
    void Cancel();

protected:
    explicit ChildLevel(jet::Database& db);
    // The OK: `write` in a level of its own, then this dialog's level committed; false
    // after the warning when the write failed.
    [[nodiscard]] bool save(const std::function<bool()>& write);
    void done();
    jet::Database& db_;

private:
    Level level_;
};

// ---- exchange-layer thickness and porosity ----

enum class RangeTable { Kugekiritu, Kokansoatu };

// A range of either table, its value by its own name.
struct RangeRecord : clsKasenRange {
    float Value = 0;
};

// fdlgKugekirituRecord / fdlgKokansoatuRecord. Edit mode 0 changes the given range, 1 adds
// it.
class RangeRecordRules : public ChildLevel {
public:
    RangeRecordRules(RangeTable table, jet::Database& db, int editMode, float min, float max, RangeRecord record);

    std::string IdLabel, From, To, Value;
    // "空隙率" or "交換層厚".
    std::string Caption() const;
    // "0< (空隙率) ≦0.9" or "> 0  (m)".
    std::string Hint() const;
    // True when the dialog hides.
    [[nodiscard]] bool OK();

private:
    RangeTable table_;
    int editMode_;
    float min_, max_;
    RangeRecord record_;
};

// fdlgKugekiritu / fdlgKokansoatu.
class RangeListRules : public ReportRows<RangeRecord>, public OuterConnection {
public:
    struct River {
        std::int32_t id = 0;
        std::string name;
    };

    RangeListRules(RangeTable table, std::string dbPath, float min, float max, std::int32_t kasenIdHonryu);
    // Opens the connection inside the outer transaction and fills the rivers and the list.
    // A main river that the database does not hold leaves the list empty and 追加 off,
    // after a message.
    void Init();

    // "空隙率" or "交換層厚".
    std::string Caption() const;
    // "ID", "From(km)", "To(km)" and the value column.
    std::vector<std::string> Headings() const;
    std::vector<River> Rivers;
    int RiverIndex = -1;
    bool CanAdd() const { return RiverIndex >= 0; }

    // 追加(&A) and 編集(&E): the record dialog's rules; after its OK, Refill.
    RangeRecordRules Record(bool add);
    void Refill();
    // 削除(&D), without asking.
    void Delete();
    [[nodiscard]] bool OK();

private:
    RangeTable table_;
    std::string dbPath_;
    float min_, max_;
    std::int32_t kasenIdHonryu_;
};

// ---- hydrographs ----

// fdlgHydroKukan: edit mode 0 adds a section, 1 changes the given one.
class HydroKukanRules : public ChildLevel {
public:
    HydroKukanRules(jet::Database& db, int editMode, float min, float max, const clsHydro& hydro, clsHydroKukan kukan);
    std::string IdLabel, From, To;
    [[nodiscard]] bool OK();

private:
    int editMode_;
    float min_, max_;
    clsHydro hydro_;
    clsHydroKukan kukan_;
};

// fdlgHydroRyuryoRyuryo: edit mode 0 adds a position to every section with this value in
// the chosen one, 1 changes the given value.
class HydroValueRules {
public:
    HydroValueRules(jet::Database& db, int editMode, const clsHydro& hydro, clsHydroRyuryo value);
    std::string Position, Value;
    std::int16_t Ok = 0;
    [[nodiscard]] bool OK();
    void Cancel() { Ok = 0; }

private:
    // Position N + 1 with 0 for every section of the hydrograph; 0 or -1.
    [[nodiscard]] std::int16_t RyuryoAddAll();

    jet::Database& db_;
    int editMode_;
    clsHydro hydro_;
    clsHydroRyuryo value_;
};

// fdlgHydroRyuryo: the series of one section.
class HydroSeriesRules : public ReportRows<clsHydroRyuryo>, public ChildLevel {
public:
    HydroSeriesRules(jet::Database& db, const clsHydro& hydro, const clsHydroKukan& kukan);

    // The largest value, "0" for an empty list.
    std::string Peak;
    bool CanUp() const { return Selected > 0; }
    bool CanDown() const { return Selected >= 0 && Selected + 1 < int(Items.size()); }
    HydroValueRules Value(bool add);
    void Refill();
    // Removes the selected position from every section of the hydrograph.
    void Delete();
    // Exchanges the selected value with the one above (-1) or below (+1); the moved value
    // stays selected.
    void Move(int direction);
    // Always true: the series has no checks.
    bool OK()
    {
        done();
        return true;
    }

private:
    clsHydro hydro_;
    clsHydroKukan kukan_;
};

// fdlgHydro: one river's hydrograph.
class HydroRules : public ReportRows<clsHydroKukan>, public OuterConnection {
public:
    HydroRules(std::string dbPath, clsHydro hydro, float min, float max, std::string riverName);
    // Opens the connection inside the outer transaction, reads the stored hydrograph and
    // fills the sections. Throws when the stored hydrograph cannot be read: an editor
    // without it would write its date, interval and comment back empty.
    void Init();

    std::string RiverName, Happen, Interval, Comment, DataNum;
    // 追加(&A), 編集(&E): the section dialog; after its OK, Refill.
    HydroKukanRules Kukan(bool add);
    void Refill();
    // 削除(&D): asks first.
    void Delete();
    // 流量編集(&H): the series dialog once the sections tile the range; null after the
    // coverage message. After it closed, ShowDataNum.
    std::unique_ptr<HydroSeriesRules> Series();
    void ShowDataNum();
    [[nodiscard]] bool OK();
    const clsHydro& hydro() const { return hydro_; }

private:
    std::string dbPath_;
    clsHydro hydro_;
    float min_, max_;
};

// What the selector of other data does to open an editor: the document's river database
// open around it, the hydrograph of the river or the main river's identifier looked up,
// the editor shown by `show`. False, after a message, when the river has no hydrograph.
[[nodiscard]] bool OpenHydroEditor(clsKasenMasterMdb& kasen, const std::string& dbPath, const std::string& river, float min,
                                   float max, const std::function<void(HydroRules&)>& show);
void OpenRangeEditor(RangeTable table, clsKasenMasterMdb& kasen, const std::string& dbPath, float min, float max,
                     const std::function<void(RangeListRules&)>& show);

} // namespace sediment
