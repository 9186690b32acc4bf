#include "valmora/calc/plots/zvquillot.h"

#include "shared/common/runoutcome.h"
#include "shared/common/apppaths.h"
#include "platform/files/discard.h"
#include "platform/text/cp932.h"
#include "valmora/calc/document/doc.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "shared/common/filewrite.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/profile.h"
#include "shared/store/sectionkind.h"
#include "shared/casefields/casefields.h"
#include "valmora/calc/document/runfile.h"
#include "valmora/calc/document/zvcommon.h"

#include <functional>
#include <optional>
#include <vector>

namespace {

const char* const IniSection = "HyoujiKoumoku";
const char* const PrmSection = "Parameter";
// The user's energy-line setting while a river-data profile has it off, held in Quillet.ini
// under a section of the main program's own until the next profile of a flow run.
const char* const HeldSection = "WendarJyudan";
const char* const EnergyKey = "EnergyKoubai";

// Wendar's profile data and section file, beside the flow run's flow.dsk and oudan.wrk.
const char* const WendarFlowDsk = "dbflow.dsk";
const char* const WendarOudanWrk = "dboudan.wrk";

// A control file, written whole (lines CP932, CR LF, then what `tail` writes) once the run's
// clean-up has removed the old one, so a failure leaves no file an engine could take for this
// plot's.
void writeControlFile(const std::string& path, const std::vector<std::string>& lines,
                      const std::function<void(std::ostream&)>& tail = {})
{
    filewrite::replace(path, [&](std::ostream& out) {
        for (const std::string& line : lines)
            out << cp932::fromUtf8(line) << "\r\n";
        if (tail)
            tail(out);
    });
}

// The keys of a section in one replacement of the file.
void writeKeys(const std::string& file, const char* section, std::vector<settings::KeyValue> keys)
{
    if (!basPrivateProfile::WriteProfileKeys(file, section, std::move(keys)))
        throw msg::error(msg::ErrPathFileAccess, " " + file);
}

} // namespace

clsZvQuillot::clsZvQuillot(jet::Database& index, std::string rootDir)
    : index_(index), root_(std::move(rootDir)), simulate_(apppaths::FillFolders(root_).gstrSimulateDir),
      ini_(root_ + "/Bin/Quillet.ini"), prm_(root_ + "/Bin/Quillet.prm"), prnArea_(simulate_), page_(root_)
{
}

std::string clsZvQuillot::InCase(std::int16_t caseNo, const char* name) const
{
    return apppaths::GetCaseDir(root_, caseNo) + "/" + name;
}

std::int16_t clsZvQuillot::Param_Write(float begin, float end)
{
    try {
        const std::string b = numbers::SingleText(begin), e = numbers::SingleText(end);
        writeKeys(prm_, PrmSection,
                  {{"DistBeginMax", e}, {"DistBeginMin", b}, {"DistEndMax", e}, {"DistEndMin", b}, {"DistBegin", b}, {"DistEnd", e}});
    } catch (...) {
        const msg::TrappedError err = msg::trappedError();
        mdlMsgBox::MsgWarning(std::to_string(err.number) + " " + err.description + "\r\nclsZvQuillot.Param_Write", 0, {});
    }
    return 0;
}

std::int16_t clsZvQuillot::QuilletIni_WriteAutoScale_True()
{
    try {
        writeKeys(ini_, IniSection, {{"AutoScale", "1"}});
        return 0;
    } catch (...) {
        mdlMsgBox::MsgWarning("clsSimulator.QuilletIni_WriteAutoScale_True");
        return 1;
    }
}

std::int16_t clsZvQuillot::QuilletIni_Write_WendarJyudan()
{
    try {
        // Held once: a second river-data profile must not hold its own 0 as the user's.
        if (basPrivateProfile::ReadProfile(HeldSection, EnergyKey, "", ini_).empty())
            writeKeys(ini_, HeldSection, {{EnergyKey, basPrivateProfile::ReadProfile(IniSection, EnergyKey, "1", ini_)}});
        writeKeys(ini_, IniSection, {{"KeisanSuii", "0"}, {EnergyKey, "0"}});
        return 0;
    } catch (...) {
        mdlMsgBox::MsgWarning("clsSimulator.QuilletIni_Write_WendarJyudan");
        return 1;
    }
}

std::optional<std::int16_t> clsZvQuillot::TakeHeldEnergyLine()
{
    const std::string held = basPrivateProfile::ReadProfile(HeldSection, EnergyKey, "", ini_);
    if (held.empty())
        return std::nullopt;
    writeKeys(ini_, IniSection, {{EnergyKey, held}});
    writeKeys(ini_, HeldSection, {{EnergyKey, ""}});
    return std::int16_t(numbers::Val(held) != 0 ? 1 : 0);
}

bool clsZvQuillot::PrepareKind(PrintAreaFile kind, float begin, float end, std::optional<std::int16_t> energyLine)
{
    // A print area that cannot be read ends the plot before anything is written: written
    // back, it would lose the engineer's settings.
    const auto read = [&]() -> std::int16_t {
        switch (kind) {
        case PrintAreaFile::Profile: return prnArea_.PrnAreaRead_SuiiJyuudanZu();
        case PrintAreaFile::CrossSection: return prnArea_.PrnAreaRead_SuiiOudanZu();
        case PrintAreaFile::FlowCapacity: return prnArea_.PrnAreaRead_RyukaNouryokuZu();
        case PrintAreaFile::Characteristics: return prnArea_.PrnAreaRead_DanmenTokuseiZu();
        }
        return 1;
    };
    if (read() != 0)
        return false;
    discard(Param_Write(begin, end), DiscardReason::AlreadyReported);
    prnArea_.gintAutoScale = 1;
    switch (kind) {
    case PrintAreaFile::Profile:
        prnArea_.gintKeisanSuii = 1;
        if (energyLine)
            prnArea_.gintEnergyKoubai = *energyLine;
        discard(prnArea_.PrnAreaWrite_SuiiJyuudanZu(), DiscardReason::AlreadyReported);
        break;
    case PrintAreaFile::CrossSection:
        discard(prnArea_.PrnAreaWrite_SuiiOudanZu(), DiscardReason::AlreadyReported);
        break;
    case PrintAreaFile::FlowCapacity:
        discard(prnArea_.PrnAreaWrite_RyukaNouryokuZu(), DiscardReason::AlreadyReported);
        break;
    case PrintAreaFile::Characteristics:
        discard(prnArea_.PrnAreaWrite_DanmenTokuseiZu(), DiscardReason::AlreadyReported);
        break;
    }
    discard(QuilletIni_WriteAutoScale_True(), DiscardReason::AlreadyReported);
    return true;
}

std::int16_t clsZvQuillot::JyudanReady(std::int16_t caseNo, float begin, float end, PlotSource source)
{
    try {
        // Like the other settings, a key that cannot be written is reported and the plot
        // still starts.
        const auto reported = [](const std::function<void()>& write) {
            try {
                write();
            } catch (...) {
                mdlMsgBox::MsgWarning("clsZvQuillot.JyudanReady");
            }
        };
        // A profile of a flow run puts back the energy line a river-data profile turned off.
        std::optional<std::int16_t> energyLine;
        if (source == PlotSource::FlowRun)
            reported([&] { energyLine = TakeHeldEnergyLine(); });
        if (!PrepareKind(PrintAreaFile::Profile, begin, end, energyLine))
            return 1;
        reported([&] { writeKeys(ini_, IniSection, {{"KeisanSuii", "1"}}); });
        // The case's kind names its levees (0 planned, 1 present); where the register does not
        // tell, the line is left out and the engine names them present.
        std::string kind;
        try {
            const jet::Value code = index_.scalar("SELECT 断面種類 FROM バックアップテーブル WHERE ケース番号 = ?", {caseNo});
            if (!code.isNull() && sectionkind::IsCaseCode(int(code.toLong())))
                kind = sectionkind::FromCaseCode(int(code.toLong())) == SectionKind::Planned ? "0" : "1";
        } catch (const std::exception&) {
        }
        writeControlFile(SimulatePath("JYUDAN.INP"),
                         {InCase(caseNo, source == PlotSource::Wendar ? WendarFlowDsk : "flow.dsk"),
                          runoutcome::Data7311Dat(apppaths::GetCaseDir(root_, caseNo)), InCase(caseNo, "fig1.plt"),
                          InCase(caseNo, "data717.dat"), InCase(caseNo, "data716.dat"),
                          prnArea_.Path(PrintAreaFile::Profile)},
                         [&kind](std::ostream& out) {
                             if (!kind.empty())
                                 out << kind << "\r\n";
                         });
        return page_.FileOut(caseNo);
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsZvQuillot.JyudanReady");
        return 1;
    }
}

std::int16_t clsZvQuillot::OudanReady(std::int16_t caseNo, float begin, float end, PlotSource source)
{
    try {
        // The option of the saved case, read through a document of its own so that the open
        // document's river database stays as it is; a reader that fails has said why.
        auto caseDb = jet::Database::open(apppaths::GetCaseMdbPath(root_, caseNo));
        clsDoc doc(index_, root_, nullptr);
        doc.db = caseDb;
        if (doc.SerializeIn(caseNo) != 0)
            return 1;
        if (!PrepareKind(PrintAreaFile::CrossSection, begin, end))
            return 1;
        writeControlFile(SimulatePath("oudan.inp"),
                         {runoutcome::Data7311Dat(apppaths::GetCaseDir(root_, caseNo)),
                          InCase(caseNo, source == PlotSource::Wendar ? WendarOudanWrk : "oudan.wrk"),
                          InCase(caseNo, "fig2.plt"),
                          InCase(caseNo, "data715.dat"), prnArea_.Path(PrintAreaFile::CrossSection)},
                         [&](std::ostream& out) {
                             out << doc.Result.FutouParam.PlantDeadAreaEnabled << "\r\n";
                             casefiles::PutDanmenNaisoKukan(*caseDb, out);
                         });
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsQuillot.OudanReady");
        return 1;
    }
}

std::vector<std::string> clsZvQuillot::WendarOutputs(std::int16_t caseNo) const
{
    return {InCase(caseNo, WendarOudanWrk), InCase(caseNo, WendarFlowDsk), InCase(caseNo, "dbinf.dat")};
}

std::int16_t clsZvQuillot::WendarCalcReady(std::int16_t caseNo)
{
    try {
        // The case line and kind in one read: a register that cannot be read ends here, in
        // this one box.
        const mdlZvCommon::CaseEntry entry = mdlZvCommon::ReadCaseEntry(index_, caseNo);
        // Wendar reads a register code of neither kind as present.
        const SectionKind kind = entry.kind.value_or(SectionKind::Present);
        filewrite::replace(SimulatePath("WENDAR.INP"), [&](std::ostream& out) {
            for (const std::string& line :
                 {entry.line, std::to_string(sectionkind::ToCaseCode(kind)), InCase(caseNo, "data712.dat"), InCase(caseNo, "data713.dat"),
                  InCase(caseNo, WendarOudanWrk), InCase(caseNo, WendarFlowDsk), InCase(caseNo, "dbinf.dat")})
                out << cp932::fromUtf8(line) << "\r\n";
        });
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsQuillot.WendarCalcReady");
        return 1;
    }
}

void clsZvQuillot::RemoveEarlierPlot(const char* batch, const char* control, const std::string& plotFile,
                                     std::vector<std::string> more)
{
    // The viewer shows what the batch's plot engine writes, or nothing: never an earlier plot,
    // nor, when the engine stops, an earlier run's last line of the batch's log, which the
    // hidden batch appends to. One list, so that each folder is flushed once.
    more.insert(more.begin(), {SimulatePath(control), plotFile, files::resolve(SimulatePath(batch)) + ".log"});
    runoutcome::RemoveEarlier(more);
}

std::int64_t clsZvQuillot::StartBatch(const char* batch, const std::string& plotFile)
{
    return mdlZvCommon::ShellInDir({files::resolve(SimulatePath(batch)), plotFile}, mdlZvCommon::WindowHidden, simulate_);
}

std::int64_t clsZvQuillot::Plot_Jyudan(const runoutcome::Ended& ended, std::int16_t caseNo, float begin, float end)
{
    if (!ended.Covers(InCase(caseNo, "data7311.dat")))
        return 0;
    try {
        RemoveEarlierPlot("Jyudan.bat", "JYUDAN.INP", InCase(caseNo, "fig1.plt"));
        if (JyudanReady(caseNo, begin, end, PlotSource::FlowRun) != 0)
            return 0;
        return StartBatch("Jyudan.bat", InCase(caseNo, "fig1.plt"));
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsZvQuillot.Plot_Jyudan");
        return 0;
    }
}

std::int64_t clsZvQuillot::Plot_Oudan(const runoutcome::Ended& ended, std::int16_t caseNo, float begin, float end)
{
    if (!ended.Covers(InCase(caseNo, "data7311.dat")))
        return 0;
    try {
        RemoveEarlierPlot("oudan.bat", "oudan.inp", InCase(caseNo, "fig2.plt"));
        if (OudanReady(caseNo, begin, end, PlotSource::FlowRun) != 0)
            return 0;
        return StartBatch("oudan.bat", InCase(caseNo, "fig2.plt"));
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsZvQuillot.Plot_Oudan");
        return 0;
    }
}

std::int64_t clsZvQuillot::Plot_Tokusei(const runoutcome::Ended& ended, std::int16_t caseNo, float begin, float end)
{
    if (!ended.Covers(InCase(caseNo, "data7311.dat")))
        return 0;
    try {
        RemoveEarlierPlot("yarlow.bat", "YARLOW.INP", InCase(caseNo, "fig4.plt"));
        if (!PrepareKind(PrintAreaFile::Characteristics, begin, end))
            return 0;
        writeControlFile(SimulatePath("YARLOW.INP"), {InCase(caseNo, "pavlek.wrk"), InCase(caseNo, "oudan.wrk"),
                                                      InCase(caseNo, "fig4.plt"),
                                                      prnArea_.Path(PrintAreaFile::Characteristics)});
        return StartBatch("yarlow.bat", InCase(caseNo, "fig4.plt"));
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsZvQuillot.Plot_Tokusei");
        return 0;
    }
}

std::int64_t clsZvQuillot::Plot_Ryuka(const runoutcome::Ended& ended, const std::string& hqDsk,
                                      const std::string& data716, const std::string& plotFile, float begin, float end)
{
    if (!ended.Covers(hqDsk))
        return 0;
    try {
        // An hq.dsk left in simulate by an earlier run must not be taken for this plot's.
        RemoveEarlierPlot("ryuka.bat", "RYUKA.INP", plotFile, {mdlZvCommon::Path_SimHqDsk(root_)});
        if (!PrepareKind(PrintAreaFile::FlowCapacity, begin, end))
            return 0;
        writeControlFile(SimulatePath("RYUKA.INP"),
                         {hqDsk, plotFile, data716, prnArea_.Path(PrintAreaFile::FlowCapacity)});
        return StartBatch("ryuka.bat", plotFile);
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsZvQuillot.Plot_Ryuka");
        return 0;
    }
}

std::int64_t clsZvQuillot::Plot_WendarJyudan(std::int16_t caseNo, float begin, float end)
{
    try {
        RemoveEarlierPlot("DoJyudan.bat", "JYUDAN.INP", InCase(caseNo, "fig1.plt"), WendarOutputs(caseNo));
        // The settings and the print area's writers have shown their warnings; the plot
        // starts with what was written. The viewer's settings change only once the print
        // area has been read.
        if (JyudanReady(caseNo, begin, end, PlotSource::Wendar) != 0)
            return 0;
        // Sections alone: no computed water level and no energy line, over what was just
        // read and written.
        prnArea_.gintKeisanSuii = 0;
        prnArea_.gintEnergyKoubai = 0;
        discard(prnArea_.PrnAreaWrite_SuiiJyuudanZu(), DiscardReason::AlreadyReported);
        discard(QuilletIni_Write_WendarJyudan(), DiscardReason::AlreadyReported);
        if (WendarCalcReady(caseNo) != 0)
            return 0;
        return StartBatch("DoJyudan.bat", InCase(caseNo, "fig1.plt"));
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsZvQuillot.Plot_WendarJyudan");
        return 0;
    }
}

std::int64_t clsZvQuillot::Plot_WendarOudan(std::int16_t caseNo, float begin, float end)
{
    try {
        RemoveEarlierPlot("DoOudan.bat", "oudan.inp", InCase(caseNo, "fig2.plt"), WendarOutputs(caseNo));
        if (OudanReady(caseNo, begin, end, PlotSource::Wendar) != 0)
            return 0;
        if (WendarCalcReady(caseNo) != 0)
            return 0;
        return StartBatch("DoOudan.bat", InCase(caseNo, "fig2.plt"));
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsZvQuillot.Plot_WendarOudan");
        return 0;
    }
}

std::int64_t clsZvQuillot::StartViewer(const runoutcome::Ended& ended, const char* kind, std::int16_t caseNo,
                                       const char* plotFile, const char* caller)
{
    if (!ended.Covers(InCase(caseNo, plotFile)))
        return 0;
    try {
        return mdlZvCommon::ShellInDir({root_ + "/Bin/quillet", kind, InCase(caseNo, plotFile)},
                                       mdlZvCommon::WindowNormal, simulate_);
    } catch (...) {
        clszvErr().MsgBox_ErrMsg(caller);
        return 0;
    }
}

std::int64_t clsZvQuillot::PlotOnly_Jyudan(const runoutcome::Ended& ended, std::int16_t caseNo)
{
    return StartViewer(ended, "2", caseNo, "fig1.plt", "clsZvQuillot.PlotOnly_Jyudan");
}

std::int64_t clsZvQuillot::PlotOnly_Oudan(const runoutcome::Ended& ended, std::int16_t caseNo)
{
    return StartViewer(ended, "3", caseNo, "fig2.plt", "clsZvQuillot.PlotOnly_Oudan");
}

std::int64_t clsZvQuillot::PlotOnly_Tokusei(const runoutcome::Ended& ended, std::int16_t caseNo)
{
    return StartViewer(ended, "4", caseNo, "fig4.plt", "clsZvQuillot.PlotOnly_Tokusei");
}

std::int64_t clsZvQuillot::PlotOnly_Ryuka(const runoutcome::Ended& ended, std::int16_t caseNo)
{
    return StartViewer(ended, "1", caseNo, "fig3.plt", "clsZvQuillot.PlotOnly_Ryuka");
}

std::int64_t clsZvQuillot::WendarCalc(std::int16_t caseNo)
{
    try {
        runoutcome::RemoveEarlier(WendarOutputs(caseNo));
        if (WendarCalcReady(caseNo) != 0)
            return 0;
        return mdlZvCommon::ShellInDir({root_ + "/Bin/wendar"}, mdlZvCommon::WindowNormal, simulate_);
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsZvQuillot.WendarCalc");
        return 0;
    }
}
