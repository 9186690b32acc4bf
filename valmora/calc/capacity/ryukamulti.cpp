/*
 * Keeps sets of cases whose flow capacity is computed together, each set in its own "rm" folder
 * with a small text file describing it. RyukaCasePicker turns the ticked cases into a
 * clsRyukaMulti, gives it a new folder and hands it to the caller's start function. RyukaResultSel
 * works the other way: it loads the sets found on disk and lets one be described, renamed, deleted
 * or copied out. Both rely on ListRyukaMulti, directly or through the title check, so what counts
 * as an existing set is decided by the folders and files on disk and not by the index database.
 */
#include "valmora/calc/capacity/ryukamulti.h"
#include "valmora/calc/flow/stoppedrun.h"

#include "shared/common/runoutcome.h"
#include "shared/common/apppaths.h"
#include "platform/text/cp932.h"
#include "shared/store/dbaccess.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "shared/common/filewrite.h"
#include "valmora/calc/flow/futourows.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "valmora/calc/capacity/ryukalist.h"
#include "valmora/calc/capacity/ryukaryuryo.h"
#include "valmora/calc/document/zvcommon.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace fs = std::filesystem;

namespace {

const char* const TitleTaken = "指定されたタイトルは既に存在します。別のタイトルを指定してください。";
const char* const NoneSelected = "選択されていません。";

// A value of the set file as the list input reads it: quotes around a text dropped.
std::string unquoted(std::string text)
{
    // getline leaves the CR of each CR LF line, and the closing quote is only recognised as the
    // last character, so the end is stripped first. Spaces inside the quotes stay.
    while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// A fraction is cut toward zero. Text that is no number throws, which SerializeIn turns into its
// box and a return of 1.
long wholeValue(const std::string& text)
{
    const auto value = numbers::Convert(text);
    if (!value)
        throw msg::error(msg::ErrTypeMismatch, text);
    return long(*value);
}

} // namespace

void clsRyukaMulti::SetParam(SectionKind danmenKind, std::int16_t hyouka)
{
    gintDanmenKind = danmenKind;
    gintHyouka = hyouka;
}

// All or nothing: one case without a list line makes the whole memo nullopt. A set without cases
// gives an empty text instead.
std::optional<std::string> clsRyukaMulti::Memo(jet::Database& index) const
{
    std::string memo;
    for (std::int16_t caseNo : gcolCaseSel) {
        const std::optional<std::string> line = mdlZvCommon::BackupDbListStr2(index, caseNo);
        if (!line)
            return std::nullopt;
        memo += *line + "\r\n";
    }
    return memo;
}

std::string clsRyukaMulti::Path_Data716Dat() const
{
    // The first case in selection order whose file exists wins; an empty path means that none has
    // one.
    for (std::int16_t caseNo : gcolCaseSel) {
        const std::string path = mdlZvCommon::Path_Data716Dat(root_, caseNo);
        if (mdlZvCommon::FileExists(path))
            return path;
    }
    return {};
}

// The cases are appended while the other values are overwritten: a destination holding 1, 2 that
// receives 3, 4, 5 ends with all five. Pass a set without cases to get an equal copy. The root is
// only filled in when the destination has none.
void clsRyukaMulti::Clone(clsRyukaMulti& destination) const
{
    destination.gcolCaseSel.insert(destination.gcolCaseSel.end(), gcolCaseSel.begin(), gcolCaseSel.end());
    destination.gstrTitle = gstrTitle;
    destination.gstrDir = gstrDir;
    destination.gintDanmenKind = gintDanmenKind;
    destination.gintHyouka = gintHyouka;
    destination.gsngDistBegin = gsngDistBegin;
    destination.gsngDistEnd = gsngDistEnd;
    if (destination.root_.empty())
        destination.root_ = root_;
}

// An empty result means failure, already reported in a box, so callers must test it before using
// the path.
std::string clsRyukaMulti::MakeDir()
{
    try {
        return MakeNumberedEntry(apppaths::FillFolders(root_).gstrKadoDataDir, "rm", dirCounter_, true,
                                 "流下能力計算結果ファイルの待避先ディレクトリを作成できません。");
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsRyukaMulti.MakeDir");
        return {};
    }
}

// Values are found by position: the count, the cases, then title, section kind, evaluation code,
// start and end. With 3 cases the title is value 4 and the end is value 8. Members are assigned
// one after another, so after a return of 1 the object can hold part of the file and should be
// dropped, as ListRyukaMulti does.
std::int16_t clsRyukaMulti::SerializeIn()
{
    try {
        std::ifstream in(files::resolve(PathSirialize()), std::ios::binary);
        if (!in)
            throw msg::error(msg::ErrFileNotFound, PathSirialize());
        std::vector<std::string> values;
        for (std::string line; std::getline(in, line);)
            values.push_back(unquoted(cp932::toUtf8(line)));
        // A file that ends early becomes an ordinary input error here instead of a read beyond the
        // vector.
        const auto value = [&](std::size_t i) -> const std::string& {
            if (i >= values.size())
                throw msg::error(msg::ErrInputPastEnd, PathSirialize());
            return values[i];
        };
        const long count = wholeValue(value(0));
        // Checked before the loop and before the conversion to size_t, where a negative count
        // would become a huge index.
        if (count < 0 || count > 30)
            throw msg::error(msg::ErrTypeMismatch, value(0));
        std::vector<std::int16_t> cases;
        for (long i = 1; i <= count; ++i)
            cases.push_back(std::int16_t(wholeValue(value(std::size_t(i)))));
        const std::size_t n = std::size_t(count);
        gcolCaseSel = cases;
        gstrTitle = value(n + 1);
        gintDanmenKind = sectionkind::FromCaseCode(int(wholeValue(value(n + 2))));
        gintHyouka = std::int16_t(wholeValue(value(n + 3)));
        // Distances keep their fraction, so they do not go through wholeValue.
        gsngDistBegin = float(numbers::Val(value(n + 4)));
        gsngDistEnd = float(numbers::Val(value(n + 5)));
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsRyukaMulti.SerializeIn");
        return 1;
    }
}

// The order of the lines must match the positions SerializeIn reads; a set of 3 cases takes 9
// lines.
std::int16_t clsRyukaMulti::SerializeOut() const
{
    try {
        filewrite::replace(files::resolve(PathSirialize()), [&](std::ostream& out) {
            const auto line = [&](const std::string& text) { out << cp932::fromUtf8(text) << "\r\n"; };
            line(std::to_string(gcolCaseSel.size()));
            for (std::int16_t caseNo : gcolCaseSel)
                line(std::to_string(caseNo));
            // unquoted takes off only the outer pair of quotes, and RyukaTitleCheck refuses titles
            // containing one.
            line("\"" + gstrTitle + "\"");
            line(std::to_string(sectionkind::ToCaseCode(gintDanmenKind)));
            line(std::to_string(gintHyouka));
            line(numbers::SingleText(gsngDistBegin));
            line(numbers::SingleText(gsngDistEnd));
        });
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsRyukaMulti.SerializeOut");
        return 1;
    }
}

std::int16_t clsRyukaMulti::Del() const
{
    // Only a set folder of the case data folder is ever removed.
    const fs::path dir(files::resolve(gstrDir));
    std::error_code ec;
    // An empty path or a bare name has no slash and is refused, as is a symbolic link, before
    // anything is removed.
    if (gstrDir.find('/') == std::string::npos || dir.filename().string().rfind("rm", 0) != 0 || fs::is_symlink(dir, ec)) {
        mdlMsgBox::MsgWarning("Del", 0, {});
        return 1;
    }
    if (const files::Removal left = files::removeAll(dir.string()); !left) {
        clszvErr().MsgBox_ErrMsg("clsRyukaMulti.Del", {msg::ErrPathFileAccess, std::generic_category().message(left.error)});
        return 1;
    }
    return 0;
}

std::vector<clsRyukaMulti> ListRyukaMulti(const std::string& root)
{
    std::vector<clsRyukaMulti> sets;
    std::error_code ec;
    const std::string folder = files::resolve(apppaths::FillFolders(root).gstrKadoDataDir);
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The folder must also contain the file "rm": one that MakeDir has just created is not a
        // set until its file is written.
        if (!files::sameIgnoringCase(name.substr(0, 2), "rm") || !entry.is_directory(ec) ||
            !files::exists(entry.path().string() + "/rm"))
            continue;
        clsRyukaMulti set(root);
        set.gstrDir = entry.path().string();
        // A set that cannot be read shows its box and is left out. The order is that of the
        // directory, which is not sorted.
        if (set.SerializeIn() == 0)
            sets.push_back(std::move(set));
    }
    return sets;
}

bool ExistsRyukaMultiTitle(const std::string& root, const std::string& title)
{
    const auto sets = ListRyukaMulti(root);
    // Titles are compared exactly, so a difference in case makes a different title. Sets that
    // could not be read do not take part.
    return std::any_of(sets.begin(), sets.end(), [&](const clsRyukaMulti& s) { return s.gstrTitle == title; });
}

// Stops at the first case that fails, so at most one missing file is reported. An empty list of
// cases passes.
bool RyukaFlowResultsPresent(const std::string& root, const std::vector<std::int16_t>& cases)
{
    for (std::int16_t caseNo : cases) {
        const std::string path = runoutcome::Data7311Dat(apppaths::GetCaseDir(root, caseNo));
        if (!mdlZvCommon::FileExists(path)) {
            mdlMsgBox::MsgWarning("ケース " + std::to_string(caseNo) +
                                      " に対応する不等流計算結果ファイルが存在しません。",
                                  0, {});
            return false;
        }
        KekkaFutou2Rows rows;
        if (rows.Data7311Dat_Seek(path) != 0)
            return false;
    }
    return true;
}

// Returns the text to show, or an empty one when the title can be used. Sets are read from disk at
// each call, so a set's own present title also counts as taken.
std::string RyukaTitleCheck(const std::string& root, const std::string& title)
{
    // The set file holds the title between double quotes.
    if (title.find('"') != std::string::npos)
        return "タイトルに \" は使用できません。";
    if (ExistsRyukaMultiTitle(root, title))
        return TitleTaken;
    return {};
}

RyukaCasePicker::RyukaCasePicker(jet::Database& index, std::string root) : index_(index), root_(std::move(root)) {}

void RyukaCasePicker::FormInit()
{
    rows.clear();
    for (const Module3::CaseLine& c : Module3::CaseLines(index_))
        rows.push_back({c.caseNo, c.kind, Module3::CaseListLine(c, stoppedrun::CaseRuns(apppaths::GetCaseDir(root_, c.caseNo)))});
    // selected runs parallel to rows; Click and Ok index both with the same number, so they must
    // be resized together.
    selected.assign(rows.size(), false);
    hyouka = 0;
}

// The ticks are carried over by case number, since positions shift when cases come or go: case 5
// moves from row 2 to row 1 once a case before it is deleted. Cases no longer listed lose their
// tick.
void RyukaCasePicker::Refill()
{
    std::vector<std::int16_t> chosen;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (selected[i])
            chosen.push_back(rows[i].caseNo);
    // FormInit sets hyouka back to 0.
    const std::int16_t level = hyouka;
    FormInit();
    for (std::size_t i = 0; i < rows.size(); ++i)
        selected[i] = std::find(chosen.begin(), chosen.end(), rows[i].caseNo) != chosen.end();
    hyouka = level;
}

void RyukaCasePicker::Click(int index)
{
    if (index < 0 || index >= int(rows.size()))
        return;
    selected[std::size_t(index)] = !selected[std::size_t(index)];
    const auto first = std::find(selected.begin(), selected.end(), true);
    if (first == selected.end())
        return;
    const SectionKind kind = rows[std::size_t(first - selected.begin())].danmenKind;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (selected[i] && rows[i].danmenKind != kind) {
            // Before the click all ticked rows were of one kind, so a mismatch can only come from
            // the clicked row. This also holds when it lies above the others and supplied the kind
            // compared with.
            selected[std::size_t(index)] = false;
            return;
        }
}

// The checks run from the selection to the flow results to the title, and the folder is made last,
// so a refused or cancelled start leaves nothing on disk.
RyukaCasePicker::Outcome RyukaCasePicker::Ok(const std::function<std::string()>& askTitle,
                                             const std::function<std::int16_t(clsRyukaMulti&)>& start)
{
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (selected[i])
            chosen.push_back(i);
    const auto refuse = [](const std::string& text) {
        mdlMsgBox::MsgWarning(text, 0, {});
        return Outcome::Refused;
    };
    if (chosen.empty())
        return refuse("データが選択されていません。");
    if (chosen.size() < 3)
        return refuse("3 ケース以上選択してください。");
    // Click already keeps to one kind, but Refill reads the kinds anew and restores the ticks
    // without comparing them.
    for (std::size_t i : chosen)
        if (rows[i].danmenKind != rows[chosen.front()].danmenKind)
            return refuse("異なる断面種類が選択されています。");
    if (chosen.size() > std::size_t(RyukaMaxRuns))
        return refuse(std::to_string(RyukaMaxRuns) + " ケース以下で選択してください。");
    std::vector<std::int16_t> cases;
    for (std::size_t i : chosen)
        cases.push_back(rows[i].caseNo);
    // The list takes its levels from the first case's flow run and the fit every case's: none
    // may come from a flow run that has not ended since the case's inputs changed.
    for (std::int16_t caseNo : cases) {
        const std::string caseDir = apppaths::GetCaseDir(root_, caseNo);
        const runoutcome::Outcome flow = runoutcome::Flow(runoutcome::SimulateOfCase(caseDir), caseDir);
        // The first case must have an ended run. A later case is refused here only if a run was
        // recorded or a stop text is left; one with neither goes on to the file check below.
        if (caseNo == cases.front()) {
            if (const std::string missing = RyukaLevelsMissing(caseNo, caseDir, flow); !missing.empty())
                return refuse("流下能力計算を開始しません。" + missing);
        } else if (!flow.ended && (flow.lastRun || !stoppedrun::Text(caseDir).empty())) {
            return refuse("流下能力計算を開始しません。" + stoppedrun::Refusal(caseNo, caseDir, flow));
        }
    }
    // A section the cases give no curve is listed without one, with its reason, however many
    // such sections there are.
    if (!RyukaFlowResultsPresent(root_, cases))
        return Outcome::Refused;
    std::string title;
    for (;;) {
        title = askTitle();
        // An empty title is the way out of the loop; any other is asked for again until it passes.
        if (title.empty())
            return Outcome::Cancelled;
        const std::string problem = RyukaTitleCheck(root_, title);
        if (problem.empty())
            break;
        mdlMsgBox::MsgWarning(problem, 0, {});
    }
    clsRyukaMulti set(root_);
    set.gstrTitle = title;
    const auto lines = Module3::CaseLines(index_);
    SectionKind kind = SectionKind::Planned;
    for (std::size_t i : chosen) {
        set.AddCase(rows[i].caseNo);
        kind = rows[i].danmenKind;
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const Module3::CaseLine& c) { return c.caseNo == rows[i].caseNo; });
        // Each case overwrites the range, so the last chosen one still in the index decides: for
        // cases 2, 4 and 7 it is the range of 7.
        if (line != lines.end()) {
            set.gsngDistBegin = line->start;
            set.gsngDistEnd = line->end;
        }
    }
    set.SetParam(kind, hyouka);
    set.gstrDir = set.MakeDir();
    if (set.gstrDir.empty()) {
        mdlMsgBox::MsgWarning("流下能力計算結果の出力先を確保できません。", 0, {});
        return Outcome::Refused;
    }
    // The set is complete in memory, but its file has not been written by this method.
    return start(set) == 0 ? Outcome::Started : Outcome::Failed;
}

RyukaResultSel::RyukaResultSel(std::string root) : root_(std::move(root)) { sets = ListRyukaMulti(root_); }

std::string RyukaResultSel::Click(int index, jet::Database& indexDb)
{
    // An index outside the list leaves the previous choice in place.
    if (index < 0 || index >= int(sets.size()))
        return {};
    current = index;
    return sets[std::size_t(index)].Memo(indexDb).value_or("");
}

bool RyukaResultSel::Rename(int index, const std::string& title)
{
    if (index < 0 || index >= int(sets.size()))
        return false;
    const std::string problem = RyukaTitleCheck(root_, title);
    if (!problem.empty()) {
        mdlMsgBox::MsgWarning(problem, 0, {});
        return false;
    }
    clsRyukaMulti& set = sets[std::size_t(index)];
    const std::string previous = set.gstrTitle;
    // SerializeOut writes the members, so the title is changed first and put back if writing
    // fails, to keep the list equal to the disk.
    set.gstrTitle = title;
    if (set.SerializeOut() != 0) {
        set.gstrTitle = previous;
        return false;
    }
    return true;
}

bool RyukaResultSel::Delete()
{
    if (current < 0 || current >= int(sets.size())) {
        mdlMsgBox::MsgWarning(NoneSelected, 0, {});
        return false;
    }
    if (mdlMsgBox::MsgQuestion("削除しますか？", msg::YesNo | msg::DefaultButton2) != std::int16_t(msg::Yes))
        return false;
    // The entry leaves the list only after its folder is gone.
    if (sets[std::size_t(current)].Del() != 0)
        return false;
    sets.erase(sets.begin() + current);
    // The sets behind the erased one move up, so the old index would now mean its neighbour.
    current = -1;
    return true;
}

bool RyukaResultSel::Ok(clsRyukaMulti& set) const
{
    if (current < 0 || current >= int(sets.size())) {
        msg::box(NoneSelected, msg::Exclamation);
        return false;
    }
    // Clone appends the cases, so the caller should hand in a set that has none.
    sets[std::size_t(current)].Clone(set);
    return true;
}
