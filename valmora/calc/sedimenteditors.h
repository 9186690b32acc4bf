#pragma once
// The rules of the sediment-input editors on the working river database, without widgets:
// the hydrograph of a river with its sections and discharge series, and the porosity and
// exchange-layer thickness ranges of the main river. Each opening of a list dialog is one
// outer transaction on a connection of its own that its OK commits and its Cancel rolls
// back; every child dialog nests its own level inside it, so a Cancel anywhere above
// discards everything done below. A dialog that ends without OK or Cancel rolls back.
#include "kasen.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sediment {

// One nested transaction level on a connection, rolled back unless committed.
class Level {
public:
    Level() = default;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level();
    void begin(jet::Database& db);
    void commit();
    void rollback();
    bool open() const { return db_ != nullptr; }

private:
    jet::Database* db_ = nullptr;
};

// A section or range as a list shows it, in ascending From(km).
struct Span {
    std::int32_t id = 0;
    float from = 0, to = 0;
};
// The sections or ranges must tile [min, max] in list order: "" when they do (an empty
// list does), else the message naming the first that does not.
std::string CoverageMessage(const std::vector<Span>& spans, float min, float max);

// The checks of a section or range dialog's From(km) and To(km): false after the warning.
bool CheckFromTo(const std::string& fromText, const std::string& toText, float min, float max, float& from,
                 float& to);

// ---- exchange-layer thickness and porosity ----

enum class RangeTable { Kugekiritu, Kokansoatu };

struct RangeRecord {
    std::int32_t ID = 0;
    std::int32_t KasenID = 0;
    float From1 = 0, To1 = 0, Value = 0;
};

// fdlgKugekirituRecord / fdlgKokansoatuRecord. Edit mode 0 changes the given range, 1 adds
// it.
class RangeRecordRules {
public:
    RangeRecordRules(RangeTable table, jet::Database& db, int editMode, float min, float max, RangeRecord record);

    std::string IdLabel, From, To, Value;
    // "0< (空隙率) <1" or "> 0  (m)".
    std::string Hint() const;
    std::int16_t Ok = 0;
    // True when the dialog hides.
    bool OK();
    void Cancel();

private:
    RangeTable table_;
    jet::Database& db_;
    int editMode_;
    float min_, max_;
    RangeRecord record_;
    Level level_;
};

// fdlgKugekiritu / fdlgKokansoatu.
class RangeListRules {
public:
    struct River {
        std::int32_t id = 0;
        std::string name;
    };
    struct Item {
        RangeRecord record;
        std::vector<std::string> texts; // ID, From(km), To(km), value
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
    std::vector<Item> Items;
    int Selected = -1;
    bool CanAdd() const { return RiverIndex >= 0; }
    bool CanChange() const { return Selected >= 0; }
    void Click(int item);

    // 追加(&A) and 編集(&E): the record dialog's rules; after its OK, Refill.
    RangeRecordRules Record(bool add);
    void Refill();
    // 削除(&D), without asking.
    void Delete();
    bool OK();
    void Cancel();
    jet::Database& db() { return *db_; }

private:
    RangeTable table_;
    std::string dbPath_;
    float min_, max_;
    std::int32_t kasenIdHonryu_;
    std::shared_ptr<jet::Database> db_;
    Level outer_;
};

// ---- hydrographs ----

// fdlgHydroKukan: edit mode 0 adds a section, 1 changes the given one.
class HydroKukanRules {
public:
    HydroKukanRules(jet::Database& db, int editMode, float min, float max, const clsHydro& hydro, clsHydroKukan kukan);
    std::string IdLabel, From, To;
    std::int16_t Ok = 0;
    bool OK();
    void Cancel();

private:
    jet::Database& db_;
    int editMode_;
    float min_, max_;
    clsHydro hydro_;
    clsHydroKukan kukan_;
    Level level_;
};

// fdlgHydroRyuryoRyuryo: edit mode 0 adds a position to every section with this value in
// the chosen one, 1 changes the given value.
class HydroValueRules {
public:
    HydroValueRules(jet::Database& db, int editMode, const clsHydro& hydro, clsHydroRyuryo value);
    std::string Position, Value;
    std::int16_t Ok = 0;
    bool OK();
    void Cancel() { Ok = 0; }

private:
    // Position N + 1 with 0 for every section of the hydrograph; 0 or -1.
    std::int16_t RyuryoAddAll();

    jet::Database& db_;
    int editMode_;
    clsHydro hydro_;
    clsHydroRyuryo value_;
};

// fdlgHydroRyuryo: the series of one section.
class HydroSeriesRules {
public:
    struct Item {
        clsHydroRyuryo value;
        std::vector<std::string> texts; // 順番, 流量
    };
    HydroSeriesRules(jet::Database& db, const clsHydro& hydro, const clsHydroKukan& kukan);

    std::vector<Item> Items;
    int Selected = -1;
    // The largest value, "0" for an empty list.
    std::string Peak;
    bool CanChange() const { return Selected >= 0; }
    bool CanUp() const { return Selected > 0; }
    bool CanDown() const { return Selected >= 0 && Selected + 1 < int(Items.size()); }
    void Click(int item);
    HydroValueRules Value(bool add);
    void Refill();
    // Removes the selected position from every section of the hydrograph.
    void Delete();
    // Exchanges the selected value with the one above (-1) or below (+1); the moved value
    // stays selected.
    void Move(int direction);
    std::int16_t Ok = 0;
    void OK();
    void Cancel();

private:
    jet::Database& db_;
    clsHydro hydro_;
    clsHydroKukan kukan_;
    Level level_;
};

// fdlgHydro: one river's hydrograph.
class HydroRules {
public:
    struct Item {
        clsHydroKukan kukan;
        std::vector<std::string> texts; // ID, From(km), To(km)
    };
    HydroRules(std::string dbPath, clsHydro hydro, float min, float max, std::string riverName);
    // Opens the connection inside the outer transaction, reads the stored hydrograph and
    // fills the sections.
    void Init();

    std::string RiverName, Happen, Interval, Comment, DataNum;
    std::vector<Item> Items;
    int Selected = -1;
    bool CanChange() const { return Selected >= 0; }
    void Click(int item);
    // 追加(&A), 編集(&E): the section dialog; after its OK, Refill.
    HydroKukanRules Kukan(bool add);
    void Refill();
    // 削除(&D): asks first.
    void Delete();
    // 流量編集(&H): the series dialog once the sections tile the range; null after the
    // coverage message. After it closed, ShowDataNum.
    std::unique_ptr<HydroSeriesRules> Series();
    void ShowDataNum();
    bool OK();
    void Cancel();
    jet::Database& db() { return *db_; }
    const clsHydro& hydro() const { return hydro_; }

private:
    bool covered();

    std::string dbPath_;
    clsHydro hydro_;
    float min_, max_;
    std::shared_ptr<jet::Database> db_;
    Level outer_;
};

// What the selector of other data does to open an editor: the document's river database
// open around it, the hydrograph of the river or the main river's identifier looked up,
// the editor shown by `show`. False, after a message, when the river has no hydrograph.
bool OpenHydroEditor(clsKasenMasterMdb& kasen, const std::string& dbPath, const std::string& river, float min,
                     float max, const std::function<void(HydroRules&)>& show);
void OpenRangeEditor(RangeTable table, clsKasenMasterMdb& kasen, const std::string& dbPath, float min, float max,
                     const std::function<void(RangeListRules&)>& show);

} // namespace sediment
