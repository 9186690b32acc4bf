#include "valmora/cases/rules/caseopen.h"

#include "shared/common/apppaths.h"
#include "engines/common/fixed.h"
#include "valmora/calc/document/filecopy.h"
#include "valmora/calc/document/zvcommon.h"
#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/calc/flow/stoppedrun.h"
#include "shared/common/messages.h"
#include "shared/common/profile.h"
#include "shared/store/workcopy.h"
#include "shared/store/workmdb.h"
#include "valmora/shell/rules/shell.h"

namespace {

// The table's rows put back in one transaction: all of them or none.
void writeAll(jet::Database& db, const std::string& table, const mdlDb::TableRows& rows)
{
    jet::Transaction trans(db);
    mdlDb::PutRows(db, table, rows);
    mdlMsgBox::NotDurableWarning(trans.commit());
}

} // namespace

fdlgOpenBkupRules::fdlgOpenBkupRules(CaseDatabases dbs, ShellState& state, CaseDocument& doc)
    : db_(std::move(dbs)), state_(state), doc_(doc)
{
    rows.assign(kVisibleRows, {});
}

void fdlgOpenBkupRules::Fm5_GDisp()
{
    mdlMsgBox::Trapped("Fm5_GDisp", "警告", [&] {
        for (auto& row : rows)
            row.fill("");
        highlight = false;
        state_.gintSelCaseNo = -1;
        listed = 0;
        chosenRow = 0;
        auto rs = db_.index.openRecordset("SELECT バックアップテーブル.* FROM バックアップテーブル ORDER BY ケース番号",
                                          jet::RecordsetType::Snapshot);
        if (rs.isEOF())
            return;
        doc_.SetBusy(true);
        std::vector<std::array<std::string, kColumns>> filled;
        for (; !rs.isEOF(); rs.MoveNext()) {
            const auto n = std::int16_t(rs["ケース番号"].toLong());
            const std::string folder = apppaths::GetCaseDir(db_.rootDir, n);
            std::array<std::string, kColumns> row;
            row[0] = rs["ケース番号"].toString();
            row[1] = rs["作成日付"].toString();
            row[2] = rs["測量年度"].toString();
            row[3] = rs["本流河川名"].toString();
            row[4] = SingleText(rs["区間始点"].toSingle());
            row[5] = SingleText(rs["区間終点"].toSingle());
            row[6] = sectionkind::ToText(sectionkind::FromCaseCode(int(rs["断面種類"].toLong())));
            row[7] = rs["メモ"].toString();
            // Marked as the case's lists show its last runs.
            const Module3::CaseRuns runs = stoppedrun::CaseRuns(folder);
            row[8] = Module3::RunMarkText(runs.flow);
            row[9] = Module3::RunMarkText(runs.capacity);
            filled.push_back(row);
        }
        listed = int(filled.size());
        filled.resize(std::max<std::size_t>(filled.size(), kVisibleRows));
        rows = std::move(filled);
        doc_.SetBusy(false);
    }, [&] { doc_.SetBusy(false); });
}

void fdlgOpenBkupRules::SelChange(int row)
{
    if (row < 0 || row >= listed)
        return;
    highlight = true;
    chosenRow = row;
    state_.gintSelCaseNo = std::int16_t(std::stoi(rows[row][0]));
}

int fdlgOpenBkupRules::WokRestor()
{
    const std::int16_t n = state_.gintSelCaseNo;
    std::string source = apppaths::GetCaseMdbPath(db_.rootDir, n);
    if (!mdlZvCommon::FileExists(source))
        source = apppaths::GetCondMdbPath(db_.rootDir, n);
    if (!mdlZvCommon::FileExists(source)) {
        msg::box("保存ＤＢが存在しません。", msg::OkOnly);
        return 1;
    }
    const std::string workPath = db_.work->path();
    db_.work->close();
    int result = 0;
    if (!mdlMsgBox::Trapped("WokRestor", "警告", [&] {
        // The copy replaces work.MDB whole or not at all.
        filecopy::copyOver(source, workPath);
    }))
        result = 1;
    db_.work = db_.workspace.openDatabase(workPath);
    return result;
}

bool fdlgOpenBkupRules::Ok()
{
    const std::int16_t n = state_.gintSelCaseNo;
    if (n == -1) {
        mdlMsgBox::MsgWarning("読み込むケースを一覧から選択してください。", 0, {});
        return false;
    }
    // The case replaces the work database: what it holds unsaved is saved or let go first.
    if (!endEdits() || !fmdiMainRules::MayReplaceOpenCase(state_.openCase, saveOpenCase))
        return false;
    doc_.SetBusy(true);
    struct Busy {
        CaseDocument& doc;
        ~Busy() { doc.SetBusy(false); }
    } busy{doc_};

    // The section kind is looked up before anything changes: a case without it is not opened.
    std::int64_t kind = 0;
    try {
        jet::QueryDef q = db_.index.queryDef("Q_ケースから断面種類");
        q.setParameter(std::size_t(0), n);
        auto rs = q.openRecordset(jet::RecordsetType::Dynaset);
        if (rs.isEOF())
            return false;
        kind = rs["断面種類"].toLong();
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("fdlgOpenBkup.Command1_Click");
        return false;
    }

    // What the open replaces, kept until it has succeeded.
    const std::string workPath = db_.work->path();
    std::string before;
    mdlDb::TableRows ranges;
    try {
        ranges = mdlDb::ReadRows(db_.index, "計算区間測量年度テーブル");
        db_.work->close();
        before = workcopy::Keep(workPath);
        db_.work = db_.workspace.openDatabase(workPath);
    } catch (...) {
        if (!db_.work->isOpen())
            db_.work = db_.workspace.openDatabase(workPath);
        clszvErr().MsgBox_ErrMsg("fdlgOpenBkup.Command1_Click");
        // A copy that stays is a leftover the next start removes; it changes nothing open.
        if (!before.empty())
            discard(files::remove(before), DiscardReason::FinishedLater);
        return false;
    }
    // The open rewrites the work database before the state follows it; a failure puts back
    // the previous state with the files, whatever the commits meanwhile marked.
    const OpenCase openBefore = state_.openCase;
    // The work database as it was: a copy that failed may have replaced it before its folder's
    // flush failed, and a failure later leaves it half brought up to date.
    const auto restoreWork = [&] {
        try {
            db_.work->close();
            filecopy::copyOver(before, workPath);
        } catch (...) {
        }
        db_.work = db_.workspace.openDatabase(workPath);
    };
    if (WokRestor() != 0) {
        restoreWork();
        discard(files::remove(before), DiscardReason::FinishedLater);
        return false;
    }
    const SectionKind sectionKind = sectionkind::FromCaseCode(kind);
    std::int16_t dataLoaded = 0, insertDone = 0, insertMode = 0;
    try {
        const std::string mainRiver =
            db_.work->scalar("SELECT 本流名 FROM 河川マスターテーブル ORDER BY rowid").toString();
        mdlDb::ExecuteNamedQueryAfresh(*db_.work, "Update 1", "UPDATE 計算区間測量年度テーブル SET ケース番号 = ? WHERE 支流河川名 = ?", {n, mainRiver});
        // The case's database is brought up to this program's layout before it counts as open.
        if (!mdlDb::TableExists(*db_.work, "河川情報テーブル")) {
            mdlWorkMdb::WKCreateTableKasenJohoTbl(*db_.work);
            RebuildRiverInfo(n);
        }
        mdlWorkMdb::WKCreateTableZokuseiTbl(*db_.work);
        mdlWorkMdb::WKTblDanmenNaisoKukanFieldAdd(*db_.work);
        mdlWorkMdb::WKCreateTableSyaryuNaisoTbl(*db_.work, sectionKind);
        if (db_.work->scalar("SELECT COUNT(*) FROM 河川マスター保存テーブル").toLong() > 0) {
            insertDone = -1;
            insertMode = 1;
        } else if (db_.work->scalar("SELECT COUNT(*) FROM マスター未挿入保存テーブル").toLong() == 0) {
            insertDone = -1;
            insertMode = 3;
        }
        // The index's ranges are replaced in one transaction: never left empty.
        writeAll(db_.index, "計算区間測量年度テーブル", mdlDb::ReadRows(*db_.work, "計算区間測量年度テーブル"));
        dataLoaded = db_.index.scalar("SELECT COUNT(*) FROM 計算区間測量年度テーブル").toLong() > 0 ? 1 : 0;
    } catch (...) {
        const msg::TrappedError err = msg::trappedError();
        restoreWork();
        try {
            writeAll(db_.index, "計算区間測量年度テーブル", ranges);
        } catch (...) {
        }
        state_.openCase = openBefore;
        discard(files::remove(before), DiscardReason::FinishedLater);
        clszvErr().MsgBox_ErrMsg("fdlgOpenBkup.Command1_Click", err);
        return false;
    }
    discard(files::remove(before), DiscardReason::FinishedLater);

    // The case is open: the shared state and the document follow it.
    state_.openCase.Opened(n, sectionKind);
    state_.gintDataLoaded = dataLoaded;
    state_.DanmenInsertDone = insertDone;
    state_.DanmenInsertMode = insertMode;
    try {
        doc_.RedrawIndexMap();
        doc_.CaseOpen();
        // After the controller, which enables the case's commands whatever was loaded.
        doc_.SetMenuState();
    } catch (...) {
        // The databases hold the case whole; only its display is short.
        clszvErr().MsgBox_ErrMsg("fdlgOpenBkup.Command1_Click");
    }
    state_.openCase.OpenCompleted();
    return true;
}

// 河川情報テーブル of a case saved before the table existed, from the case's Data721.dat:
// per river a name line, the downstream and the upstream connection, then one line per
// discharge-distribution row of the river.
void fdlgOpenBkupRules::RebuildRiverInfo(std::int16_t n)
{
    auto file = eng::FixedFile::read(files::resolve(apppaths::GetCaseDir(db_.rootDir, n) + "/Data721.dat"));
    jet::Database& work = *db_.work;
    const std::string mainRiver = work.scalar("SELECT 本流名 FROM 河川マスターテーブル ORDER BY rowid").toString();
    while (!file.atEnd()) {
        const std::string river = file.next().trimmed(1, 19);
        const eng::FixedRecord& down = file.next();
        const std::string downRiver = down.trimmed(1, 19);
        const float downPoint = down.real(20, 10);
        const eng::FixedRecord& up = file.next();
        work.execute("insert into 河川情報テーブル values(?, ?, 0, 1, ?, ?, ?, ?)",
                     {river, mainRiver, downRiver, downPoint, up.trimmed(1, 19), up.real(20, 10)});
        const auto distributions = work.scalar("SELECT COUNT(*) FROM 支流条件流量配分テーブル WHERE 支流名 = ?", {river}).toLong();
        for (std::int64_t i = 0; i < distributions; ++i)
            file.next();
    }
}

fdlgBkupSelRules::fdlgBkupSelRules(jet::Database& index, std::string rootDir, Module3::TextWidth width)
    : index_(index), rootDir_(std::move(rootDir)), width_(std::move(width))
{
}

bool fdlgBkupSelRules::Load()
{
    lines.clear();
    cases_.clear();
    for (const Module3::CaseLine& line : Module3::CaseLines(index_)) {
        lines.push_back(Module3::CaseListLine(line, stoppedrun::CaseRuns(apppaths::GetCaseDir(rootDir_, line.caseNo)), width_));
        cases_.push_back(line.caseNo);
    }
    if (lines.empty()) {
        msg::box("バックアップデータベースケースがありません。", msg::OkOnly);
        return false;
    }
    return true;
}

bool fdlgBkupSelRules::Ok(int selected, std::int16_t& caseNo)
{
    if (selected < 0 || selected >= int(cases_.size())) {
        msg::box("選択されていません。", msg::Exclamation);
        return false;
    }
    caseNo = cases_[std::size_t(selected)];
    return true;
}
