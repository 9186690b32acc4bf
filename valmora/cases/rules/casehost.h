#pragma once
// What saving and opening a case need of the rest of the main program: the databases the
// shell holds, the shell state, the case data writers, and the open document and
// calculation controller. The save and open rules see only these, so tests drive them
// with a data root and small stand-ins.
#include "valmora/calc/document/casefiles.h"
#include "platform/jet/jet.h"
#include "platform/msg/trapped.h"
#include "valmora/shell/rules/shellstate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace files {
class BatchedFlushes;
}

// The shell's databases. The work database is closed and reopened through the workspace
// when its bytes are copied (a conditions-only save), and the shell's handle replaced; the
// compacted copy of a full save reads it while it stays open.
struct CaseDatabases {
    jet::Workspace& workspace;
    std::shared_ptr<jet::Database>& work;
    jet::Database& index;
    std::string rootDir;
};

// The eleven case data writers. Each writes one file of the case folder from the work
// database; when it fails it shows its own box, leaves no file and returns false. A writer
// that throws has met an error it did not trap. The writers only read the work database:
// what the section files are written from is rebuilt in it beforehand.
class CaseWriters {
public:
    virtual ~CaseWriters() = default;
    // The interpolation output tables of both section kinds, rebuilt in the work database;
    // false when that failed.
    [[nodiscard]] virtual bool RebuildSectionTables() = 0;
    [[nodiscard]] virtual bool Put711WithCase(std::int16_t caseNo) = 0;
    [[nodiscard]] virtual bool Put712WithCase(std::int16_t caseNo, casefiles::Progress& progress) = 0;
    [[nodiscard]] virtual bool Put713WithCase(std::int16_t caseNo, casefiles::Progress& progress) = 0;
    [[nodiscard]] virtual bool Put714(std::int16_t caseNo) = 0;
    [[nodiscard]] virtual bool Put715(std::int16_t caseNo) = 0;
    [[nodiscard]] virtual bool Put716(std::int16_t caseNo) = 0;
    [[nodiscard]] virtual bool Put717(std::int16_t caseNo) = 0;
    [[nodiscard]] virtual bool Put718(std::int16_t caseNo) = 0;
    [[nodiscard]] virtual bool Put721(std::int16_t caseNo) = 0;
    [[nodiscard]] virtual bool Put722(std::int16_t caseNo) = 0;
    [[nodiscard]] virtual bool Put71WithCase(std::int16_t caseNo) = 0;
};

// The writers of casefiles::CaseFiles on the work database of the moment (the save closes
// and reopens it); the document's database is the work database while a case is saved.
class WorkCaseWriters : public CaseWriters {
public:
    using KindGetter = std::function<std::optional<SectionKind>()>;
    // `appKind` and `docKind`: the application's and the document's section kinds; a
    // writer that needs a kind fails without one.
    WorkCaseWriters(std::function<jet::Database&()> work, std::string rootDir, KindGetter appKind, KindGetter docKind);
    bool RebuildSectionTables() override
    {
        const auto kind = appKind_();
        return kind && files().RebuildSections({SectionKind::Planned, SectionKind::Present}, *kind);
    }
    bool Put711WithCase(std::int16_t n) override { return files().Put711WithCase(n); }
    bool Put712WithCase(std::int16_t n, casefiles::Progress& p) override
    {
        return files().WriteSections(n, &p, SectionKind::Planned);
    }
    bool Put713WithCase(std::int16_t n, casefiles::Progress& p) override
    {
        return files().WriteSections(n, &p, SectionKind::Present);
    }
    bool Put714(std::int16_t n) override { return files().Put714(n); }
    bool Put715(std::int16_t n) override { return files().Put715(n); }
    bool Put716(std::int16_t n) override { return files().Put716(n); }
    bool Put717(std::int16_t n) override { return files().Put717(n); }
    bool Put718(std::int16_t n) override { return files().Put718(n); }
    bool Put721(std::int16_t n) override { return files().Put721(n); }
    bool Put722(std::int16_t n) override { return files().Put722(n); }
    bool Put71WithCase(std::int16_t n) override
    {
        const auto kind = docKind_();
        return kind && files().Put71WithCase(n, work_(), *kind);
    }

private:
    casefiles::CaseFiles files() { return casefiles::CaseFiles(work_(), rootDir_); }
    std::function<jet::Database&()> work_;
    std::string rootDir_;
    KindGetter appKind_;
    KindGetter docKind_;
};

// The open document and the calculation controller, as a save and an open use them.
class CaseDocument {
public:
    virtual ~CaseDocument() = default;
    // clsDoc.SerializeOut: saves the river database of sediment inputs into the case
    // folder; 0 or nonzero.
    // `batch`: the save's flushes, which the copy into the case folder leaves to it.
    [[nodiscard]] virtual std::int16_t SerializeOut(std::int16_t caseNo, files::BatchedFlushes& batch) = 0;
    // Why the last SerializeOut failed (the file and the cause).
    virtual msg::TrappedError SaveFailure() const = 0;
    // Writes the document's run options into the case folder (Result.prm); throws, naming
    // the file and the cause, when it cannot.
    virtual void SaveRunOptions(std::int16_t caseNo, files::BatchedFlushes& batch) = 0;
    // clsKadoComm.CaseSave and CaseOpen, once the shell state's open case is the saved or
    // opened one: menus and caption follow; CaseOpen makes a new open document loaded for
    // the case.
    virtual void CaseSave() = 0;
    virtual void CaseOpen() = 0;
    // GetIdxMax and DrawIdx of the index map, then the menu state.
    virtual void RedrawIndexMap() = 0;
    virtual void SetMenuState() = 0;
    virtual void SetBusy(bool busy) = 0;
};

class clsDoc;

// The open document's part in a save, over the document of the moment; the controller's
// part (CaseSave, CaseOpen, the index map, the menus, the pointer) stays with the caller.
class DocumentCase : public CaseDocument {
public:
    explicit DocumentCase(std::function<clsDoc*()> document) : document_(std::move(document)) {}
    [[nodiscard]] std::int16_t SerializeOut(std::int16_t caseNo, files::BatchedFlushes& batch) override;
    msg::TrappedError SaveFailure() const override;
    void SaveRunOptions(std::int16_t caseNo, files::BatchedFlushes& batch) override;

private:
    std::function<clsDoc*()> document_;
};
