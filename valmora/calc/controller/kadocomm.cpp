/*
 * Keeps the open reach or case loaded as a document and starts the flow and riverbed batches of
 * saved cases. The shell sets the open case number before it calls in; the open and save commands
 * here read that number, load or relabel the document and switch the menu groups. A run begins
 * with SavedForRun, then writes its control files and launches a command window. Whether a flow
 * run ended is asked again of the simulate and case folders for each list, and flowEndedCase_
 * bridges the one moment when a save has removed that evidence.
 */
#include "valmora/calc/controller/kadocomm.h"
#include "valmora/calc/flow/stoppedrun.h"

#include "shared/common/apppaths.h"
#include "shared/store/dbaccess.h"
#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "valmora/calc/riverbed/riverbedrun.h"
#include "shared/common/messages.h"
#include "valmora/calc/flow/runfiles.h"
#include "valmora/calc/controller/ryukacalc.h"
#include "shared/store/sectionkind.h"
#include "valmora/calc/document/zvcommon.h"
#include "shared/common/runoutcome.h"

#include "platform/files/lines.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

constexpr std::int16_t MaxCaseNo = 30;

// Gives "" for 1 to 30 and the caller's own text for 0, which stands for nothing opened or run
// yet. Numbers outside that range, such as 31 or -2, get the general text.
std::string validCase(std::int16_t n, const char* none)
{
    if (n >= 1 && n <= MaxCaseNo)
        return {};
    return n == 0 ? none : "ケース番号が不正です。";
}

} // namespace

std::string LogOfAnotherRun(const std::string& root, std::int16_t caseNo, const std::string& logPath)
{
    namespace fs = std::filesystem;
    if (caseNo == 0)
        return {};
    // The stem drops folder and extension, so the engine is recognised by its bare name in
    // whatever letter case the menu's path uses.
    const std::string engine = fs::path(logPath).stem().string();
    const auto of = [&](runoutcome::Batch batch) {
        const auto& engines = runoutcome::Engines(batch);
        return std::any_of(engines.begin(), engines.end(), [&](const std::string& e) { return files::sameIgnoringCase(e, engine); });
    };
    const bool riverbed = of(runoutcome::Batch::Riverbed);
    // A log whose name belongs to neither batch cannot be tied to a case, so it is let through
    // without a message.
    if (!riverbed && !of(runoutcome::Batch::Flow))
        return {};
    // The batch's control file names the files of the case it ran for.
    const std::string simulate = fs::path(logPath).parent_path().string();
    std::ifstream control(files::resolve(simulate + (riverbed ? "/DURNEL.INP" : "/SELMAR.INP")), std::ios::binary);
    std::error_code ec;
    const fs::path caseDir = fs::weakly_canonical(files::resolve(apppaths::GetCaseDir(root, caseNo)), ec);
    for (std::string line; files::ReadLine(control, line);) {
        line = cp932::toUtf8(line);
        // Trailing blanks are cut before the path is resolved. On a line of blanks
        // find_last_not_of gives npos, and npos + 1 wraps to 0, so the name becomes empty.
        const fs::path named = fs::weakly_canonical(files::resolve(line.substr(0, line.find_last_not_of(' ') + 1)), ec);
        // Compares whole path components: the line matches when the case folder's components are
        // used up first, so the file may lie at any depth below it. A folder whose name merely
        // begins like the case folder's does not match. One matching line settles it; a control
        // file with none falls through to the message.
        if (!ec && std::mismatch(caseDir.begin(), caseDir.end(), named.begin(), named.end()).first == caseDir.end())
            return {};
    }
    const std::string run = riverbed ? "河床変動計算" : "不等流計算";
    const std::string n = std::to_string(caseNo);
    // The log as the engine names it, whatever spelling the menu's path has.
    const std::string log = (fs::path(logPath).parent_path() / (engine + ".log")).string();
    return engine + " のログ '" + log + "' は、開いているケース " + n + " の計算のものではありません (最後の" + run +
           "は別のケースで実行されたか、ケース " + n + " ではまだ実行されていません)。ケース " + n + " で" + run +
           "を実行してから表示してください。";
}

// gintCurCaseNo is bound as a reference to the shell state's number, so it follows each open and
// close without being copied. It is declared before host_ and so initialised first, which is why
// it takes the parameter and not the member.
clsKadoComm::clsKadoComm(KadoCommHost& host) : gintCurCaseNo(host.State().openCase.CurCaseNo()), host_(host)
{
    Init_CaseNo();
    clsKadoCommMenus::Initialize(host_.Menus());
    restoreRyukaLeftovers();
}

void clsKadoComm::restoreRyukaLeftovers()
{
    if (const ryuka::Restore restore = ryuka::RestoreLeftovers(host_.RootDir()); restore.state == ryuka::Leftovers::Stayed)
        mdlMsgBox::MsgWarning(restore.stayed, 0, {});
}

// Still uses the host's menus and state, so the host must outlive the controller. The document
// goes first, then the shell state is told that nothing is open.
clsKadoComm::~clsKadoComm()
{
    CloseMaster();
    host_.State().openCase.Closed();
}

void clsKadoComm::Init_CaseNo()
{
    gintFutoCaseNo = 0;
    gintRyukaCaseNo = 0;
}

std::string clsKadoComm::Valid_CurCaseNo() const
{
    return validCase(gintCurCaseNo, "バックアップデータベースから読み込まれていません。");
}

std::string clsKadoComm::Valid_FutoCaseNo() const { return validCase(gintFutoCaseNo, "不等流計算を行っていません。"); }

// The column is chosen between two fixed names and the case number is bound as a parameter. A case
// without a row is turned into an exception, so it ends in the same box and empty result as a
// database error.
std::optional<float> clsKadoComm::Dist(jet::Database& db, std::int16_t caseNo, bool begin)
{
    try {
        jet::Recordset rs = db.openRecordset(std::string("select ") + (begin ? "区間始点" : "区間終点") +
                                                 " from バックアップテーブル where ケース番号 = ?",
                                             jet::RecordsetType::Snapshot, {int(caseNo)});
        if (rs.isEOF())
            throw jet::noCurrentRecord();
        return rs.field(0).toSingle();
    } catch (const std::exception&) {
        clszvErr().MsgBox_ErrMsg("clsKadoComm.Dist");
        return std::nullopt;
    }
}

std::optional<clsKadoComm::Range> clsKadoComm::CaseRange(jet::Database& db, std::int16_t caseNo)
{
    // The start is checked before the end is read, so a case that cannot be read raises one box
    // and not two.
    const std::optional<float> begin = Dist(db, caseNo, true);
    if (!begin)
        return std::nullopt;
    const std::optional<float> end = Dist(db, caseNo, false);
    if (!end)
        return std::nullopt;
    return Range{*begin, *end};
}

std::optional<mdlIndexMdb::RegisteredKind> clsKadoComm::DanmenKindInt(jet::Database& db, std::int16_t caseNo)
{
    return mdlIndexMdb::IdxDanmenKindInt(db, caseNo);
}

jet::Database& clsKadoComm::Database(clsDoc& doc) { return doc.db ? *doc.db : host_.Work(); }

std::string clsKadoComm::caseDir(std::int16_t caseNo) const { return apppaths::GetCaseDir(host_.RootDir(), caseNo); }

// The path stops before the extension, which the caller adds.
std::string clsKadoComm::GetCaseData() const
{
    return caseDir(gintCurCaseNo) + "/data_" + apppaths::CaseNumberText(gintCurCaseNo);
}

std::string clsKadoComm::Data721DatFileName(std::int16_t caseNo) const { return caseDir(caseNo) + "/data721.dat"; }

std::int16_t clsKadoComm::dispList(std::int16_t caseNo, int list, const char* tag)
{
    try {
        const std::optional<runoutcome::Ended> ended = FlowResult(caseNo);
        // The refusal has been shown by FlowResult, so this counts as handled and not as an error.
        if (!ended)
            return 0;
        // A document of its own on the case's database: the open document's river
        // database stays as it is.
        auto caseDb = jet::Database::open(files::resolve(apppaths::GetCaseMdbPath(host_.RootDir(), caseNo)));
        clsDoc doc(host_.Index(), host_.RootDir(), nullptr);
        doc.db = caseDb;
        if (doc.SerializeIn(caseNo) != 0)
            return 1;
        // The list is modal, so the document and database of this call stay alive until it is
        // closed; only then is the database closed.
        host_.ShowFutouList(list, doc, *ended);
        caseDb->close();
        return 0;
    } catch (const std::exception&) {
        clszvErr().MsgBox_ErrMsg(tag);
        return 1;
    }
}

runoutcome::Outcome clsKadoComm::FlowOutcome(std::int16_t caseNo) const
{
    return runoutcome::Flow(host_.RootDir() + "/simulate", caseDir(caseNo));
}

std::string clsKadoComm::FlowRefusal(std::int16_t caseNo) const
{
    return stoppedrun::Refusal(caseNo, caseDir(caseNo), FlowOutcome(caseNo));
}

std::optional<runoutcome::Ended> clsKadoComm::FlowResult(std::int16_t caseNo) const
{
    // The outcome is read once and serves both the test and the text, so the box describes the
    // same state that caused the refusal.
    runoutcome::Outcome outcome = FlowOutcome(caseNo);
    if (!outcome.ended)
        msg::box(stoppedrun::Refusal(caseNo, caseDir(caseNo), outcome), msg::Exclamation, std::string("警告"));
    return outcome.ended;
}

std::int16_t clsKadoComm::DispFutouList(std::int16_t caseNo) { return dispList(caseNo, 2, "clsKadoComm.DispFutouList"); }

std::int16_t clsKadoComm::DispFutouDanmenRyusokuList(std::int16_t caseNo)
{
    return dispList(caseNo, 3, "clsKadoComm.DispFutouDanmenRyusokuList");
}

bool clsKadoComm::SavedForRun()
{
    // Before the save question: a save over the case would remove what the run going writes.
    if (const std::string going = runoutcome::GoingRefusal(host_.RootDir() + "/simulate"); !going.empty()) {
        msg::box(going, msg::Exclamation, std::string("警告"));
        return false;
    }
    if (host_.RefusedForUnstoredConditions())
        return false;
    // With no document, or none changed since the last save or open, the stored case already holds
    // the inputs.
    if (!gclsDoc || !host_.State().openCase.Changed())
        return true;
    // Number 0 is a reach read from the master: there is no case to save it under, so the user is
    // sent to the menu's save first.
    if (gintCurCaseNo == 0) {
        msg::box(Valid_CurCaseNo() + "\r\nファイル › 保存 でケースとして保存してから実行してください。", msg::Exclamation);
        return false;
    }
    const std::string n = std::to_string(gintCurCaseNo);
    // Two answers: running without the save would compute other inputs than the screens show.
    if (mdlMsgBox::MsgQuestion("ケース番号" + n + "を保存した後に変更されたデータがあります。\r\n"
                               "計算はケースに保存されたデータで行います。\r\n"
                               "OK: ケース番号" + n + "に保存してから計算します。\r\n"
                               "キャンセル: 保存も計算もしません。",
                               msg::OkCancel) != msg::Ok)
        return false;
    // A save that fails or is declined stops the run as well.
    return host_.SaveOpenCase();
}

// The order matters: the case row is read, the options are asked, and only then are control files
// written, so a cancel leaves them untouched. A return of 1 also leaves gintFutoCaseNo on the case
// of the earlier run.
std::int16_t clsKadoComm::FutouCalc(std::int16_t caseNo, clsDoc& doc, const AskOptions& askOptions)
{
    try {
        // A case row that cannot be read refuses the run with its one box, before the
        // options are asked and stored.
        mdlZvCommon::CaseEntry entry = mdlZvCommon::ReadCaseEntry(host_.Index(), caseNo);
        // Without a callback the run takes the options the document already holds.
        if (askOptions && !askOptions(doc))
            return 1;
        const clsFutoParam& options = doc.Result.FutouParam;
        jet::Database& work = Database(doc);
        runfiles::FlowRun run;
        run.caseDir = caseDir(caseNo);
        run.simulateDir = host_.RootDir() + "/simulate";
        run.caseLine = std::move(entry.line);
        run.adjustQuantity = options.AdjustQuantity;
        run.plantDeadAreaEnabled = options.PlantDeadAreaEnabled;
        run.sectionKind = entry.kind;
        if (runfiles::FutouCalcReady(run, work) != 0)
            return 1;
        // A failed start has shown its own box; the run counts as started.
        discard(mdlZvCommon::ShellInDir({mdlZvCommon::GetCmdShell(), "/k", "Flowbat.bat"}, mdlZvCommon::WindowNormal,
                                                  host_.RootDir() + "/Simulate"), DiscardReason::AlreadyReported);
        gintFutoCaseNo = caseNo;
        // The run's own files tell of it from now on.
        flowEndedCase_ = 0;
        return 0;
    } catch (const std::exception&) {
        clszvErr().MsgBox_ErrMsg("clsKadoComm.FutouCalc");
        return 1;
    }
}

std::int16_t clsKadoComm::KasyoCalcValid(std::int16_t caseNo, clsDoc& doc)
{
    // The reader's box has said why: the run would read the sections of another kind.
    const auto registered = DanmenKindInt(host_.Index(), caseNo);
    if (!registered)
        return -1;
    return riverbedrun::KasyoCalcValid(host_.RootDir(), caseNo, registered->kind, doc);
}

// The document needs its river database and a condition set, since both are dereferenced at once;
// call KasyoCalcValid first.
std::int16_t clsKadoComm::KasyoCalc(std::int16_t caseNo, clsDoc& doc)
{
    try {
        clsKasenMasterMdb& kasen = *riverbedrun::KasenOf(doc);
        clsKasyoCond& cond = *doc.KasyoCond;
        jet::Database& work = Database(doc);
        // Read before anything is removed or written; the reader's box has said why.
        const auto registered = DanmenKindInt(host_.Index(), caseNo);
        if (!registered)
            return -1;
        riverbedrun::RiverbedRun run{caseDir(caseNo), host_.RootDir() + "/simulate", caseNo, registered->kind};
        // Old results are deleted before the new control files are written; the other way round,
        // the deletion could reach files of this run.
        riverbedrun::DeletePreviousRiverbedFiles(run, cond);
        riverbedrun::WriteRiverbedControlFiles(run, cond, kasen);
        // The batch is launched only when the preparation returns 0. ShellInDir signals a start by
        // a nonzero value, and unlike in the flow run a failed start is reported here as -1.
        if (riverbedrun::KasyoCalcReady(run, cond, kasen, work) == 0 &&
            mdlZvCommon::ShellInDir({mdlZvCommon::GetCmdShell(), "/k", run.simulateDir + "/Kasyo.Bat"},
                                    mdlZvCommon::WindowNormal, run.simulateDir) != 0)
            return 0;
        clszvErr().MsgBox_ErrMsg("ErrorHandler_KasyoCalc", {});
        return -1;
    } catch (const std::exception&) {
        clszvErr().MsgBox_ErrMsg("ErrorHandler_KasyoCalc");
        return -1;
    }
}

// Ties the document to the shell's open case and gives it a river database; the one dispList
// builds has neither.
std::shared_ptr<clsDoc> clsKadoComm::newDocument()
{
    return std::make_shared<clsDoc>(host_.Index(), host_.RootDir(), host_.NewKasenMaster(), &host_.State().openCase);
}

void clsKadoComm::loadDocument()
{
    // The river database's box has said why; the reach or case is open without it, and the
    // commands that need it say that no data is loaded.
    if (gclsDoc->SerializeIn(gintCurCaseNo) != 0)
        gclsDoc->DropKasenMaster();
}

// The shell state must already show the reach, because loadDocument reads the number from it.
// CloseDoc has switched the case menu group off, and it stays off for a reach.
void clsKadoComm::MasterOpen()
{
    CloseDoc();
    gclsDoc = newDocument();
    loadDocument();
    clsKadoCommMenus::MenuEnabled_Master(host_.Menus(), true);
    host_.CaptionSet(true, 0);
}

void clsKadoComm::CaseOpen()
{
    // A flow-capacity batch that was cut off leaves the case's files set aside.
    restoreRyukaLeftovers();
    CloseMaster();
    gclsDoc = newDocument();
    loadDocument();
    // Must come after CloseMaster, which clears the field. It remembers that the run had ended,
    // because after a save over the case the folders can no longer tell.
    flowEndedCase_ = stoppedrun::Ended(caseDir(gintCurCaseNo), FlowOutcome(gintCurCaseNo)) ? gintCurCaseNo : 0;
    clsKadoCommMenus::MenuEnabled_Case(host_.Menus(), true);
    host_.CaptionSet(false, gintCurCaseNo);
}

void clsKadoComm::CaseSave()
{
    // Example: case 2 was opened with an ended run, so the field is 2. If it is saved over as 2
    // and the outcome no longer says ended, the loss is recorded in its folder; if the open number
    // is now 3, nothing is. The test for 0 keeps a reach from matching an empty field.
    if (gintCurCaseNo != 0 && gintCurCaseNo == flowEndedCase_ && !FlowOutcome(gintCurCaseNo).ended)
        stoppedrun::KeepRemovedBySave(caseDir(gintCurCaseNo));
    clsKadoCommMenus::MenuEnabled_Case(host_.Menus(), true);
    host_.CaptionSet(false, gintCurCaseNo);
}

void clsKadoComm::MenuEnabled_KasyoCond(bool enabled) { clsKadoCommMenus::MenuEnabled_KasyoCond(host_.Menus(), enabled); }

// Drops all that belonged to the old document, including the last runs' numbers and the capacity
// set, so no list can refer to them under the next one. The riverbed run stays disabled until a
// condition set is reported through MenuEnabled_KasyoCond.
void clsKadoComm::CloseDoc()
{
    flowEndedCase_ = 0;
    gclsDoc.reset();
    Init_CaseNo();
    gclsRMCur.reset();
    clsKadoCommMenus::MenuEnabled_Case(host_.Menus(), false);
    MenuEnabled_KasyoCond(false);
}

void clsKadoComm::CloseMaster()
{
    CloseDoc();
    clsKadoCommMenus::MenuEnabled_Master(host_.Menus(), false);
}
