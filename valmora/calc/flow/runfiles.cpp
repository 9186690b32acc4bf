#include "valmora/calc/flow/runfiles.h"

#include "shared/common/basString2.h"
#include "platform/text/cp932.h"
#include "valmora/calc/document/doc.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "shared/common/messages.h"
#include "shared/store/workmdb.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <vector>

namespace runfiles {

namespace {

// A text file written whole: lines in UTF-8 become CP932 lines ended by CR LF.
class TextFile {
public:
    explicit TextFile(const std::string& path) : path_(path), out_(path, std::ios::binary | std::ios::trunc)
    {
        if (!out_)
            throw msg::error(msg::ErrPathFileAccess, " " + path);
    }
    TextFile& line(const std::string& utf8)
    {
        out_ << cp932::fromUtf8(utf8) << "\r\n";
        return *this;
    }
    std::ostream& raw() { return out_; }
    void close()
    {
        out_.close();
        if (!out_)
            throw msg::error(msg::ErrDeviceIO, " " + path_);
    }

private:
    std::string path_;
    std::ofstream out_;
};

std::string F10(double x) { return basString2::Format10Col3(x); }
std::string I(std::int64_t n, int width) { return basString2::AlignRight(std::to_string(n), width); }
std::string A19(const std::string& text) { return basString2::PadLeftAnsi(text, 19); }

std::string inCase(const FlowRun& run, const char* name) { return run.caseDir + "/" + name; }
std::string inSimulate(const FlowRun& run, const char* name) { return run.simulateDir + "/" + name; }

void removeQuietly(const std::string& path)
{
    if (files::exists(path))
        files::remove(path);
}

// RUVANE.INP and PAVLEK.INP end alike: files of the case, the dead-water switch and the
// interval rows, queried anew for each file.
void endFlowControlFile(TextFile& f, const FlowRun& run, std::initializer_list<const char*> caseFiles,
                        jet::Database& work)
{
    for (const char* name : caseFiles)
        f.line(inCase(run, name));
    f.line(std::to_string(run.plantDeadAreaEnabled));
    mdlWorkMdb::PutDanmenNaisoKukan(work, f.raw());
    f.close();
}

// Runs `write` on the open river database of sediment inputs, which is closed after it
// whatever happens. `write` returns false when it stopped on a fault it reported itself;
// that and any error give the error box `tag` and -1.
template <class Write>
std::int16_t withRiverDb(clsKasenMasterMdb& kasen, const char* tag, Write write)
{
    try {
        const bool written = write(kasen.DBOpen());
        kasen.DBClose();
        if (written)
            return 0;
        clsDebug::Shared().MsgBox_ErrMsg(tag, msg::TrappedError{});
        return -1;
    } catch (const std::exception&) {
        kasen.DBClose();
        clsDebug::Shared().MsgBox_ErrMsg(tag);
        return -1;
    }
}

} // namespace

void DeletePreviousFlowFiles(const FlowRun& run)
{
    for (const std::string& path : {inSimulate(run, "SELMAR.INP"), inSimulate(run, "RUVANE.INP"),
                                     inSimulate(run, "PAVLEK.INP"), inSimulate(run, "selmar.chk")})
        removeQuietly(path);
    for (const char* name : {"selmar.wrk", "pavlek.wrk", "table.wrk", "oudan.wrk", "riv.jkn", "data7311.dat", "flow.dsk",
                             "data7312.dat", "data7313.dat"})
        removeQuietly(inCase(run, name));
}

void WriteSelmarInp(const FlowRun& run)
{
    TextFile f(inSimulate(run, "SELMAR.INP"));
    f.line(inCase(run, "data721.dat")).line(inCase(run, "selmar.wrk")).line(inSimulate(run, "selmar.chk"));
    f.close();
}

void WriteRuvaneInp(const FlowRun& run, jet::Database& work)
{
    TextFile f(inSimulate(run, "RUVANE.INP"));
    f.line(run.caseLine).line(inCase(run, "selmar.wrk"));
    // The engines read a register code of neither kind as present.
    f.line(std::to_string(run.adjustQuantity))
        .line(std::to_string(sectionkind::ToCaseCode(run.sectionKind.value_or(SectionKind::Present))));
    endFlowControlFile(f, run, {"data712.dat", "data713.dat", "data715.dat", "data722.dat", "pavlek.wrk", "table.wrk",
                                "oudan.wrk", "riv.jkn"},
                       work);
}

void WritePavlekInp(const FlowRun& run, jet::Database& work)
{
    TextFile f(inSimulate(run, "PAVLEK.INP"));
    endFlowControlFile(f, run, {"table.wrk", "data716.dat", "pavlek.wrk", "data7311.dat", "flow.dsk", "data7312.dat",
                                "data7313.dat", "data71.dat"},
                       work);
}

std::int16_t FutouCalcReady(const FlowRun& run, jet::Database& work)
{
    DeletePreviousFlowFiles(run);
    return WriteFlowControlFiles(run, work);
}

std::int16_t WriteFlowControlFiles(const FlowRun& run, jet::Database& work)
{
    for (const char* name : {"SELMAR.INP", "RUVANE.INP", "PAVLEK.INP"})
        removeQuietly(inSimulate(run, name));
    try {
        WriteSelmarInp(run);
        WriteRuvaneInp(run, work);
        WritePavlekInp(run, work);
        return 0;
    } catch (const std::exception&) {
        mdlMsgBox::MsgWarning("clsKadoComm.FutouCalcReady");
        return 1;
    }
}

void WriteRiverbedControlFiles(const RiverbedRun& run, clsKasyoCond& cond, const clsKasenMasterMdb& kasen)
{
    const std::string simulate = run.simulateDir + "/";
    const std::string caseDir = run.caseDir + "/";
    {
        TextFile f(simulate + "TOBRIN.INP");
        f.line(caseDir + "data721.dat").line(cond.Path_TobrinWrk()).line(cond.Path_TobrinChk());
        f.close();
    }
    {
        TextFile f(simulate + "OSTRIN.INP");
        f.line(cond.Path_Kasyojou01Dat()).line(caseDir + "data714.dat");
        f.line(kasen.Path_DatakuDat(run.caseNo)).line(kasen.Path_DatakokDat(run.caseNo)).line(cond.Path_OstrinWrk());
        f.close();
    }
    {
        TextFile f(simulate + "DURNEL.INP");
        f.line(cond.Title()).line(cond.Path_TobrinWrk()).line(cond.Path_OstrinWrk()).line(cond.Path_Kasyojou02Dat());
        if (run.sectionKind == SectionKind::Planned)
            f.line(caseDir + "data712.dat");
        else if (run.sectionKind == SectionKind::Present)
            f.line(caseDir + "data713.dat");
        f.line(caseDir + "data722.dat").line(caseDir + "data716.dat").line(kasen.Path_DatahyDat(run.caseNo));
        for (int i = 1; i <= 5; ++i)
            f.line(cond.Path_KasyoresDat(i));
        f.close();
    }
    {
        TextFile f(cond.Path_Kasyojou01Dat());
        f.line(I(cond.Kugekiritu(), 1) + F10(cond.Kugekiritu_ramda()) + I(cond.Kokansoatu(), 1) +
               F10(cond.Kokansoatu_a()));
        const int count = cond.RyukeiNum();
        std::string diameters = I(count - 1, 2);
        for (int i = 1; i <= count; ++i)
            diameters += basString2::AlignRight(SingleText(cond.Ryukei(i)), 10);
        f.line(diameters);
        f.close();
    }
    {
        TextFile f(cond.Path_Kasyojou02Dat());
        f.line("1" + I(cond.RyusaRyosiki_Soryusa(), 1) + I(cond.RyusaRyosiki_Fuyusa(), 1) + std::string(7, ' ') +
               I(cond.KeisanTimeStep(), 1) + I(cond.KeisanTimeStep_Dt(), 10) + std::string(9, ' ') +
               I(cond.KeisanNen(), 10) + I(cond.KekkaSyuturyokuStep(), 10) + I(2, 10) + I(0, 10));
        f.close();
    }
}

std::int16_t KasyoCalcReady_Layer(const RiverbedRun& run, clsKasyoCond& cond, clsKasenMasterMdb& kasen,
                                  jet::Database& work, int kind, const std::string& path)
{
    const std::string table = kind == 0 ? "空隙率" : "交換層厚";
    return withRiverDb(kasen, "ErrorHandler_KasyoCalcReady_", [&](jet::Database& river) {
        const std::string name = kasen.HonryuName;
        const int flag = sectionkind::ToFlag(run.sectionKind.value_or(SectionKind::Present));
        jet::Recordset sections = work.openRecordset(
            "select distinct 支流名, 距離標 from 河川マスターテーブル where 支流名 = ? and 情報管理フラグ = ?",
            jet::RecordsetType::Snapshot, {name, flag});
        const bool constant = kind == 0 ? cond.Kugekiritu() == 1 : cond.Kokansoatu() == 1;
        const float constantValue = kind == 0 ? cond.Kugekiritu_ramda() : cond.Kokansoatu_a();
        TextFile f(path);
        for (; !sections.isEOF(); sections.MoveNext()) {
            const float km = sections["距離標"].toSingle();
            float value = constantValue;
            if (!constant) {
                // Of overlapping ranges the one that begins lowest holds the mark.
                jet::Recordset range = river.openRecordset("select * from [" + table + "] where ( [From(km)] <= ? ) and ( ? <= [To(km)] ) order by [From(km)]",
                                                           jet::RecordsetType::Snapshot, {km, km});
                if (range.isEOF()) {
                    f.close();
                    mdlMsgBox::MsgWarning("距離表 " + SingleText(km) + " (km) の" + table + "が設定されていません。");
                    return false;
                }
                value = range[table].toSingle();
            }
            f.line(" " + A19(name) + F10(km) + F10(value));
        }
        f.close();
        return true;
    });
}

std::int16_t KasyoCalcReady_Hydro(const RiverbedRun& run, clsKasenMasterMdb& kasen, jet::Database& work)
{
    // A file cut short by a failure, or an earlier run's, is not this run's hydrograph.
    const std::string path = kasen.Path_DatahyDat(run.caseNo);
    removeQuietly(path);
    const std::int16_t result = withRiverDb(kasen, "ErrorHandler_KasyoCalcReady_Hydro", [&](jet::Database& river) {
        const std::string name = kasen.HonryuName;
        const int joined = clsDoc::Honsen(work, name) ? 0 : 1;
        clsHydro hydro;
        hydro.ID = kasen.HydroID(name);
        if (mdlHydro::HydroLoad(hydro, river) != 0)
            throw jet::noCurrentRecord(" ハイドロ ID=" + std::to_string(hydro.ID));
        std::string happen;
        try {
            happen = hydro.HappenFormated();
        } catch (const std::exception&) {
            happen.clear();
        }
        // A step count that could not be read is no count: Durnel would take it for one.
        const std::int32_t steps = mdlHydro::HydroMaxOrder(hydro.ID, river);
        if (steps < 0)
            throw msg::error(msg::ErrDeviceIO, " ハイドロ流量のデータ数 (ハイドロ ID=" + std::to_string(hydro.ID) + ")");
        jet::Recordset sections = river.openRecordset("select * from ハイドロ区間 where ハイドロID = ? order by [From(km)]",
                                                      jet::RecordsetType::Snapshot, {hydro.ID});
        TextFile f(path);
        for (; !sections.isEOF(); sections.MoveNext()) {
            clsHydroRyuryo peak;
            peak.HydroKukanID = sections["ID"].toInt();
            const float largest = mdlHydroRyuryo::RyuryoPeek(peak, river) == 0 ? peak.Ryuryo : 0.0f;
            f.line(I(joined, 1) + A19(name) + F10(sections["To(km)"].toSingle()) + "2" +
                   basString2::PadLeftAnsi(happen, 12) + F10(largest) + I(hydro.Interval, 10) + I(steps, 10));
            jet::Recordset flows = river.openRecordset("select * from ハイドロ流量 where ハイドロ区間ID = ? order by Order1",
                                                       jet::RecordsetType::Snapshot, {peak.HydroKukanID});
            std::string line;
            int inLine = 0;
            for (; !flows.isEOF(); flows.MoveNext()) {
                line += F10(flows["流量"].toSingle());
                if (++inLine == 10) {
                    f.line(line);
                    line.clear();
                    inLine = 0;
                }
            }
            if (inLine > 0)
                f.line(line);
        }
        f.close();
        return true;
    });
    if (result != 0)
        removeQuietly(path);
    return result;
}

std::int16_t KasyoCalcReady(const RiverbedRun& run, clsKasyoCond& cond, clsKasenMasterMdb& kasen, jet::Database& work)
{
    std::int16_t result = KasyoCalcReady_Layer(run, cond, kasen, work, 0, kasen.Path_DatakuDat(run.caseNo));
    if (result == 0)
        result = KasyoCalcReady_Layer(run, cond, kasen, work, 1, kasen.Path_DatakokDat(run.caseNo));
    if (result == 0)
        result = KasyoCalcReady_Hydro(run, kasen, work);
    return result;
}

} // namespace runfiles
