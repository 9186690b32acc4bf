/*
 * Binds a document either to its own case number and section kind or to those of an open case,
 * then loads and saves around that number. The constructor seeds the river database with the main
 * river; SerializeIn settles number and kind before reading the run options and the river
 * database, and SerializeOut passes the save on to the river database. Without a river database,
 * both skip that step and succeed.
 */
#include "valmora/calc/document/doc.h"

#include "shared/common/apppaths.h"
#include "shared/store/dbaccess.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "valmora/calc/document/zvcommon.h"

#include <fstream>
#include <stdexcept>

clsDoc::clsDoc(jet::Database& index, std::string rootDir, std::shared_ptr<clsKasenMaster> kasen, const OpenCase* open)
    : DanmenKind(open ? open->DanmenKind() : ownKind_), index_(index), rootDir_(std::move(rootDir)),
      kasen_(std::move(kasen)), open_(open != nullptr), caseNumber_(open ? open->CurCaseNo() : ownCaseNumber_)
{
    // Honryu may fill some outputs before it fails, so locals keep a partial read out of the river
    // database.
    std::string name;
    float start = 0, end = 0;
    std::int16_t year = 0;
    // Only the river database takes the main river; a document without one (a result
    // list's) needs no reach and shows no box when none is loaded.
    if (kasen_ && Honryu(index_, name, start, end, year) == 0) {
        kasen_->HonryuName = name;
        kasen_->KukanMin = start;
        kasen_->KukanMax = end;
    }
    Result.Parent = this;
}

std::int16_t clsDoc::SerializeIn(std::int16_t caseNo)
{
    if (open_ && caseNo != caseNumber_)
        throw std::logic_error("the open document loads the open case, not case " + std::to_string(caseNo));
    // Set before Result.Path() and DBLoad, which depend on the case number; with an open case,
    // caseNumber_ refers elsewhere and this has no effect on it.
    ownCaseNumber_ = caseNo;
    updated_ = false;
    if (caseNo != 0) {
        if (!open_) {
            // The reader's box has said why; a list of another kind's sections would follow.
            const auto registered = mdlIndexMdb::IdxDanmenKindInt(index_, caseNo);
            if (!registered)
                return -1;
            ownKind_ = registered->kind;
        }
        if (mdlZvCommon::FileExists(Result.Path())) {
            std::ifstream in(files::resolve(Result.Path()), std::ios::binary);
            Result.SerializeIn(in);
        }
    }
    return kasen_ ? kasen_->DBLoad(caseNumber_) : 0;
}

std::int16_t clsDoc::SerializeOut(std::int16_t caseNo, files::BatchedFlushes& batch)
{
    // Cleared whatever DBSave returns, so after a failure only the river database can still report
    // changes.
    updated_ = false;
    std::int16_t r = kasen_ ? kasen_->DBSave(caseNo, batch) : 0;
    ownCaseNumber_ = caseNo;
    return r;
}

std::string clsDoc::DanmenKindString() const
{
    return DanmenKind ? sectionkind::ToText(*DanmenKind) : "";
}

std::int16_t clsDoc::Honryu(jet::Database& db, std::string& name, float& start, float& end, std::int16_t& year)
{
    try {
        auto rs = db.openRecordset("SELECT * FROM 計算区間測量年度テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
        // An empty table joins the failure path below: one message box and -1.
        if (rs.isEOF())
            throw jet::noCurrentRecord();
        name = rs["支流河川名"].toString();
        start = rs["区間始点"].toSingle();
        end = rs["区間終点"].toSingle();
        year = std::int16_t(rs["測量年度"].toInt());
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("ErrorHandler_Honryu");
        return -1;
    }
}

bool clsDoc::Honsen(jet::Database& db, const std::string& riverName)
{
    try {
        auto rs = db.openRecordset("select * from 河川マスターテーブル where 本流名 = ?", jet::RecordsetType::Snapshot, {riverName});
        // A failed query also gives false, the same answer as a matching row.
        return rs.isBOF() && rs.isEOF() && rs.RecordCount() == 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("ErrorHandler_Honsen");
        return false;
    }
}

std::string clsCaseNo::in(const std::string& name) const
{
    return apppaths::GetCaseDir(rootDir_, gintCaseNo) + "/" + name;
}
