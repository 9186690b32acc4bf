#include "valmora/calc/controller/kadocomm.h"

#include "shared/common/apppaths.h"
#include "shared/store/dbaccess.h"
#include "shared/store/distance.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "valmora/calc/flow/runfiles.h"
#include "valmora/calc/controller/ryukacalc.h"
#include "shared/store/sectionkind.h"
#include "valmora/calc/document/zvcommon.h"
#include "engines/riverbed/structurefit.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

constexpr std::int16_t MaxCaseNo = 30;

std::string validCase(std::int16_t n, const char* none)
{
    if (n >= 1 && n <= MaxCaseNo)
        return {};
    return n == 0 ? none : "ケース番号が不正です。";
}

// A table of the river database without rows.
bool isEmpty(jet::Database& db, const std::string& table)
{
    jet::Recordset rs = db.openRecordset("select * from [" + table + "]", jet::RecordsetType::Snapshot);
    return rs.isBOF() && rs.isEOF() && rs.RecordCount() == 0;
}

// The first of the places, a line each, and how many more there are.
std::string shownPlaces(const std::vector<std::string>& places)
{
    constexpr std::size_t kShown = 10;
    std::string text;
    for (std::size_t i = 0; i < places.size() && i < kShown; ++i)
        text += "\r\n" + places[i];
    if (places.size() > kShown)
        text += "\r\n他 " + std::to_string(places.size() - kShown) + " 箇所";
    return text;
}

// "<river> 距離標 <km>" lines of a recordset's rows.
std::string placeLines(jet::Recordset& rs, const std::function<std::string(jet::Recordset&)>& extra)
{
    std::vector<std::string> places;
    for (; !rs.isEOF(); rs.MoveNext())
        places.push_back(rs["支流名"].toString() + " 距離標 " + numbers::Format(rs["距離標"].toSingle(), "0.000") + extra(rs));
    return shownPlaces(places);
}

// The case's sections of the kind, as the section file writes them (river by river, main
// river first): the select list and a condition are the caller's.
std::string caseSectionsSql(SectionKind kind, const std::string& columns, const std::string& condition)
{
    const std::string sections = kind == SectionKind::Planned ? "計画河道断面出力テーブル" : "現況河道断面出力テーブル";
    return "SELECT DISTINCT 河川マスター出力テーブル.支流名, 河川マスター出力テーブル.距離標, " + sections + ".本支流区分" + columns +
           " FROM (河川マスター出力テーブル INNER JOIN 支流条件テーブル ON 支流条件テーブル.支流河川名 = "
           "河川マスター出力テーブル.支流名) INNER JOIN " + sections + " ON 河川マスター出力テーブル.レコード情報 = " + sections +
           ".レコード情報 WHERE 河川マスター出力テーブル.情報管理フラグ = ?" + condition + " ORDER BY " + sections +
           ".本支流区分, 河川マスター出力テーブル.支流名, 河川マスター出力テーブル.距離標";
}

// The case's structures of the rivers whose conditions take one, as the structure file
// writes them: the columns, a condition on 構造物フラグ and the order are the caller's.
std::string caseStructuresSql(const std::string& columns, const std::string& kindCondition, const std::string& order)
{
    return "SELECT 河川マスターテーブル.支流名, 河川マスターテーブル.距離標, " + columns +
           " FROM (河川マスターテーブル INNER JOIN 支流条件テーブル ON 支流条件テーブル.支流河川名 = 河川マスターテーブル.支流名) "
           "INNER JOIN 河川構造物テーブル ON 河川マスターテーブル.レコード情報 = 河川構造物テーブル.レコード情報 "
           "WHERE 河川マスターテーブル.情報管理フラグ = 6 AND (支流条件テーブル.堰 = 0 OR 支流条件テーブル.橋脚 = 0 OR "
           "支流条件テーブル.潜水橋 = 0) AND 河川構造物テーブル.構造物フラグ " + kindCondition + " ORDER BY " + order;
}

// A number as the case files write it, to `decimals` places, and the engine reads it back.
float asWritten(const jet::Value& v, int decimals)
{
    if (v.isNull())
        return 0;   // a blank field
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v.toDouble());
    return std::strtof(text, nullptr);
}

// The structures of the case's structure file whose heights or widths the riverbed engine
// stops on at a section of the river it computes (the engine's own rules): "<river> 距離標
// <km> <structure> <parameter>=<value>" lines.
std::vector<std::string> structureMisfits(jet::Database& caseDb, SectionKind kind)
{
    const bool planned = kind == SectionKind::Planned;
    const std::string sections = planned ? "計画河道断面出力テーブル" : "現況河道断面出力テーブル";
    const std::string points = planned ? "計画横断面図座標出力テーブル" : "現況横断面図座標出力テーブル";
    struct Section {
        std::string river;
        float km;
        std::int64_t record;
        bool first;   // of the section file, which keeps all its points
    };
    std::vector<Section> written;
    for (jet::Recordset rs = caseDb.openRecordset(caseSectionsSql(kind, ", " + sections + ".レコード情報", ""),
                                                  jet::RecordsetType::Snapshot, {sectionkind::ToFlag(kind)});
         !rs.isEOF(); rs.MoveNext()) {
        // The engine computes the first river of the section file alone; another river's
        // structures stand on none of its sections.
        if (!written.empty() && rs["支流名"].toString() != written.front().river)
            break;
        written.push_back({rs["支流名"].toString(), asWritten(rs["距離標"], 3), rs["レコード情報"].toLong(), written.empty()});
    }

    const auto heights = [&](const Section& s) {
        std::vector<durnel::SectionPointYZ> kept;
        for (jet::Recordset rs = caseDb.openRecordset("SELECT 座標コード, 距離, 高さ FROM " + points +
                                                          " WHERE レコード情報 = ? ORDER BY 順序",
                                                      jet::RecordsetType::Snapshot, {s.record});
             !rs.isEOF(); rs.MoveNext())
            kept.push_back({int(rs["座標コード"].toLong()), asWritten(rs["距離"], 3), asWritten(rs["高さ"], 3)});
        return durnel::KeptHeights(kept, s.first);
    };

    // The parameters the structure file writes by kind, as the engine numbers them: the items
    // in order, and 項目７ fifth for piers (their number), seventh for submerged bridges.
    static const std::vector<std::vector<const char*>> kParameters = {
        {"項目１", "項目２", "項目３", "項目４", "項目５"},
        {"項目１", "項目２", "項目３", "項目４", "項目７"},
        {"項目１", "項目２", "項目３", "項目４", "項目５", "項目６", "項目７"},
        {"項目１", "項目２"},
    };
    std::vector<std::string> misfits;
    jet::Recordset rs = caseDb.openRecordset(
        caseStructuresSql("河川構造物テーブル.*", "BETWEEN 1 AND 4", "河川マスターテーブル.距離標, 河川構造物テーブル.レコード情報"),
        jet::RecordsetType::Snapshot);
    for (; !rs.isEOF(); rs.MoveNext()) {
        const int structureKind = int(rs["構造物フラグ"].toLong());
        std::array<float, 7> PSTR{};
        const std::vector<const char*>& items = kParameters[std::size_t(structureKind - 1)];
        for (std::size_t p = 0; p < items.size(); ++p)
            PSTR[p] = asWritten(rs[items[p]], std::string(items[p]) == "項目７" ? 0 : 3);
        const std::string river = rs["支流名"].toString();
        const float km = asWritten(rs["距離標"], 3);
        for (const Section& s : written) {
            if (s.river != river || std::fabs(s.km - km) > 0.01f)
                continue;
            const std::string misfit = durnel::StructureMisfit(structureKind, PSTR, heights(s));
            if (!misfit.empty())
                misfits.push_back(river + " 距離標 " + numbers::Format(s.km, "0.000") + " " + rs["構造物名"].toString() + " " +
                                  misfit);
        }
    }
    return misfits;
}

// What the riverbed engine would stop on in the saved case's data files, in words: a
// section of the case without a bed-material record at its river and distance (the engine
// takes each section's grading from its own record), a structure of a kind it does not
// take (a bed sill), a structure whose heights or widths its section cannot hold. Empty
// when there is none.
std::string riverbedStops(jet::Database& caseDb, std::optional<SectionKind> kind)
{
    if (kind) {
        jet::Recordset rs = caseDb.openRecordset(
            caseSectionsSql(*kind, "",
                            " AND NOT EXISTS (SELECT * FROM 河川マスターテーブル INNER JOIN 河床材料テーブル ON "
                            "河川マスターテーブル.レコード情報 = 河床材料テーブル.レコード情報 WHERE 河川マスターテーブル.情報管理フラグ = 4 "
                            "AND 河川マスターテーブル.支流名 = 河川マスター出力テーブル.支流名 AND " +
                                store::SameDistanceSql("河川マスターテーブル.距離標", "河川マスター出力テーブル.距離標") + ")"),
            jet::RecordsetType::Snapshot, {sectionkind::ToFlag(*kind)});
        if (!rs.isEOF())
            return "河床材料のない断面があります。河床変動計算は断面ごとにその位置の河床材料を使います。" +
                   placeLines(rs, [](jet::Recordset&) { return std::string(); });
    }
    // The structures of the case's structure file: those of the rivers that take one.
    jet::Recordset rs = caseDb.openRecordset(
        caseStructuresSql("河川構造物テーブル.構造物名, 河川構造物テーブル.構造物フラグ", "> 4",
                          "河川マスターテーブル.支流名, 河川マスターテーブル.距離標"),
        jet::RecordsetType::Snapshot);
    if (!rs.isEOF())
        return "河床変動計算で扱えない構造物があります。河床変動計算が扱う構造物は堰、橋脚、潜水橋、落差工です"
               "（床止めは落差工として登録して下さい）。" +
               placeLines(rs, [](jet::Recordset& r) {
                   return " " + r["構造物名"].toString() + " (構造物フラグ " + std::to_string(r["構造物フラグ"].toLong()) + ")";
               });
    if (kind)
        if (const std::vector<std::string> misfits = structureMisfits(caseDb, *kind); !misfits.empty())
            return "河床変動計算で扱えない高さまたは幅の構造物があります。構造物の高さと幅は負にできず、堰と落差工の幅は 0 "
                   "にできず、堰天端高は断面の最深河床高より低くできません。" +
                   shownPlaces(misfits);
    return {};
}

} // namespace

clsKadoComm::clsKadoComm(KadoCommHost& host) : gintCurCaseNo(host.State().CurCaseNo), host_(host)
{
    Init_CaseNo();
    clsKadoCommMenus::Initialize(host_.Menus());
}

clsKadoComm::~clsKadoComm()
{
    CloseMaster();
    host_.State().DanmenKind.reset();
}

void clsKadoComm::Init_CaseNo()
{
    gintCurCaseNo = 0;
    gintFutoCaseNo = 0;
    gintRyukaCaseNo = 0;
}

std::string clsKadoComm::Valid_CurCaseNo() const
{
    return validCase(gintCurCaseNo, "バックアップデータベースから読み込まれていません。");
}

std::string clsKadoComm::Valid_FutoCaseNo() const { return validCase(gintFutoCaseNo, "不等流計算を行っていません。"); }

float clsKadoComm::Dist(jet::Database& db, std::int16_t caseNo, bool begin)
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
        return 0;
    }
}

float clsKadoComm::CurCaseDistBegin() { return Dist(host_.Index(), gintCurCaseNo, true); }
float clsKadoComm::CurCaseDistEnd() { return Dist(host_.Index(), gintCurCaseNo, false); }

std::optional<SectionKind> clsKadoComm::DanmenKindInt(jet::Database& db, std::int16_t caseNo)
{
    return mdlIndexMdb::IdxDanmenKindInt(db, caseNo);
}

std::string clsKadoComm::DanmenKindStr(std::int16_t caseNo)
{
    try {
        const auto kind = DanmenKindInt(host_.Index(), caseNo);
        return kind ? sectionkind::ToLetter(*kind) : "";
    } catch (const std::exception&) {
        clszvErr().MsgBox_ErrMsg("clsKadoComm.DanmenKindStr");
        return {};
    }
}

jet::Database& clsKadoComm::Database(clsDoc& doc) { return doc.db ? *doc.db : host_.Work(); }

std::string clsKadoComm::caseDir(std::int16_t caseNo) const { return apppaths::GetCaseDir(host_.RootDir(), caseNo); }

std::string clsKadoComm::GetCaseData() const
{
    return caseDir(gintCurCaseNo) + "/data_" + apppaths::CaseNumberText(gintCurCaseNo);
}

std::string clsKadoComm::Data721DatFileName(std::int16_t caseNo) const { return caseDir(caseNo) + "/data721.dat"; }

std::int16_t clsKadoComm::dispList(std::int16_t caseNo, int list, const char* tag)
{
    try {
        if (!mdlZvCommon::FileExists(mdlZvCommon::Path_Data7311Dat(host_.RootDir(), caseNo))) {
            // The run deleted the case's earlier results before it started: without results
            // the case's last run has not ended.
            msg::box(caseNo == gintFutoCaseNo ? "不等流計算が終了していません。計算が途中で止まったか、まだ実行中です。"
                                                "コンソールの表示を確認してください。"
                                              : "ケースに対応する不等流計算結果ファイルが存在しません。",
                     msg::Exclamation, std::string("警告"));
            return 0;
        }
        // A document of its own on the case's database: the open document's river
        // database stays as it is.
        auto caseDb = jet::Database::open(files::resolve(apppaths::GetCaseMdbPath(host_.RootDir(), caseNo)));
        clsDoc doc(host_.Index(), host_.RootDir(), nullptr);
        doc.db = caseDb;
        if (doc.SerializeIn(caseNo) != 0)
            return 1;
        host_.ShowFutouList(list, doc);
        caseDb->close();
        return 0;
    } catch (const std::exception&) {
        clszvErr().MsgBox_ErrMsg(tag);
        return 1;
    }
}

std::int16_t clsKadoComm::DispFutouList(std::int16_t caseNo) { return dispList(caseNo, 2, "clsKadoComm.DispFutouList"); }

std::int16_t clsKadoComm::DispFutouDanmenRyusokuList(std::int16_t caseNo)
{
    return dispList(caseNo, 3, "clsKadoComm.DispFutouDanmenRyusokuList");
}

std::int16_t clsKadoComm::FutouCalc(std::int16_t caseNo, clsDoc& doc)
{
    try {
        const clsFutoParam& options = doc.Result.FutouParam;
        jet::Database& work = Database(doc);
        runfiles::FlowRun run;
        run.caseDir = caseDir(caseNo);
        run.simulateDir = host_.RootDir() + "/simulate";
        run.caseLine = mdlZvCommon::BackupDbListStr2(host_.Index(), caseNo);
        run.adjustQuantity = options.AdjustQuantity;
        run.plantDeadAreaEnabled = options.PlantDeadAreaEnabled;
        run.sectionKind = DanmenKindInt(host_.Index(), caseNo);
        if (runfiles::FutouCalcReady(run, work) != 0)
            return 1;
        // A failed start has shown its own box; the run counts as started.
        static_cast<void>(mdlZvCommon::ShellInDir({mdlZvCommon::GetCmdShell(), "/k", "Flowbat.bat"}, mdlZvCommon::WindowNormal,
                                                  host_.RootDir() + "/Simulate"));
        gintFutoCaseNo = caseNo;
        return 0;
    } catch (const std::exception&) {
        clszvErr().MsgBox_ErrMsg("clsKadoComm.FutouCalc");
        return 1;
    }
}

clsKasenMasterMdb* clsKadoComm::kasenOf(clsDoc& doc) const
{
    auto* kasen = dynamic_cast<clsKasenMasterMdb*>(doc.KasenMaster());
    if (!kasen || !doc.KasyoCond)
        throw msg::error(msg::ErrObjectNotSet);
    return kasen;
}

std::int16_t clsKadoComm::KasyoCalcValid(std::int16_t caseNo, clsDoc& doc)
{
    clsKasenMasterMdb* kasen = nullptr;
    try {
        kasen = kasenOf(doc);
        clsKasyoCond& cond = *doc.KasyoCond;
        jet::Database& river = kasen->DBOpen();
        const auto refuse = [&](const char* text) {
            if (text)
                mdlMsgBox::MsgWarning(text, 0, {});
            kasen->DBClose();
            mdlMsgBox::MsgWarning("河床変動計算を実行できません。", 0, {});
            return std::int16_t(1);
        };
        const std::int16_t porosity = cond.Kugekiritu();
        if (porosity == 2 && isEmpty(river, "空隙率"))
            return refuse("空隙率 データがありません。");
        if (porosity != 1 && porosity != 2)
            return refuse(nullptr);
        const std::int16_t layer = cond.Kokansoatu();
        if (layer == 2 && isEmpty(river, "交換層厚"))
            return refuse("交換層厚 データがありません。");
        if (layer != 1 && layer != 2)
            return refuse(nullptr);
        if (isEmpty(river, "ハイドロ流量"))
            return refuse("ハイドロ データがありません。");
        kasen->DBClose();

        // Durnel reads the case's files as the last save wrote them, not the work database
        // as edited since: the case database is what the save wrote them from.
        auto saved = jet::Database::open(files::resolve(apppaths::GetCaseMdbPath(host_.RootDir(), caseNo)),
                                         jet::Database::Mode::ReadOnly);
        jet::Recordset bed = saved->openRecordset(
            "SELECT 河川マスターテーブル.支流名, 河川マスターテーブル.距離標 FROM 支流条件テーブル INNER JOIN "
            "(河川マスターテーブル INNER JOIN 河床材料テーブル ON 河川マスターテーブル.レコード情報 = 河床材料テーブル.レコード情報) "
            "ON 支流条件テーブル.支流河川名 = 河川マスターテーブル.支流名 WHERE 河川マスターテーブル.情報管理フラグ = 4",
            jet::RecordsetType::Snapshot);
        if (bed.isEOF()) {
            mdlMsgBox::MsgWarning("河床材料がありません。", 0, {});
            mdlMsgBox::MsgWarning("河床変動計算を実行できません。", 0, {});
            return -1;
        }
        if (const std::string stops = riverbedStops(*saved, DanmenKindInt(host_.Index(), caseNo)); !stops.empty()) {
            mdlMsgBox::MsgWarning(stops, 0, {});
            mdlMsgBox::MsgWarning("河床変動計算を実行できません。", 0, {});
            return -1;
        }
        return 0;
    } catch (const std::exception&) {
        if (kasen)
            kasen->DBClose();
        mdlMsgBox::MsgWarning("河床変動計算を実行できません。");
        return -1;
    }
}

std::int16_t clsKadoComm::KasyoCalc(std::int16_t caseNo, clsDoc& doc)
{
    try {
        clsKasenMasterMdb& kasen = *kasenOf(doc);
        clsKasyoCond& cond = *doc.KasyoCond;
        jet::Database& work = Database(doc);
        runfiles::RiverbedRun run{caseDir(caseNo), host_.RootDir() + "/simulate", caseNo,
                                  DanmenKindInt(host_.Index(), caseNo)};
        runfiles::WriteRiverbedControlFiles(run, cond, kasen);
        if (runfiles::KasyoCalcReady(run, cond, kasen, work) == 0 &&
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

std::shared_ptr<clsDoc> clsKadoComm::newDocument()
{
    return std::make_shared<clsDoc>(host_.Index(), host_.RootDir(), host_.NewKasenMaster(), &host_.State());
}

void clsKadoComm::loadDocument(std::int16_t caseNo)
{
    // The river database's box has said why; the reach or case is open without it, and the
    // commands that need it say that no data is loaded.
    if (gclsDoc->SerializeIn(caseNo) != 0)
        gclsDoc->DropKasenMaster();
}

void clsKadoComm::MasterOpen()
{
    CloseDoc();
    gclsDoc = newDocument();
    loadDocument(0);
    clsKadoCommMenus::MenuEnabled_Master(host_.Menus(), true);
    host_.CaptionSet(true, 0);
}

void clsKadoComm::CaseOpen(std::int16_t caseNo)
{
    // A flow-capacity batch that was cut off leaves the case's files set aside.
    ryuka::RestoreLeftovers(host_.RootDir());
    CloseMaster();
    gclsDoc = newDocument();
    loadDocument(caseNo);
    gintCurCaseNo = caseNo;
    clsKadoCommMenus::MenuEnabled_Case(host_.Menus(), true);
    host_.CaptionSet(false, gintCurCaseNo);
}

void clsKadoComm::CaseSave(std::int16_t caseNo)
{
    gintCurCaseNo = caseNo;
    clsKadoCommMenus::MenuEnabled_Case(host_.Menus(), true);
    host_.CaptionSet(false, gintCurCaseNo);
}

void clsKadoComm::MenuEnabled_KasyoCond(bool enabled) { clsKadoCommMenus::MenuEnabled_KasyoCond(host_.Menus(), enabled); }

void clsKadoComm::CloseDoc()
{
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
