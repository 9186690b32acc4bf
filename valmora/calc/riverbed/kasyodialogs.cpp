/*
 * Backs the riverbed condition dialogs: it lists the sets of a case, turns stored items into box
 * texts and list positions, and turns them back once checks pass. The file dialog loads each
 * listed set and keeps rows and sets in step by index, so a title found in one picks the object in
 * the other. The basic and time dialogs read their set on construction and write to it only from
 * OK. Those writes reach the set's working copy; only the file dialog goes on to store it in a
 * folder.
 */
#include "valmora/calc/riverbed/kasyodialogs.h"
#include "shared/common/quantities.h"

#include "valmora/calc/document/editvalues.h"
#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "platform/text/trim.h"
#include "valmora/calc/document/zvcommon.h"
#include "valmora/calc/riverbed/riverbedrun.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

void warn(const std::string& text) { mdlMsgBox::MsgWarning(text, 0, {}); }

const char* const SaveFailed = "河床変動計算条件を保存できませんでした。";

// Two set folders are one when they are the same folder on disk.
bool sameFolder(const std::string& a, const std::string& b)
{
    // DirSrc is empty until a set is loaded or saved, and two such sets must not pass for one
    // folder.
    if (a.empty() || b.empty())
        return false;
    // With an error code, a folder that has vanished compares as different instead of throwing, so
    // the caller refuses to overwrite.
    std::error_code ec;
    return fs::equivalent(files::resolve(a), files::resolve(b), ec);
}

// The set's mark from its last run's outcome, as the lists and the chart ask for it: files a
// stopped or unfinished run left are no results.
Module3::RunMark runMark(const std::string& simulateDir, clsKasyoCond& set)
{
    // The order decides: a run still going wins over an ended one, and only when neither holds
    // does a last run or an empty outcome count as stopped.
    const runoutcome::Outcome run = riverbedrun::Outcome(simulateDir, set);
    if (run.running)
        return Module3::RunMark::Running;
    if (run.ended)
        return Module3::RunMark::Ended;
    return run.lastRun || run.empty ? Module3::RunMark::Stopped : Module3::RunMark::None;
}

} // namespace

// ---- fdlgKasyoFile ----

KasyoFileRules::KasyoFileRules(ProgramEnv env, std::int16_t caseNo) : env_(std::move(env)), caseNo_(caseNo) {}

// Rebuilds the list from disk and forgets the earlier choice. Selected is not touched: the caller
// provides it, and OK acts on it.
void KasyoFileRules::Fill(Mode mode)
{
    mode_ = mode;
    Ok = false;
    TitleBox.clear();
    clicked_ = -1;
    rows_.clear();
    sets_.clear();
    const std::string caseDir = files::resolve(apppaths::GetCaseDir(env_.folders.gstrRootDir, caseNo_));
    const std::string simulate = runoutcome::SimulateOfCase(caseDir);
    const std::string& prefix = env_.app.FileName_KasyoCondPrefix;
    std::vector<std::string> folders;
    std::error_code ec;
    // The iterator reports through ec, so a case folder that is missing or cannot be opened gives
    // an empty list rather than an exception.
    for (fs::directory_iterator it(caseDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only the prefix is compared, whatever follows it; plain files of that name are passed
        // over.
        if (it->is_directory() && name.size() >= prefix.size() && files::sameIgnoringCase(name.substr(0, prefix.size()), prefix))
            folders.push_back(name);
    }
    // The file system's order differs between machines; the list is shown by folder name.
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders) {
        auto set = std::make_shared<clsKasyoCond>(env_);
        // A set that fails to load still gets a row, with an empty title and no mark, so that
        // rows_ and sets_ keep the same indexes. OK refuses an empty title, so such a row cannot
        // be opened by it.
        const bool loaded = set->DBLoad(caseDir + "/" + folder + "/" + env_.app.FileName_KasyoCond) == 0;
        rows_.push_back({loaded ? set->Title() : std::string(), loaded ? runMark(simulate, *set) : Module3::RunMark::None});
        sets_.push_back(set);
    }
}

void KasyoFileRules::ShowSave()
{
    // Fill empties the title box, so the title of Selected has to go in afterwards.
    Fill(Mode::Save);
    if (Selected)
        TitleBox = Selected->Title();
}

std::string KasyoFileRules::Caption() const
{
    switch (mode_) {
    case Mode::New: return "新規作成";
    case Mode::Open: return "開く";
    default: return "保存";
    }
}

void KasyoFileRules::Click(int row)
{
    // Every index outside the list counts as the choice undone, not just -1.
    if (row >= 0 && row < int(rows_.size())) {
        clicked_ = row;
        TitleBox = rows_[std::size_t(row)].title;
        return;
    }
    // A title typed over the undone row's is the engineer's own and stays.
    if (clicked_ >= 0 && TitleBox == rows_[std::size_t(clicked_)].title)
        TitleBox.clear();
    clicked_ = -1;
}

// The match is exact, including case. Of several sets with one title the first by folder name is
// found, as the rows are in that order.
int KasyoFileRules::find(const std::string& title) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].title == title)
            return int(i);
    return -1;
}

bool KasyoFileRules::saveNew(const std::string& title)
{
    // The title must be in the working copy before DBSaveNew copies it out. If either step fails
    // the former title is put back, so the document does not keep a name it was never saved under.
    const std::string previous = Selected->Title();
    if (Selected->Title(title) != 0 || Selected->DBSaveNew(caseNo_) != 0) {
        discard(Selected->Title(previous), DiscardReason::AlreadyReported);
        warn(SaveFailed);
        return false;
    }
    return true;
}

bool KasyoFileRules::OK()
{
    const std::string title = text::Trim(TitleBox, text::SpacesAndTabs);
    // Without a set to work on, OK refuses silently.
    if (!Selected)
        return false;
    if (title.empty()) {
        warn("タイトルが入力されていません。条件のタイトルを入力してください。");
        return false;
    }
    const int found = find(title);
    switch (mode_) {
    case Mode::New:
        if (found >= 0) {
            warn("重複するタイトルが存在します。");
            return false;
        }
        // DBNew has to precede the title: a write never adds an item the set lacks.
        if (Selected->DBNew() != 0) {
            warn(SaveFailed);
            return false;
        }
        if (!saveNew(title))
            return false;
        break;
    case Mode::Open:
        if (found < 0) {
            warn("タイトル \"" + title + "\" は存在しません。");
            return false;
        }
        // The listed object is handed over already loaded. Shared ownership keeps it and its
        // working copy alive after the next Fill clears sets_.
        Selected = sets_[std::size_t(found)];
        break;
    // Example: the document is set A and the case also holds set B. Typing A asks before
    // overwriting, B is refused, and an unused title C saves into a new folder, which Selected
    // then belongs to.
    case Mode::Save:
        if (found < 0) {
            if (!saveNew(title))
                return false;
            break;
        }
        // Another set's title would save this set over that set: only its own folder is
        // overwritten.
        if (!sameFolder(sets_[std::size_t(found)]->DirSrc(), Selected->DirSrc())) {
            warn("重複するタイトルが存在します。");
            return false;
        }
        if (mdlMsgBox::MsgQuestion("上書き保存しますか？", 260) != msg::Yes)
            return false;
        if (Selected->Title(title) != 0 || Selected->DBSave() != 0) {
            warn(SaveFailed);
            return false;
        }
        break;
    }
    Ok = true;
    return true;
}

// ---- fdlgRyukeiEdit ----

bool RyukeiEditRules::OK(const std::string& fromText, const std::string& toText, float& from, float& to)
{
    // Values are read into locals, so the caller's from and to change only when every check has
    // passed.
    float f = 0, t = 0;
    bool numbers = true;
    // Both boxes are read before giving up, so two bad entries bring two warnings.
    for (auto [text, value] : {std::pair{&fromText, &f}, std::pair{&toText, &t}})
        if (!editvalues::ReadSingle(*text, *value)) {
            warn("数字を入力してください。");
            numbers = false;
        }
    if (!numbers)
        return false;
    // Phrased as a negation so that a NaN, for which every comparison is false, is refused too.
    if (!(0 <= f && f < t)) {
        warn("0 <= From(mm): < To(mm):を満たす必要があります。");
        return false;
    }
    // Kasyojou01.Dat writes each boundary as the text of its single in 10 columns.
    for (auto [box, value] : {std::pair{"From(mm):", f}, std::pair{"To(mm):", t}}) {
        const quantities::EngineField& field = quantities::GrainClass.field;
        const std::string written = field.text(value);
        if (!quantities::FieldHolds(value, written, field.width)) {
            warn(std::string(box) + " の値 " + written + " が 10 桁に収まりません。");
            return false;
        }
        if (!quantities::Accepts(quantities::GrainClass, value)) {
            warn(std::string(box) + " は " + quantities::RangeText(quantities::GrainClass) + " を満たす必要があります。");
            return false;
        }
    }
    from = f;
    to = t;
    return true;
}

// ---- fdlgKasyoBasic ----

KasyoBasicRules::KasyoBasicRules(clsKasyoCond& set) : set_(set) { Load(); }

// The order is part of the stored format: the set holds the list position plus 1, so the first
// formula is stored as 1.
const std::vector<std::string>& KasyoBasicRules::SoryusaItems()
{
    static const std::vector<std::string> items = {"佐藤・吉川・芦田の式", "芦田・道上の式", "篠原・椿の式"};
    return items;
}

// Here the stored number is the list position itself, 0 meaning no suspended load. Reordering the
// list would change the meaning of saved sets.
const std::vector<std::string>& KasyoBasicRules::FuyusaItems()
{
    static const std::vector<std::string> items = {"(浮遊砂なし)", "Lane-Klinske の式", "芦田・道上の式"};
    return items;
}

void KasyoBasicRules::Load()
{
    // A stored number outside the list becomes -1, which OK refuses until a formula is chosen.
    const int soryusa = set_.RyusaRyosiki_Soryusa() - 1;
    Soryusa = soryusa >= 0 && soryusa < int(SoryusaItems().size()) ? soryusa : -1;
    const int fuyusa = set_.RyusaRyosiki_Fuyusa();
    Fuyusa = fuyusa >= 0 && fuyusa < int(FuyusaItems().size()) ? fuyusa : -1;
    Kugekiritu = set_.Kugekiritu();
    Ramda = numbers::ShortestText(set_.Kugekiritu_ramda());
    Kokansoatu = set_.Kokansoatu();
    A = numbers::ShortestText(set_.Kokansoatu_a());
    Ranges.clear();
    // Neighbouring ranges share a boundary, and the first negative one ends the list: 0, 0.05,
    // 0.1, -1 gives 0 to 0.05 and 0.05 to 0.1. Twenty ranges read boundaries 1 to 21, the most a
    // set has.
    float lower = set_.Ryukei(1);
    for (int i = 1; i <= MaxRanges; ++i) {
        const float upper = set_.Ryukei(i + 1);
        if (lower < 0 || upper < 0)
            break;
        Ranges.push_back({numbers::ShortestText(lower), numbers::ShortestText(upper)});
        lower = upper;
    }
    CurrentRow = Ranges.empty() ? 0 : 1;
    Ok = false;
}

void KasyoBasicRules::Sort()
{
    // Compares numbers, not text, so "5" comes before "10". Gaps and overlaps are let through here
    // and refused in OK.
    std::stable_sort(Ranges.begin(), Ranges.end(),
                     [](const Range& a, const Range& b) { return numbers::Val(a.from) < numbers::Val(b.from); });
}

void KasyoBasicRules::Add(const RangeEditor& editor)
{
    // A set without a range still takes its first one.
    if (int(Ranges.size()) >= MaxRanges) {
        warn("粒度範囲は最大 20 範囲まで設定可能です。");
        return;
    }
    float from = 0, to = 0;
    if (editor(0, from, to))
        Ranges.push_back({numbers::ShortestText(from), numbers::ShortestText(to)});
    Sort();
}

void KasyoBasicRules::Edit(const RangeEditor& editor)
{
    if (CurrentRow < 1 || CurrentRow > int(Ranges.size()))
        return;
    Range& range = Ranges[std::size_t(CurrentRow - 1)];
    // The editor works on copies; the row is replaced only when it returns true.
    float from = float(numbers::Val(range.from)), to = float(numbers::Val(range.to));
    if (editor(1, from, to))
        range = {numbers::ShortestText(from), numbers::ShortestText(to)};
    Sort();
}

void KasyoBasicRules::Delete()
{
    if (CurrentRow < 1 || CurrentRow > int(Ranges.size()))
        return;
    if (Ranges.size() == 1) {
        warn("粒度範囲は最低 1 範囲必要です。");
        return;
    }
    if (mdlMsgBox::MsgQuestion("粒径範囲番号 " + std::to_string(CurrentRow) + " 番を削除しますか?", 260) == msg::Yes) {
        Ranges.erase(Ranges.begin() + (CurrentRow - 1));
        // Removing the last row moves the choice up: with row 3 of 3 deleted, row 2 becomes
        // current.
        CurrentRow = std::min(CurrentRow, int(Ranges.size()));
    }
    Sort();
}

bool KasyoBasicRules::OK()
{
    if (Soryusa < 0) {
        warn("掃流砂量式 が選択されていません。");
        return false;
    }
    if (Fuyusa < 0) {
        warn("浮遊砂量式 が選択されていません。");
        return false;
    }
    float ramda = 0, a = 0;
    if (!editvalues::ReadSingle(Ramda, ramda)) {
        warn("λ が不正です。");
        return false;
    }
    if (!quantities::Accepts(quantities::Porosity, ramda)) {
        warn(std::string(RamdaNote) + " の範囲で入力して下さい。");
        return false;
    }
    if (!editvalues::ReadSingle(A, a)) {
        warn("a が不正です。");
        return false;
    }
    if (!quantities::Accepts(quantities::ExchangeLayer, a)) {
        warn("( 0 < a ) の範囲で入力して下さい。");
        return false;
    }
    // Without a range the engines would get no grain class at all.
    if (Ranges.empty()) {
        warn("粒度範囲は最低 1 範囲必要です。");
        return false;
    }
    // Only each lower bound and the final upper bound are stored, so a gap would vanish unnoticed:
    // 0 to 1 and 2 to 5 would be saved as 0, 2, 5. The check relies on the ranges being sorted.
    for (std::size_t i = 0; i + 1 < Ranges.size(); ++i)
        if (float(numbers::Val(Ranges[i].to)) != float(numbers::Val(Ranges[i + 1].from))) {
            warn("粒度範囲:\r\n番号" + std::to_string(i + 1) + "," + std::to_string(i + 2) + " において粒度範囲が不連続です。");
            return false;
        }

    std::int32_t failed = 0;
    // Keeps the first error number; a later write that succeeds does not hide it.
    const auto write = [&](std::int32_t result) { failed = failed ? failed : result; };
    write(set_.RyusaRyosiki_Soryusa(std::int16_t(Soryusa + 1)));
    write(set_.RyusaRyosiki_Fuyusa(std::int16_t(Fuyusa)));
    write(set_.Kugekiritu(std::int16_t(Kugekiritu)));
    write(set_.Kugekiritu_ramda(ramda));
    write(set_.Kokansoatu(std::int16_t(Kokansoatu)));
    write(set_.Kokansoatu_a(a));
    // All boundaries are cleared first. Otherwise, going from 5 ranges to 2 would leave old
    // boundaries 4 to 6 behind the new three, and they would be read as further ranges.
    for (int i = 1; i <= clsKasyoCond::RyukeiNumMax; ++i)
        write(set_.Ryukei(i, -1));
    for (std::size_t i = 0; i < Ranges.size(); ++i)
        write(set_.Ryukei(int(i) + 1, float(numbers::Val(Ranges[i].from))));
    // The closing boundary: n ranges take n + 1 boundaries, so 20 ranges fill all 21.
    write(set_.Ryukei(int(Ranges.size()) + 1, float(numbers::Val(Ranges.back().to))));
    if (failed != 0) {
        warn("河床変動計算条件の書き込みに失敗しました。");
        return false;
    }
    Ok = true;
    return true;
}

// ---- fdlgKasyoTime ----

KasyoTimeRules::KasyoTimeRules(clsKasyoCond& set) : set_(set)
{
    TimeStep = set_.KeisanTimeStep();
    Dt = std::to_string(set_.KeisanTimeStep_Dt());
    Nen = std::to_string(set_.KeisanNen());
    Step = std::to_string(set_.KekkaSyuturyokuStep());
}

bool KasyoTimeRules::OK()
{
    // Read as 32-bit numbers so that the years and the output step are checked before they are
    // narrowed to the 16-bit items below.
    std::int32_t dt = 0, nen = 0, step = 0;
    if (!editvalues::ReadWhole(Dt, dt)) {
        warn("dt が不正です。");
        return false;
    }
    // Below a minute in the form's own words; beyond what the engine reads as itself, the whole range.
    if (!quantities::Accepts(quantities::TimeStep, dt, storedvalue::Column::Long)) {
        // For dt = 30 the warning names only the lower limit; a value refused for another reason
        // gets the full range.
        warn("(" + (dt < quantities::TimeStep.range().low ? std::string("dt ≧ 60") : quantities::RangeText(quantities::TimeStep)) +
             ")  の範囲で入力して下さい。");
        return false;
    }
    if (!editvalues::ReadWhole(Nen, nen) || !quantities::Accepts(quantities::RunYears, nen, storedvalue::Column::Integer)) {
        warn("計算年(ハイドロサイクル回数)  が不正です。");
        return false;
    }
    if (!editvalues::ReadWhole(Step, step) || !quantities::Accepts(quantities::OutputStep, step, storedvalue::Column::Integer)) {
        warn("結果出力ステップ が不正です。");
        return false;
    }
    // Results are written every `step` years of the run: a step beyond the run writes none.
    if (step > nen) {
        warn("結果出力ステップ が計算年(ハイドロサイクル回数) を超えています。");
        return false;
    }
    // The writes stop at the first failure, and Ok then stays unset.
    if (set_.KeisanTimeStep(std::int16_t(TimeStep)) != 0 || set_.KeisanTimeStep_Dt(dt) != 0 ||
        set_.KeisanNen(std::int16_t(nen)) != 0 || set_.KekkaSyuturyokuStep(std::int16_t(step)) != 0) {
        warn("河床変動計算条件の書き込みに失敗しました。");
        return false;
    }
    Ok = true;
    return true;
}
