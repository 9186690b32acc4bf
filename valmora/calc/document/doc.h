#pragma once
// The open document: the work database holding a reach, its section kind, the run
// options of its case, its river database of sediment inputs and riverbed condition set;
// the case number and the paths of a case folder's files.
#include "platform/jet/jet.h"
#include "platform/msg/trapped.h"
#include "valmora/calc/document/runoptions.h"
#include "valmora/shell/rules/opencase.h"
#include "shared/store/sectionkind.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace files {
class BatchedFlushes;
}

// The river database of sediment inputs as the document uses it.
class clsKasenMaster {
public:
    virtual ~clsKasenMaster() = default;
    // 0 success, -1 failure.
    [[nodiscard]] virtual std::int16_t DBLoad(std::int16_t caseNo) = 0;
    // `batch`: a save's flushes, which the copy into the case folder leaves to it.
    [[nodiscard]] virtual std::int16_t DBSave(std::int16_t caseNo, files::BatchedFlushes& batch) = 0;
    [[nodiscard]] virtual bool Updated() const = 0;
    // Why the last DBSave failed (the file and the cause), for its caller's box.
    msg::TrappedError SaveFailure;
    std::string HonryuName;
    float KukanMin = 0;
    float KukanMax = 0;
};

class clsKasyoCond; // the riverbed condition set

// The open document: the reach and its work database, the case loaded.
class clsDoc : public CaseOwner {
    // A saved case's document keeps its case number and kind here; the open document's are
    // the open case's.
    std::int16_t ownCaseNumber_ = 0;
    std::optional<SectionKind> ownKind_;

public:
    // A document of the index database's reach. Without a river database (`kasen` null)
    // nothing loads or removes the working copy: the short-lived documents of a saved case.
    // With `open`, the document is that open reach or case, whose number and section kind
    // it reads.
    clsDoc(jet::Database& index, std::string rootDir, std::shared_ptr<clsKasenMaster> kasen,
           const OpenCase* open = nullptr);
    clsDoc(const clsDoc&) = delete;
    clsDoc& operator=(const clsDoc&) = delete;

    // The case's section kind; the open document's is the open case's.
    const std::optional<SectionKind>& DanmenKind;
    // A saved case's own database while its results are listed; null for the open
    // document, which works on the shell's work database.
    std::shared_ptr<jet::Database> db;
    std::shared_ptr<clsKasyoCond> KasyoCond;
    clsResult Result;

    std::int16_t CaseNumber() const override { return caseNumber_; }
    const std::string& RootDir() const override { return rootDir_; }
    clsKasenMaster* KasenMaster() const { return kasen_.get(); }
    // Lets go of a river database that did not load: nothing reads the working copy it left
    // behind or saves it over the case's own.
    void DropKasenMaster() { kasen_.reset(); }

    // The document's own flag or the river database's.
    bool Updated() const { return updated_ || (kasen_ && kasen_->Updated()); }
    void setUpdated(bool v) { updated_ = v; }

    // Loads the case's run options (a bad Result.prm throws to the caller), the river
    // database and, for a saved case's document, its number and section kind: the open
    // document loads the open case, whose number and kind the open itself set. 0 success,
    // -1 failure (a saved case's kind that cannot be read loads nothing).
    [[nodiscard]] std::int16_t SerializeIn(std::int16_t caseNo);
    // Saves the river database into the folder of case caseNo. A saved case's document
    // takes the number also after a failure; the open document's stays the open case's
    // until the save is registered.
    [[nodiscard]] std::int16_t SerializeOut(std::int16_t caseNo, files::BatchedFlushes& batch);
    // Why the last SerializeOut failed; nothing pending after a success.
    msg::TrappedError SaveFailure() const { return kasen_ ? kasen_->SaveFailure : msg::TrappedError(); }

    std::string DanmenKindString() const;

    // The first row of 計算区間測量年度テーブル: the reach's main river; 0 or -1.
    [[nodiscard]] static std::int16_t Honryu(jet::Database& db, std::string& name, float& start, float& end, std::int16_t& year);
    // True when no master row names the river as its main river.
    static bool Honsen(jet::Database& db, const std::string& riverName);

private:
    jet::Database& index_;
    std::string rootDir_;
    std::shared_ptr<clsKasenMaster> kasen_;
    const bool open_;
    const std::int16_t& caseNumber_;
    bool updated_ = false;
};

// The files of a case folder by case number.
class clsCaseNo {
public:
    explicit clsCaseNo(std::string rootDir) : rootDir_(std::move(rootDir)) {}
    std::int16_t gintCaseNo = 0;

    std::string InputFileName() const { return in("input.jkn"); }
    std::string MemoFileName() const { return in("memo.jkn"); }
    std::string KGFileName() const { return in("kg.jkn"); }
    std::string TyoseiFileName() const { return in("tyosei.jkn"); }
    std::string Data7311RDatFileName() const { return in("data7311r.dat"); }
    std::string FlowDskFileName() const { return in("flow.dsk"); }
    std::string FlowRDskFileName() const { return in("flowr.dsk"); }
    std::string Path_Kasen() const { return in("Kasen.mdb"); }

private:
    std::string in(const std::string& name) const;
    std::string rootDir_;
};
