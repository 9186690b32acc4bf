#include "valmora/calc/riverbed/riverbedrun.h"

#include "engines/riverbed/messages.h"
#include "engines/riverbed/structurefit.h"
#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "shared/casefields/casefields.h"
#include "platform/files/lines.h"
#include "platform/msg/errors.h"
#include "platform/text/cp932.h"
#include "shared/common/apppaths.h"
#include "shared/common/basString2.h"
#include "shared/common/quantities.h"
#include "shared/common/structureitems.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/store/distance.h"
#include "shared/store/sectionkind.h"
#include "valmora/calc/document/doc.h"
#include "valmora/calc/document/runfile.h"
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/calc/riverbed/kasyocond.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace riverbedrun {

namespace {

std::string A19(const std::string& text) { return basString2::PadLeftAnsi(text, 19); }

// The screens where the values of the riverbed files are typed, named when one does not fit.
const char* const kBasicScreen = "河床変動計算条件 基本設定";
const char* const kTimeScreen = "河床変動計算条件 計算時間設定";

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
// stops on at a section of the river it computes (the engine's own rules, on the sections the
// case writes for it): "<river> 距離標 <km> <structure> <parameter>=<value>" lines.
std::vector<std::string> structureMisfits(jet::Database& caseDb, SectionKind kind)
{
    const bool planned = kind == SectionKind::Planned;
    const std::string sections = planned ? "計画河道断面出力テーブル" : "現況河道断面出力テーブル";
    const std::string points = planned ? "計画横断面図座標出力テーブル" : "現況横断面図座標出力テーブル";
    struct Section {
        std::string river;
        float km;
        std::int64_t record;
    };
    std::vector<Section> written;
    for (jet::Recordset rs = caseDb.openRecordset(caseSectionsSql(kind, ", " + sections + ".レコード情報", ""),
                                                  jet::RecordsetType::Snapshot, {sectionkind::ToFlag(kind)});
         !rs.isEOF(); rs.MoveNext()) {
        // The engine computes the first river of the section file alone; another river's
        // structures stand on none of its sections.
        if (!written.empty() && rs["支流名"].toString() != written.front().river)
            break;
        written.push_back({rs["支流名"].toString(), asWritten(rs["距離標"], 3), rs["レコード情報"].toLong()});
    }

    const auto base = [&](const Section& s) {
        std::vector<double> heights;
        std::vector<float> roughness;
        for (jet::Recordset rs = caseDb.openRecordset("SELECT 高さ, 粗度係数 FROM " + points +
                                                          " WHERE レコード情報 = ? ORDER BY 順序",
                                                      jet::RecordsetType::Snapshot, {s.record});
             !rs.isEOF(); rs.MoveNext()) {
            heights.push_back(asWritten(rs["高さ"], 3));
            roughness.push_back(asWritten(rs["粗度係数"], 3));
        }
        return float(eng::StructureBase(heights, roughness));
    };

    std::vector<std::string> misfits;
    jet::Recordset rs = caseDb.openRecordset(
        caseStructuresSql("河川構造物テーブル.*", "BETWEEN 1 AND 4", "河川マスターテーブル.距離標, 河川構造物テーブル.レコード情報"),
        jet::RecordsetType::Snapshot);
    for (; !rs.isEOF(); rs.MoveNext()) {
        const int structureKind = int(rs["構造物フラグ"].toLong());
        // The parameters as the structure file writes them and the engine numbers them.
        std::array<float, 7> PSTR{};
        for (const structureitems::Item& item : structureitems::ItemsOf(structureKind))
            PSTR[std::size_t(item.parameter - 1)] =
                asWritten(rs[structureitems::ColumnOf(item.item)], item.quantity == &quantities::Count ? 0 : 3);
        const std::string river = rs["支流名"].toString();
        const float km = asWritten(rs["距離標"], 3);
        for (const Section& s : written) {
            if (s.river != river || std::fabs(s.km - km) > eng::kStructureReach)
                continue;
            const std::string misfit = durnel::RiverbedStructureFault(structureKind, PSTR, base(s)).text;
            if (!misfit.empty())
                misfits.push_back(river + " 距離標 " + numbers::Format(s.km, "0.000") + " " + rs["構造物名"].toString() + " " +
                                  misfit);
        }
    }
    return misfits;
}

// What the riverbed engine would stop on in the saved case's data files, in words: a
// section of the case without a bed-material record at its river and distance (the engine
// takes each section's grading from its own record), a section's negative interval, a
// structure of a kind it does not take (a bed sill), a structure whose heights or widths its
// section cannot hold. Empty when there is none.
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
    if (kind) {
        // The engine takes each interval but the file's first as the distance to the section
        // downstream, which no river has below zero.
        std::vector<std::string> negative;
        jet::Recordset rs = caseDb.openRecordset(caseSectionsSql(*kind, ", 河川マスター出力テーブル.区間距離", ""),
                                                 jet::RecordsetType::Snapshot, {sectionkind::ToFlag(*kind)});
        for (bool first = true; !rs.isEOF(); rs.MoveNext(), first = false)
            if (!first && asWritten(rs["区間距離"], 3) < 0.0f)
                negative.push_back(rs["支流名"].toString() + " 距離標 " + numbers::Format(rs["距離標"].toSingle(), "0.000") +
                                   " 区間距離=" + numbers::Format(rs["区間距離"].toSingle(), "0.000"));
        if (!negative.empty())
            return "区間距離が負の断面があります。区間距離は下流の断面までの距離です。" + shownPlaces(negative);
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
                   "にできず、堰天端高は断面の最深河床高より " +
                   numbers::Format(durnel::kWeirChannelFull, "0") + " m 以上低くできません。" + shownPlaces(misfits);
    return {};
}

} // namespace

clsKasenMasterMdb* KasenOf(clsDoc& doc)
{
    auto* kasen = dynamic_cast<clsKasenMasterMdb*>(doc.KasenMaster());
    if (!kasen || !doc.KasyoCond)
        throw msg::error(msg::ErrObjectNotSet);
    return kasen;
}

std::int16_t KasyoCalcValid(const std::string& root, std::int16_t caseNo, std::optional<SectionKind> kind, clsDoc& doc)
{
    clsKasenMasterMdb* kasen = nullptr;
    try {
        kasen = KasenOf(doc);
        clsKasyoCond& cond = *doc.KasyoCond;
        jet::Database& river = kasen->DBOpen();
        const auto refuse = [&](const std::string& text) {
            if (!text.empty())
                mdlMsgBox::MsgWarning(text, 0, {});
            kasen->DBClose();
            mdlMsgBox::MsgWarning("河床変動計算を実行できません。", 0, {});
            return std::int16_t(1);
        };
        const std::int16_t porosity = cond.Kugekiritu();
        if (porosity == 2 && isEmpty(river, "空隙率"))
            return refuse("空隙率 データがありません。");
        if (porosity != 1 && porosity != 2)
            return refuse({});
        const std::int16_t layer = cond.Kokansoatu();
        if (layer == 2 && isEmpty(river, "交換層厚"))
            return refuse("交換層厚 データがありません。");
        if (layer != 1 && layer != 2)
            return refuse({});
        if (isEmpty(river, "ハイドロ流量"))
            return refuse("ハイドロ データがありません。");
        kasen->DBClose();

        // Durnel reads the case's files as the last save wrote them, not the work database
        // as edited since: the case database is what the save wrote them from.
        auto saved = jet::Database::open(files::resolve(apppaths::GetCaseMdbPath(root, caseNo)),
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
        if (const std::string stops = riverbedStops(*saved, kind); !stops.empty()) {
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

namespace {

std::vector<std::string> resultsOf(clsKasyoCond& set)
{
    std::vector<std::string> results;
    for (int i = 1; i <= 5; ++i)
        results.push_back(set.Path_KasyoresDat(i));
    return results;
}

} // namespace

runoutcome::Outcome Outcome(const std::string& simulateDir, clsKasyoCond& set)
{
    return runoutcome::Riverbed(simulateDir, resultsOf(set));
}

namespace {

// The run's case, named as the flow and capacity boxes name theirs: a set lies in its case's folder.
std::string refusal(clsKasyoCond& set, const runoutcome::Outcome& outcome)
{
    const std::int16_t caseNo =
        apppaths::CaseNumberOf(std::filesystem::path(set.Path_KasyoresDat(1)).parent_path().parent_path().string());
    return runoutcome::Refusal(runoutcome::Batch::Riverbed, outcome, caseNo != 0 ? runoutcome::OfCase(caseNo) : std::string());
}

} // namespace

std::string Refusal(const std::string& simulateDir, clsKasyoCond& set) { return refusal(set, Outcome(simulateDir, set)); }

std::string StepOverABlock(const std::string& simulateDir, clsKasyoCond& set)
{
    if (!Outcome(simulateDir, set).lastRun)
        return {};
    std::ifstream log(files::resolve(simulateDir + "/Durnel.log"), std::ios::binary);
    for (std::string line; files::ReadLine(log, line);)
        if (const std::string text = cp932::toUtf8(line); text.rfind(durnel::msg::kStepOverBlock, 0) == 0)
            return text.substr(1);
    return {};
}

std::optional<runoutcome::Ended> Word(const std::string& simulateDir, clsKasyoCond& set)
{
    const runoutcome::Outcome outcome = Outcome(simulateDir, set);
    if (!outcome.ended)
        mdlMsgBox::MsgWarning(refusal(set, outcome), 0, {});
    return outcome.ended;
}

void DeletePreviousRiverbedFiles(const RiverbedRun& run, clsKasyoCond& cond)
{
    // DURNEL.INP ends with the five results of the set of the last riverbed batch; a run that
    // did not end leaves them to nobody once its engines' files are gone.
    std::vector<std::string> previous;
    std::ifstream control(files::resolve(run.simulateDir + "/DURNEL.INP"), std::ios::binary);
    for (std::string line; files::ReadLine(control, line);)
        previous.push_back(cp932::toUtf8(line));
    control.close();
    // One clean-up, so that each folder it removes from is flushed once.
    std::vector<std::string> removals;
    if (previous.size() >= 5) {
        previous.erase(previous.begin(), previous.end() - 5);
        if (!runoutcome::Riverbed(run.simulateDir, previous).ended)
            removals = previous;
    }
    for (const std::string& path : runoutcome::EngineFiles(run.simulateDir, runoutcome::Batch::Riverbed))
        removals.push_back(path);
    for (const char* name : {"TOBRIN.INP", "OSTRIN.INP", "DURNEL.INP"})
        removals.push_back(run.simulateDir + "/" + name);
    for (const std::string& path : resultsOf(cond))
        removals.push_back(path);
    for (const std::string& path : {cond.Path_TobrinWrk(), cond.Path_TobrinChk(), cond.Path_OstrinWrk()})
        removals.push_back(path);
    runoutcome::RemoveEarlier(removals);
}

void WriteRiverbedControlFiles(const RiverbedRun& run, clsKasyoCond& cond, const clsKasenMasterMdb& kasen)
{
    const std::string simulate = run.simulateDir + "/";
    const std::string caseDir = run.caseDir + "/";
    {
        runfile::TextFile f(simulate + "TOBRIN.INP");
        f.line(caseDir + "data721.dat").line(cond.Path_TobrinWrk()).line(cond.Path_TobrinChk());
        f.close();
    }
    {
        runfile::TextFile f(simulate + "OSTRIN.INP");
        f.line(cond.Path_Kasyojou01Dat()).line(caseDir + "data714.dat");
        f.line(kasen.Path_DatakuDat(run.caseNo)).line(kasen.Path_DatakokDat(run.caseNo)).line(cond.Path_OstrinWrk());
        f.close();
    }
    {
        runfile::TextFile f(simulate + "DURNEL.INP");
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
        // Every field is checked before the file is opened: a value that does not fit leaves
        // no file behind for the engine.
        casefiles::LineFields first(kBasicScreen);
        first.I(cond.Kugekiritu(), 1, "空隙率")
            .Q(quantities::Porosity, cond.Kugekiritu_ramda(), "空隙率 λ")
            .I(cond.Kokansoatu(), 1, "交換層厚")
            .Q(quantities::ExchangeLayer, cond.Kokansoatu_a(), "交換層厚 a");
        casefiles::LineFields diameters(kBasicScreen);
        const int count = cond.RyukeiNum();
        diameters.I(count - 1, 2, "粒径範囲の数");
        for (int i = 1; i <= count; ++i)
            diameters.Field(quantities::GrainClass.field, cond.Ryukei(i),
                            ("粒径範囲 " + std::to_string(i) + " 番の粒径").c_str());
        runfile::TextFile f(cond.Path_Kasyojou01Dat());
        f.line(first.line()).line(diameters.line());
        f.close();
    }
    {
        casefiles::LineFields time(kTimeScreen);
        time.Text("1")
            .I(cond.RyusaRyosiki_Soryusa(), 1, "掃流砂量式")
            .I(cond.RyusaRyosiki_Fuyusa(), 1, "浮遊砂量式")
            .Blank(7)
            .I(cond.KeisanTimeStep(), 1, "計算タイムステップ")
            .Field(quantities::TimeStep.field, cond.KeisanTimeStep_Dt(), "計算タイムステップ 固定値")
            .Blank(9)
            .Field(quantities::RunYears.field, cond.KeisanNen(), "計算年数")
            .I(cond.KekkaSyuturyokuStep(), 10, "結果出力ステップ")
            .I(2, 10, "")
            .I(0, 10, "");
        runfile::TextFile f(cond.Path_Kasyojou02Dat());
        f.line(time.line());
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
        runfile::TextFile f(path);
        // A constant is typed in the basic settings, a value by range in its own list.
        casefiles::LineFields line(constant ? kBasicScreen : table);
        const std::string field = constant ? table + (kind == 0 ? " λ" : " a") : table;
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
            line.setRow(name, km);
            f.line(line.Text(" " + A19(name))
                       .C3(jet::Value(double(km)), "距離標")
                       .Q(kind == 0 ? quantities::Porosity : quantities::ExchangeLayer, value, field.c_str())
                       .take());
        }
        f.close();
        return true;
    });
}

std::int16_t KasyoCalcReady_Hydro(const RiverbedRun& run, clsKasenMasterMdb& kasen, jet::Database& work)
{
    // A file cut short by a failure, or an earlier run's, is not this run's hydrograph.
    const std::string path = kasen.Path_DatahyDat(run.caseNo);
    runoutcome::RemoveEarlier({path});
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
        runfile::TextFile f(path);
        casefiles::LineFields header("ハイドロ");
        casefiles::LineFields flowLine("ハイドロ 流量");
        for (; !sections.isEOF(); sections.MoveNext()) {
            clsHydroRyuryo peak;
            peak.HydroKukanID = sections["ID"].toInt();
            const float largest = mdlHydroRyuryo::RyuryoPeek(peak, river) == 0 ? peak.Ryuryo : 0.0f;
            const float to = sections["To(km)"].toSingle();
            header.setRow(name, to);
            flowLine.setRow(name, to);
            f.line(header.I(joined, 1, "本支流区分")
                       .Text(A19(name))
                       .C3(jet::Value(double(to)), "To(km)")
                       .Text("2" + basString2::PadLeftAnsi(happen, 12))
                       .C3(jet::Value(double(largest)), "ピーク流量")
                       .Field(quantities::HydrographInterval.field, hydro.Interval, "インターバル")
                       .I(steps, 10, "データ数")
                       .take());
            jet::Recordset flows = river.openRecordset("select * from ハイドロ流量 where ハイドロ区間ID = ? order by Order1",
                                                       jet::RecordsetType::Snapshot, {peak.HydroKukanID});
            int inLine = 0;
            for (; !flows.isEOF(); flows.MoveNext()) {
                flowLine.Field(quantities::HydrographDischarge.field, flows["流量"].toSingle(),
                               ("流量 " + flows["Order1"].toString() + " 番").c_str());
                if (++inLine == 10) {
                    f.line(flowLine.take());
                    inLine = 0;
                }
            }
            if (inLine > 0)
                f.line(flowLine.take());
        }
        f.close();
        return true;
    });
    // The run stops on the failure, and the next one removes a file that stays before it writes.
    if (result != 0)
        discard(files::remove(path), DiscardReason::FinishedLater);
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

} // namespace riverbedrun
