#include "shared/store/keisankukan.h"

#include "shared/store/dbaccess.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/storedvalue.h"

clsKeisanKukan::clsKeisanKukan(Databases db) : db_(std::move(db)), grid_(kMinRows) {}

void clsKeisanKukan::park()
{
    gridEvents_ = false;
    selection_ = {0, kParkColumn, kParkColumn};
    gridEvents_ = true;
}

bool clsKeisanKukan::DBList1_Click(const std::string& river)
{
    if (river.empty())
        return true;
    // A step that fails shows its box and ends the choice: the steps after it would read the
    // tables it left and report data as missing that is there.
    auto step = [](auto&& run) { return mdlMsgBox::Trapped("DBlist_Click", "警告", run); };
    gridEvents_ = false;
    for (auto& row : grid_)
        row = {};
    ranges_.clear();
    rowsInUse_ = 0;
    gridEvents_ = true;
    // Nothing here fills the result database's range table; emptying it when it is empty
    // would still commit the file.
    if (!step([&] {
            if (db_.result->scalar("SELECT COUNT(*) FROM 本川計算区間テーブル").toLong() > 0)
                mdlDb::ExecuteNamedQuery(*db_.result, "Delete Kukan", "DELETE * FROM 本川計算区間テーブル ");
        }))
        return false;
    // The range table is emptied and filled, every row chosen, in one commit of the index
    // database, which reads the master's sections without locking it for writing: an import
    // of the other program goes on meanwhile. The statements are run afresh, as the start
    // runs them, since a failure leaves them in the database.
    const std::string master = " IN " + jet::quoteFile(db_.master->path());
    if (!step([&] {
            jet::Transaction fill(*db_.index);
            mdlDb::ExecuteNamedQueryAfresh(*db_.index, "Delete Grid1", "DELETE * FROM 計算区間テーブル");
            mdlDb::ExecuteNamedQueryAfresh(*db_.index, "Insert Grid1",
                                           "INSERT INTO 計算区間テーブル (支流河川名, 区間終点, 区間始点, 選択)"
                                           " SELECT 支流名 ,Max(距離標), Min(距離標), 1   FROM 河川マスターテーブル" +
                                               master +
                                               "   WHERE (本流名 = ?      OR 支流名 = ?)   AND 情報管理フラグ = 3"
                                               "   GROUP BY 支流名   ORDER BY 支流名",
                                           {river, river});
            mdlMsgBox::NotDurableWarning(fill.commit());
        }))
        return false;
    return step([&] {
        jet::Recordset rs = db_.index->openRecordset("計算区間テーブル");
        if (rs.isEOF()) {
            mdlMsgBox::MsgWarning(river + "の現況河道断面データを\r河道データベースに登録してください。", 0, {});
            return;
        }
        grid_.assign(std::max<long>(kMinRows, rs.RecordCount()), {});
        int i = 0;
        for (; !rs.isEOF(); rs.MoveNext(), ++i) {
            ranges_.push_back({rs["区間始点"].toSingle(), rs["区間終点"].toSingle()});
            grid_[i] = {rs["支流河川名"].toString(), numbers::ShortestText(ranges_.back()[0]),
                        numbers::ShortestText(ranges_.back()[1])};
        }
        rowsInUse_ = i;
        park();
    });
}

bool clsKeisanKukan::Grid1_SelChange(int row)
{
    if (!gridEvents_)
        return false;
    gridEvents_ = false;
    if (row >= rowsInUse_) {
        selection_ = {selectedRow_, 0, 2};
        gridEvents_ = true;
        return false;
    }
    selectedRow_ = row;
    from_ = ranges_[std::size_t(row)][0];
    to_ = ranges_[std::size_t(row)][1];
    river_ = grid_[row][0];
    selection_ = {row, 0, 2};
    gridEnabled_ = false;
    showFrom();
    showTo();
    dialogVisible = true;
    return true;
}

void clsKeisanKukan::RangeDialogClosed()
{
    gridEnabled_ = true;
    gridEvents_ = true;
}

void clsKeisanKukan::showFrom()
{
    from = numbers::ShortestText(from_);
}

void clsKeisanKukan::showTo()
{
    to = numbers::ShortestText(to_);
}

void clsKeisanKukan::FromUp()
{
    from_ += 1.0f;
    showFrom();
}

void clsKeisanKukan::FromDown()
{
    from_ -= 1.0f;
    showFrom();
}

void clsKeisanKukan::ToUp()
{
    to_ += 1.0f;
    showTo();
}

void clsKeisanKukan::ToDown()
{
    to_ -= 1.0f;
    showTo();
}

void clsKeisanKukan::Command1_Click()
{
    dialogVisible = false;
    // A number the column cannot hold (1e39) is refused as one that is no number: stored, it
    // would be infinite and the reach read would take every distance.
    const double typedFrom = storedvalue::Typed(numbers::EmptyToZero(from));
    if (storedvalue::Check(typedFrom, storedvalue::Column::Single) != storedvalue::Fault::None) {
        mdlMsgBox::NumericCheckError("支流始点距離", "警告");
        return;
    }
    const double typedTo = storedvalue::Typed(numbers::EmptyToZero(to));
    if (storedvalue::Check(typedTo, storedvalue::Column::Single) != storedvalue::Fault::None) {
        mdlMsgBox::NumericCheckError("支流終点距離", "警告");
        return;
    }
    from_ = float(typedFrom);
    to_ = float(typedTo);
    jet::Recordset rs = db_.index->openRecordset("計算区間テーブル");
    for (; !rs.isEOF(); rs.MoveNext())
        if (rs["支流河川名"].toString() == river_) {
            rs.Edit();
            rs.set("区間始点", from_);
            rs.set("区間終点", to_);
            rs.set("選択", from_ != to_ ? 1 : 0);
            rs.Update();
            break;
        }
    gridEvents_ = false;
    // The grid shows the number stored, not the text typed: reopened, the row shows what an
    // untouched ＯＫ stores again.
    ranges_[std::size_t(selectedRow_)] = {from_, to_};
    grid_[selectedRow_][1] = numbers::ShortestText(from_);
    grid_[selectedRow_][2] = numbers::ShortestText(to_);
    park();
}

void clsKeisanKukan::Command2_Click()
{
    dialogVisible = false;
    park();
}
