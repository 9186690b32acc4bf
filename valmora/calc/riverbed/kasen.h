#pragma once
// The river database of sediment inputs (Kasen.mdb): hydrographs with their sections and
// discharge series, exchange-layer thickness and porosity by distance range. One working
// copy in WorkData serves the open document; a case keeps its own copy in its folder.
#include "shared/common/apppaths.h"
#include "valmora/calc/document/doc.h"
#include "platform/jet/jet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What the sediment-input database and the condition sets need of the running program:
// its folders and names, and the work database of the moment (a case save or open closes
// and reopens it, so it is fetched anew on every use).
struct ProgramEnv {
    const apppaths::Folders& folders;
    const clsApp& app;
    std::function<jet::Database&()> workDb;
};

// A date and time as typed or stored ("98/04/17 17:05:21", "2004/10/20 21:00:00",
// "2004-10-20", "98/4/17 5:05"); a two-digit year below 30 is 20xx, else 19xx. False when
// the text is not one.
struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
[[nodiscard]] bool ParseDateTime(const std::string& text, DateTime& out);

// A Single in its general text form, as the old runtime printed one (0.05, 10.2, -1).
std::string SingleText(float value);

// A river's hydrograph (ハイドロ) of a riverbed set.
class clsHydro {
public:
    std::int32_t ID = 0;
    std::int32_t KasenID = 0;
    std::string Comment;
    std::string Happen;
    std::int32_t DataNum = 0;   // values the import expects per section; not stored
    std::int32_t Interval = 60; // minutes
    // "yyyymmddhhnn" of Happen; "" for an empty Happen. Throws when Happen is no date.
    std::string HappenFormated() const;
};

// One section (区間) of a hydrograph.
class clsHydroKukan {
public:
    std::int32_t ID = 0;
    std::int32_t HydroID = 0;
    float From = 0;
    float To1 = 0;
};

// One discharge (流量) of a hydrograph section's series.
class clsHydroRyuryo {
public:
    std::int32_t Order1 = 0;
    std::int32_t HydroKukanID = 0;
    float Ryuryo = 0;
};

// 交換層厚 and 空隙率 share their layout: a distance range of a river with one value, the
// value bearing the table's name.
class clsKasenRange {
public:
    std::int32_t ID = 0;
    std::int32_t KasenID = 0;
    float From1 = 0;
    float To1 = 0;
};

// An exchange-layer thickness (交換層厚) over a distance range.
class clsKokansoatu : public clsKasenRange {
public:
    float Kokansoatu = 0;
};

// A porosity (空隙率) over a distance range.
class clsKugekiritu : public clsKasenRange {
public:
    float Kugekiritu = 0;
};

// Table operations on the working copy: 0 success, -1 failure unless stated.
namespace mdlHydro {
[[nodiscard]] std::int16_t HydroLoad(clsHydro& hydro, jet::Database& db);
[[nodiscard]] std::int16_t HydroFromRecord(clsHydro& hydro, const jet::Recordset& rs);
// The largest Order1 over the hydrograph's sections; 0 when none; -1 on failure.
[[nodiscard]] std::int32_t HydroMaxOrder(std::int32_t hydroId, jet::Database& db);
[[nodiscard]] std::int16_t HydroInsert(const clsHydro& hydro, jet::Database& db);
[[nodiscard]] std::int16_t HydroUpdate(const clsHydro& old, const clsHydro& now, jet::Database& db);
} // namespace mdlHydro

// The hydrograph sections' rows in the river database.
namespace mdlHydroKukan {
// The smallest free identifier of ハイドロ区間; lowest - 1 when none or on failure.
[[nodiscard]] std::int32_t HydroKukanFreeID(std::int32_t start, std::int32_t lowest, std::int32_t highest, jet::Database& db);
[[nodiscard]] std::int16_t HydroKukanInsert(clsHydroKukan& kukan, jet::Database& db);
[[nodiscard]] std::int16_t HydroKukanUpdate(const clsHydroKukan& kukan, jet::Database& db);
[[nodiscard]] std::int16_t HydroKukanDelete(const clsHydroKukan& kukan, jet::Database& db);
} // namespace mdlHydroKukan

// The hydrograph discharges' rows in the river database.
namespace mdlHydroRyuryo {
[[nodiscard]] std::int16_t RyuryoInsert(const clsHydroRyuryo& r, jet::Database& db);
[[nodiscard]] std::int16_t RyuryoUpdate(const clsHydroRyuryo& old, const clsHydroRyuryo& now, jet::Database& db);
[[nodiscard]] std::int16_t RyuryoDelete(const clsHydroRyuryo& r, jet::Database& db);
[[nodiscard]] std::int16_t RyuryoDeleteKukan(const clsHydroRyuryo& r, jet::Database& db);
[[nodiscard]] std::int16_t RyuryoLoad(clsHydroRyuryo& r, jet::Database& db);
[[nodiscard]] std::int16_t RyuryoFromRecord(clsHydroRyuryo& r, const jet::Recordset& rs);
// Ryuryo = the largest discharge of the section; -1 also when it has no values.
[[nodiscard]] std::int16_t RyuryoPeek(clsHydroRyuryo& r, jet::Database& db);
// Exchanges the positions of two values of one section, in one transaction.
[[nodiscard]] std::int16_t RyuryoSwap(clsHydroRyuryo& p, clsHydroRyuryo& q, jet::Database& db);
} // namespace mdlHydroRyuryo

// The exchange-layer thickness rows in the river database.
namespace mdlKokansoatu {
[[nodiscard]] std::int16_t KokansoatuInsert(const clsKokansoatu& k, jet::Database& db);
[[nodiscard]] std::int16_t KokansoatuUpdate(const clsKokansoatu& old, const clsKokansoatu& now, jet::Database& db);
[[nodiscard]] std::int16_t KokansoatuDelete(const clsKokansoatu& k, jet::Database& db);
} // namespace mdlKokansoatu

// The porosity rows in the river database.
namespace mdlKugekiritu {
[[nodiscard]] std::int16_t KugekirituInsert(const clsKugekiritu& k, jet::Database& db);
[[nodiscard]] std::int16_t KugekirituUpdate(const clsKugekiritu& old, const clsKugekiritu& now, jet::Database& db);
[[nodiscard]] std::int16_t KugekirituDelete(const clsKugekiritu& k, jet::Database& db);
[[nodiscard]] std::int16_t KugekirituLoad(clsKugekiritu& k, jet::Database& db);
[[nodiscard]] std::int16_t KugekirituFromRecord(clsKugekiritu& k, const jet::Recordset& rs);
} // namespace mdlKugekiritu

// The open document's river database of sediment inputs: creates, loads and saves the
// working copy in WorkData (the document sets HonryuName, KukanMin and KukanMax).
class clsKasenMasterMdb : public clsKasenMaster {
public:
    explicit clsKasenMasterMdb(ProgramEnv env);
    // Deletes the working copy: the document that made it has ended.
    ~clsKasenMasterMdb() override;
    clsKasenMasterMdb(const clsKasenMasterMdb&) = delete;
    clsKasenMasterMdb& operator=(const clsKasenMasterMdb&) = delete;

    bool Updated() const override { return updated_ != 0; }
    void Updated(std::int16_t flag) { updated_ = flag; }

    // The riverbed engine's inputs that the riverbed run writes into the case folder.
    std::string Path_DatahyDat(std::int16_t caseNo) const;
    std::string Path_DatakokDat(std::int16_t caseNo) const;
    std::string Path_DatakuDat(std::int16_t caseNo) const;

    // Opens the working copy (errors reach the caller) and keeps the connection.
    jet::Database& DBOpen();
    void DBClose();

    std::int32_t HonryuID();
    // 0 or -1. Case 0, or a case folder without Kasen.mdb, makes a fresh working copy.
    [[nodiscard]] std::int16_t DBLoad(std::int16_t caseNo) override;
    [[nodiscard]] std::int16_t HydroInport(clsHydro& hydro);
    // Copies the working copy into the case folder, then compacts the working copy.
    [[nodiscard]] std::int16_t DBSave(std::int16_t caseNo, files::BatchedFlushes& batch) override;
    std::string SeekKasenmei(std::int32_t kasenId);
    std::int32_t SeekKasenID(const std::string& name);
    // Throws when the river has no hydrograph.
    std::int32_t HydroID(const std::string& name);

    // The case's copy (clsCaseNo.Path_Kasen).
    std::string CasePath(std::int16_t caseNo) const;

private:
    [[nodiscard]] std::int16_t DBNew();
    // The connection kept between DBOpen and DBClose; throws when there is none.
    jet::Database& kept();
    std::string caseFile(std::int16_t caseNo, const std::string& name) const;

    ProgramEnv env_;
    std::shared_ptr<jet::Database> db_;
    std::int16_t updated_ = 0;
};
