#pragma once
// Saving the work database as a numbered case (the rules of the save dialog Form6): the
// registry row in the index database, the case number in the calculation ranges, the
// eleven case data files, the copy of the work database and the river database of
// sediment inputs. A save either completes or leaves the registry and the previously
// saved case as they were, also when the program is killed midway (casejournal).
#include "valmora/cases/rules/casehost.h"
#include "shared/store/casejournal.h"

#include <cstdint>
#include <functional>
#include <string>

// What the dialog shows and the user types.
struct Form6Fields {
    std::string caseNumber;  // ケース番号
    std::string createdOn;   // 作成日付
    std::string surveyYear;  // 測量年度
    std::string mainRiver;   // 本川河川名
    std::string rangeStart;  // 区間始点
    std::string rangeEnd;    // 区間終点
    std::string sectionKind; // 断面種類: 計画 / 現況
    std::string memo;        // メモ
    bool CalcCheck = false;
    bool CalcCheckEnabled = false;
    std::string status;      // the status line
};

// The case save (保存) without widgets.
class Form6Rules : public casefiles::Progress {
public:
    // `today` gives the date "yyyy/mm/dd" (the system's local date when empty).
    Form6Rules(CaseDatabases dbs, ShellState& state, CaseWriters& writers, CaseDocument& doc,
               std::function<std::string()> today = {});

    Form6Fields f;
    std::int16_t CaseNo = 1; // the dialog's number
    // Called with each new status text, so that the form repaints it at once. The rules outlive
    // the form (a run saves without it): the form's callback ends with it.
    std::function<void(const std::string&)> onStatus;

    // Fills the dialog; false after "データが読み込まれていません。" (nothing loaded).
    [[nodiscard]] bool Fm6_Disp();
    void Form_Activate();
    void CaseNumberChanged(const std::string& text);
    void SpinUp();
    void SpinDown();

    enum class Outcome { Saved, Hidden, StaysOpen };
    // ＯＫ: asks, checks, saves. `confirmed`: the person has already said to save under this
    // number, so neither the save question nor the overwrite question is asked again.
    Outcome Ok(bool confirmed = false);
    // ファイル › 保存 under the open case's number, as a run asks for it before it starts: the
    // fields filled as for the menu, a full save, the questions answered by the run's. False
    // when nothing was saved (no case is open, or the save's boxes have said why).
    [[nodiscard]] bool SaveOpenCase();

    void StatusSet(const std::string& text) override;
    std::string StatusGet() override;

private:
    struct Undo;
    // The typed case number, 1 to 30 (its box when not); then, after the question, the case
    // that number overwrites and the opened case.
    [[nodiscard]] bool NumberCheck(std::int16_t& n);
    [[nodiscard]] bool Checks(std::int16_t n, bool confirmed);
    casejournal::RegistryRow RegistryRowOf(std::int16_t n) const;
    void CopyRanges(std::int16_t n);
    // `batch`: the save's flushes, taken to the disk once the files are written.
    void FullSave(std::int16_t n, files::BatchedFlushes& batch);
    // After the document's save failed: throws its error (the file and the cause) when the
    // case's copy of the river database of sediment inputs is missing, else warns with it.
    void RiverbedInputsFailed(std::int16_t n);
    void CondCopy(std::int16_t source, std::int16_t target, files::BatchedFlushes& batch);
    // Closes the work database, copies its bytes to the case's database and always reopens
    // it; throws when the copy failed (the case's database is then as it was).
    void CopyWorkDatabase(std::int16_t n, files::BatchedFlushes& batch);
    void Rollback(Undo& undo);

    CaseDatabases db_;
    ShellState& state_;
    CaseWriters& writers_;
    CaseDocument& doc_;
    std::function<std::string()> today_;
};
