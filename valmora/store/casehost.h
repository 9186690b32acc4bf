#pragma once
// What saving and opening a case need of the rest of the main program: the databases the
// shell holds, the shared case state, the case data writers, and the open document and
// calculation controller. The save and open rules see only these, so tests drive them
// with a data root and small stand-ins.
#include "jet.h"

#include <cstdint>
#include <memory>
#include <string>

// The shell's databases. The work database is closed and reopened through the workspace
// when it is copied, and the shell's handle replaced.
struct CaseDatabases {
    jet::Workspace& workspace;
    std::shared_ptr<jet::Database>& work;
    jet::Database& index;
    std::string rootDir;
};

// The shared state that the two dialogs read and set, wherever it lives.
struct CaseShared {
    std::int16_t& gintSelCaseNo;
    std::int16_t& gintCaseOpened;
    std::int16_t& gintOpenedCaseNo;
    std::int16_t& gintDataLoaded;
    std::int16_t& DanmenInsertDone;
    std::int16_t& DanmenInsertMode;
    std::int16_t& DanmenKind; // clsApp.DanmenKind: 1 planned, 2 present
};

// The save dialog's status line; the section writers show their progress in it.
class StatusLine {
public:
    virtual ~StatusLine() = default;
    virtual void StatusSet(const std::string& text) = 0;
    virtual std::string StatusGet() const = 0;
};

// The eleven case data writers. Each writes one file of the case folder from the work
// database, shows its own box when it fails and returns nonzero; a writer that throws
// has met an error it did not trap.
class CaseWriters {
public:
    virtual ~CaseWriters() = default;
    virtual int Put711WithCase(std::int16_t caseNo) = 0;
    virtual int Put712WithCase(std::int16_t caseNo, StatusLine& progress) = 0;
    virtual int Put713WithCase(std::int16_t caseNo, StatusLine& progress) = 0;
    virtual int Put714(std::int16_t caseNo) = 0;
    virtual int Put715(std::int16_t caseNo) = 0;
    virtual int Put716(std::int16_t caseNo) = 0;
    virtual int Put717(std::int16_t caseNo) = 0;
    virtual int Put718(std::int16_t caseNo) = 0;
    virtual int Put721(std::int16_t caseNo) = 0;
    virtual int Put722(std::int16_t caseNo) = 0;
    virtual int Put71WithCase(std::int16_t caseNo) = 0;
};

// The open document and the calculation controller, as a save and an open use them.
class CaseDocument {
public:
    virtual ~CaseDocument() = default;
    // clsDoc.SerializeOut: saves the river database of sediment inputs into the case
    // folder; 0 or nonzero.
    virtual std::int16_t SerializeOut(std::int16_t caseNo) = 0;
    // Writes the document's run options into the case folder (Result.prm).
    virtual void SaveRunOptions(std::int16_t caseNo) = 0;
    // The conditions-only save moves the document to the target number.
    virtual void SetCaseNumber(std::int16_t caseNo) = 0;
    // clsKadoComm.CaseSave and CaseOpen: the case becomes current, menus and caption
    // follow; CaseOpen makes a new open document loaded for the case.
    virtual void CaseSave(std::int16_t caseNo) = 0;
    virtual void CaseOpen(std::int16_t caseNo) = 0;
    // GetIdxMax and DrawIdx of the index map, then the menu state.
    virtual void RedrawIndexMap() = 0;
    virtual void SetMenuState() = 0;
    virtual void SetBusy(bool busy) = 0;
};
