#pragma once
// A riverbed variation condition set: the items of ZvC.mdb in a folder ZvCnnnnn of a case
// folder, beside the condition, work and result files of the runs made with it. The set's
// database is never edited in place: the object works on a private temporary copy and
// copies it back when the set is saved.
#include "valmora/calc/riverbed/kasen.h"

#include <cstdint>
#include <string>

// A riverbed (河床変動) condition set: formulas, grain sizes, time steps.
class clsKasyoCond {
public:
    static constexpr std::int16_t RyukeiNumMax = 21;

    // Makes the private working copy (warning "clsKasyoCond.Class_Initialize" when no
    // temporary file can be had).
    explicit clsKasyoCond(ProgramEnv env);
    // Deletes the working copy.
    ~clsKasyoCond();
    clsKasyoCond(const clsKasyoCond&) = delete;
    clsKasyoCond& operator=(const clsKasyoCond&) = delete;

    // Boundaries in use: from 粒径01 while not negative, at most 21.
    std::int16_t RyukeiNum();

    std::string Path_TobrinWrk() const { return DirSrc_ + env_.app.FileName_TobrinWrk; }
    std::string Path_TobrinChk() const { return DirSrc_ + env_.app.FileName_TobrinChk; }
    std::string Path_OstrinWrk() const { return DirSrc_ + env_.app.FileName_OstrinWrk; }
    // i from 1 to 5.
    std::string Path_KasyoresDat(int i) const;
    std::string Path_Kasyores01Dat() const { return Path_KasyoresDat(1); }
    std::string Path_Kasyores02Dat() const { return Path_KasyoresDat(2); }
    std::string Path_Kasyores03Dat() const { return Path_KasyoresDat(3); }
    std::string Path_Kasyores04Dat() const { return Path_KasyoresDat(4); }
    std::string Path_Kasyores05Dat() const { return Path_KasyoresDat(5); }
    std::string Path_Kasyojou01Dat() const { return DirSrc_ + "Kasyojou01.Dat"; }
    std::string Path_Kasyojou02Dat() const { return DirSrc_ + "Kasyojou02.Dat"; }

    // The set's folder ends in "/"; both empty until the set was loaded or saved.
    const std::string& DirSrc() const { return DirSrc_; }
    const std::string& PathSrc() const { return PathSrc_; }
    const std::string& PathWork() const { return PathWork_; }

    // Deletes the set's folder with every file in it; 0 or -1 after the error box. Only a
    // ZvCnnnnn folder (no link) in a case folder of the data root is deleted.
    [[nodiscard]] std::int16_t Delete();

    // Items. A write stores the general text form; it returns 0 or the error's number
    // (an item the set lacks is never added).
    std::string Title();
    [[nodiscard]] std::int32_t Title(const std::string& value);
    float Ryukei(int index);
    [[nodiscard]] std::int32_t Ryukei(int index, float value);
    std::int16_t RyusaRyosiki_Soryusa();
    [[nodiscard]] std::int32_t RyusaRyosiki_Soryusa(std::int16_t value);
    std::int16_t RyusaRyosiki_Fuyusa();
    [[nodiscard]] std::int32_t RyusaRyosiki_Fuyusa(std::int16_t value);
    std::int16_t KekkaSyuturyokuStep();
    [[nodiscard]] std::int32_t KekkaSyuturyokuStep(std::int16_t value);
    std::int16_t KeisanNen();
    [[nodiscard]] std::int32_t KeisanNen(std::int16_t value);
    std::int32_t KeisanTimeStep_Dt();
    [[nodiscard]] std::int32_t KeisanTimeStep_Dt(std::int32_t value);
    std::int16_t KeisanTimeStep();
    [[nodiscard]] std::int32_t KeisanTimeStep(std::int16_t value);
    float Kokansoatu_a();
    [[nodiscard]] std::int32_t Kokansoatu_a(float value);
    std::int16_t Kokansoatu();
    [[nodiscard]] std::int32_t Kokansoatu(std::int16_t value);
    float Kugekiritu_ramda();
    [[nodiscard]] std::int32_t Kugekiritu_ramda(float value);
    std::int16_t Kugekiritu();
    [[nodiscard]] std::int32_t Kugekiritu(std::int16_t value);
    // -1 when the set has no Major item (the earlier format).
    std::int16_t Major();

    // 0 or -1 each.
    [[nodiscard]] std::int16_t DBNew();
    [[nodiscard]] std::int16_t DBLoad(const std::string& path);
    // The set saved in a new ZvCnnnnn folder of the case's folder, which it takes whole.
    [[nodiscard]] std::int16_t DBSaveNew(std::int16_t caseNo);
    [[nodiscard]] std::int16_t DBSave();

    // Bit 2^(i-1) set when Kasyores0i.Dat exists.
    std::int16_t ResultExist();

private:
    [[nodiscard]] std::int16_t AttrGet(const std::string& name, std::string& text);
    [[nodiscard]] std::int32_t AttrSet(const std::string& name, const std::string& text);
    void UpgradeRyukei();
    [[nodiscard]] std::int16_t SaveAs(const std::string& target);
    void SetPathSrc(const std::string& path);
    bool IsSetFolder(const std::string& dir) const;
    // The item's text; "" when the set lacks it.
    std::string itemText(const std::string& name);
    std::int16_t integerItem(const std::string& name);
    float singleItem(const std::string& name);

    ProgramEnv env_;
    std::string PathWork_;
    std::string PathSrc_;
    std::string DirSrc_;
};
