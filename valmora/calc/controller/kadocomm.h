#pragma once
// The calculation controller: which saved case is open and for which case the last flow
// run was started, the preconditions of the runs, the start of the flow and riverbed
// batches, the flow result lists, the open document across reach reads and case opens and
// saves, and the calculation menu groups. Runs are started and never waited for.
#include "valmora/calc/document/doc.h"
#include "valmora/calc/document/zvcommon.h"
#include "platform/jet/jet.h"
#include "valmora/shell/rules/menus.h"
#include "valmora/shell/rules/shellstate.h"
#include "valmora/calc/capacity/ryukamulti.h"
#include "valmora/calc/capacity/ryukaryuryo.h"
#include "shared/common/runoutcome.h"
#include "shared/store/dbaccess.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class clsKasenMasterMdb;

// What the controller needs of the main program.
class KadoCommHost {
public:
    virtual ~KadoCommHost() = default;
    virtual MenuItems& Menus() = 0;
    // The main window's caption in its master (reach) or case form.
    virtual void CaptionSet(bool master, std::int16_t caseNo) = 0;
    virtual jet::Database& Index() = 0;
    // The work database of the moment, fetched at each use: the shell owns it, and a case
    // save or open closes and reopens it.
    virtual jet::Database& Work() = 0;
    virtual const std::string& RootDir() const = 0;
    // The shell state: the open reach or case lives there.
    virtual ShellState& State() = 0;
    // The river database of sediment inputs of a new open document.
    virtual std::shared_ptr<clsKasenMasterMdb> NewKasenMaster() = 0;
    // Shows the flow list (2) or the section velocity list (3) of a saved case's document,
    // modally, on the word that its flow run ended.
    virtual void ShowFutouList(int list, clsDoc& doc, const runoutcome::Ended& ended) = 0;
    // ファイル › 保存 under the open case's number; false when nothing was saved (the save's
    // boxes have said why). A host without the case save saves nothing, so no run starts on
    // a changed document.
    [[nodiscard]] virtual bool SaveOpenCase() { return false; }
    // True, after the warning that says so, while a condition screen shows changes its ＯＫ
    // has not stored: a run would compute with the stored ones. A host without such screens
    // has none.
    [[nodiscard]] virtual bool RefusedForUnstoredConditions() { return false; }
};

// What ﾍﾙﾌﾟ › ﾛｸﾞ表示 says instead of showing an engine's log in the simulate folder that is
// not of case n's last run of that engine (the batch's control file names another case's
// files); "" when it is, or with no case open (0).
std::string LogOfAnotherRun(const std::string& root, std::int16_t caseNo, const std::string& logPath);

// The channel (河道) commands the main window shares: runs, plots and menu state.
class clsKadoComm {
public:
    explicit clsKadoComm(KadoCommHost& host);
    // Closes the open document: no reach or case is open afterwards.
    ~clsKadoComm();
    clsKadoComm(const clsKadoComm&) = delete;
    clsKadoComm& operator=(const clsKadoComm&) = delete;

    // The open case's number, the shell state's: 0 for a reach read or none open.
    const std::int16_t& gintCurCaseNo;
    std::int16_t gintFutoCaseNo = 0;
    std::int16_t gintRyukaCaseNo = 0;
    // The open document: a reach read or a case opened; none before.
    std::shared_ptr<clsDoc> gclsDoc;
    // The database a document works on: a saved case's own, or the shell's work database.
    jet::Database& Database(clsDoc& doc);

    // Forgets the last runs' cases; the open case is the shell state's.
    void Init_CaseNo();
    // "" when valid, else the text to show.
    std::string Valid_CurCaseNo() const;
    std::string Valid_FutoCaseNo() const;

    // The range start (begin true) or end of a case; none after the error box.
    std::optional<float> Dist(jet::Database& db, std::int16_t caseNo, bool begin);
    // Both ends of a case's range, as a plot of the case takes them; none after the one
    // error box.
    struct Range {
        float begin = 0;
        float end = 0;
    };
    std::optional<Range> CaseRange(jet::Database& db, std::int16_t caseNo);
    // The case's kind in the register; none after the reader's box.
    std::optional<mdlIndexMdb::RegisteredKind> DanmenKindInt(jet::Database& db, std::int16_t caseNo);
    std::string GetCaseData() const;
    std::string Data721DatFileName(std::int16_t caseNo) const;

    // The case's last flow run, as every flow list and plot asks for it.
    runoutcome::Outcome FlowOutcome(std::int16_t caseNo) const;
    // "" when the case's last flow run ended, else what its lists and plots say instead.
    std::string FlowRefusal(std::int16_t caseNo) const;
    // The word that the case's last flow run ended, or none after the refusal in the
    // warning box titled "警告".
    std::optional<runoutcome::Ended> FlowResult(std::int16_t caseNo) const;
    // 0, or 1 after an error. A case whose last flow run has not ended shows the warning and
    // opens nothing.
    [[nodiscard]] std::int16_t DispFutouList(std::int16_t caseNo);
    [[nodiscard]] std::int16_t DispFutouDanmenRyusokuList(std::int16_t caseNo);

    // Every run (flow, capacity, riverbed) asks this first, as its menu command starts it. One
    // run goes at a time in the data root's simulate folder: another going refuses it, named
    // (runoutcome::GoingRefusal). A run reads the open case's files, so a condition screen with changes not stored refuses
    // it (the host's RefusedForUnstoredConditions), and a work database changed since the
    // case was saved or opened is saved first: the question "選択" whose OK saves the case
    // under its number as ファイル › 保存 does and whose キャンセル runs nothing (a run without
    // the save would compute other inputs than the screens show), and a reach never saved is
    // refused naming ファイル › 保存.
    // True when the run may start: all three runs then compute the same inputs.
    [[nodiscard]] bool SavedForRun();

    // Options of a run, asked once the case's row is read and before anything is written;
    // false when cancelled.
    using AskOptions = std::function<bool(clsDoc&)>;
    // The flow run: the case's row, the options when asked, control files, then the flow
    // batch. 0 started, 1 failed or cancelled.
    [[nodiscard]] std::int16_t FutouCalc(std::int16_t caseNo, clsDoc& doc, const AskOptions& askOptions = {});
    // 0 when the riverbed run may start (the messages of a refusal are shown).
    [[nodiscard]] std::int16_t KasyoCalcValid(std::int16_t caseNo, clsDoc& doc);
    // 0 started, -1 failed.
    [[nodiscard]] std::int16_t KasyoCalc(std::int16_t caseNo, clsDoc& doc);

    // The open document follows the shell state's open case: a reach read, a case opened,
    // the open case saved under its number.
    void MasterOpen();
    void CaseOpen();
    // A case saved over under the number of the open case whose flow run had ended: the save
    // removed the run's results, which the case records, so that its lists say so whatever
    // batch runs later.
    void CaseSave();
    void MenuEnabled_KasyoCond(bool enabled);

    // Flow capacity. The sample settings, made and read on first use.
    clsRyukaRyuryo& RR();
    // The set of the last run over several cases (gintRyukaCaseNo -1).
    std::shared_ptr<clsRyukaMulti> gclsRMCur;
    std::string Valid_RyukaCaseNo() const;
    // ryuka.dat of the last run: the current set's, or the case's.
    std::string RyukaDatOfLastRun() const;
    // "" when the flow-capacity run whose results are in the folder (a case's or a set's)
    // ended, else what its list and plot say instead; shown in the warning box when asked
    // through CapacityResult, which gives the word that the run ended, or none.
    std::string CapacityRefusal(const std::string& resultDir) const;
    // The flow-capacity run of a case, as its case folder's results tell it.
    runoutcome::Outcome CapacityOutcome(std::int16_t caseNo) const;
    std::optional<runoutcome::Ended> CapacityResult(const std::string& resultDir) const;
    // One run over the samples of the case: 0 when its batch was started. Nothing is
    // written while another batch runs or when there are more samples than the H-Q
    // engine reads; a failure before the start leaves no sample behind. Each refusal shows
    // its one box; a cancel of the options shows none.
    [[nodiscard]] std::int16_t RyukaCalcUnit(clsDoc& doc, std::int16_t caseNo, const AskOptions& askOptions = {});
    // One sample's condition file; false, after the box naming what is missing, when the
    // river table is empty or a river has no distribution rows.
    [[nodiscard]] bool Put_RyuryoCond(jet::Database& work, float ratio, const std::string& path);
    // The H-Q run over a set of saved cases: 0 when started.
    [[nodiscard]] std::int16_t RyukaCalcMulti(clsRyukaMulti& set);
    void SetRyukaMultiCur(const clsRyukaMulti& set);

private:
    [[nodiscard]] std::int16_t RyukaCalc(clsDoc& doc, std::int16_t caseNo, mdlZvCommon::CaseEntry entry,
                                         const std::vector<clsSampleCond>& samples);
    std::unique_ptr<clsRyukaRyuryo> gclsRR;
    [[nodiscard]] std::int16_t dispList(std::int16_t caseNo, int list, const char* tag);
    std::shared_ptr<clsDoc> newDocument();
    // Loads the new open document for the open case (0: the reach read).
    void loadDocument();
    void CloseDoc();
    void CloseMaster();
    // What a flow-capacity batch left (set-aside files, samples) put back or removed, at the
    // start and at a case open; a file that stays is named in the warning box.
    void restoreRyukaLeftovers();
    std::string caseDir(std::int16_t caseNo) const;

    KadoCommHost& host_;
    // The open case, when its flow run had ended as it was opened (0: none, or a run started since).
    std::int16_t flowEndedCase_ = 0;
};
