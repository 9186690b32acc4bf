/*
 * Keeps one section of a given kind open for editing, in three places: the work database holds
 * what is saved, the result database is a scratch copy whose points are edited, and the open
 * section and panel are what the screen shows. A read copies work to scratch and scratch to
 * memory; a save writes the edited panel fields, scratch points and patches back to work as one
 * action. The panel and patches as last read are kept beside the edited ones, and comparing the
 * two decides what is written or merged. Moving to another section and closing first ask about
 * unsaved edits.
 */
#include "valmora/sections/rules/sectioneditor.h"

#include "shared/store/dbaccess.h"
#include "platform/msg/trapped.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/storedvalue.h"
#include "valmora/sections/rules/sectionarea.h"
#include "valmora/sections/rules/sectionload.h"
#include "valmora/sections/rules/sectionvegetation.h"
#include "shared/store/workmdb.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sections {

namespace {

const char* const kMaster = "河川マスターテーブル";
void warning(const std::string& text) { msg::box(text, msg::Exclamation, std::string("警告")); }

struct MasterRow {
    std::int32_t id = -1;
    float km = 0;
    jet::Value span; // 区間距離
};

// The query must select id, distance and span in that order; further columns are ignored. The span
// stays a database value so that Delete can tell a missing one from zero.
std::optional<MasterRow> firstRow(jet::Database& db, const std::string& sql, const std::vector<jet::Value>& params)
{
    auto rs = db.openRecordset(sql, jet::RecordsetType::Snapshot, params);
    if (rs.isEOF())
        return std::nullopt;
    return MasterRow{std::int32_t(rs.field(0).toLong()), rs.field(1).toSingle(), rs.field(2)};
}

} // namespace

SectionEditor::SectionEditor(SectionKind kind, SectionsState& sections, ShellState& shell, SectionDatabases databases)
    : kind_(kind), sections_(sections), shell_(shell), db_(std::move(databases))
{
    // Sized at once, so that access by field index is valid before the first read.
    panel.attributes.assign(PanelSize(kind), "");
}

void SectionEditor::refillScratch(jet::Database& work, jet::Database& result)
{
    const KindInfo& k = Info(kind_);
    const std::string S = jet::quoteName(k.sectionTable), P = jet::quoteName(k.pointTable);
    // Only this kind's master rows: the other kind's editor goes on navigating on its own.
    result.execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ = ?", {sectionkind::ToFlag(kind_)});
    result.execute("DELETE FROM " + S);
    // The points are emptied here but not refilled: load copies in those of the one section it
    // opens.
    result.execute("DELETE FROM " + P);
    const std::string in = " IN " + jet::quoteFile(result.path());
    work.execute("INSERT INTO 河川マスターテーブル" + in +
                     " SELECT 河川マスターテーブル.* FROM 河川マスターテーブル WHERE 情報管理フラグ = ?",
                 {sectionkind::ToFlag(kind_)});
    // The section table has no kind flag in its delete above, but the copy is joined to the master
    // rows so that it takes just the sections of this kind.
    work.execute("INSERT INTO " + S + in + " SELECT " + S + ".* FROM 河川マスターテーブル, " + S +
                     " WHERE 河川マスターテーブル.レコード情報 = " + S + ".レコード情報 AND 情報管理フラグ = ?",
                 {sectionkind::ToFlag(kind_)});
}

void SectionEditor::Read(const std::string& river, const std::string& distanceText, ReadFlag flag)
{
    jet::Database& result = db_.result();
    if (flag != ReadFlag::ReuseScratch)
        refillScratch(db_.work(), result);
    // Text that is not a number counts as distance 0. The lookup then runs on the scratch copy, so
    // a refill has to come first.
    const float km = float(numbers::Convert(distanceText).value_or(0));
    const auto found = store::SectionAtDistance(result, river, sectionkind::ToFlag(kind_), km);
    load(found.id, flag);
}

void SectionEditor::ReadById(std::int32_t id, ReadFlag flag)
{
    // A refill drops point edits that exist in the scratch copy alone; ReuseScratch keeps them.
    if (flag != ReadFlag::ReuseScratch)
        refillScratch(db_.work(), db_.result());
    load(id, flag);
}

// The flag decides how much is renewed. Fresh takes points, panel and water line from the
// database, FreshKeepPanel takes the points and leaves the panel and its stored values, and
// ReuseScratch reads the points as they stand in the scratch copy.
void SectionEditor::load(std::int32_t id, ReadFlag flag)
{
    const KindInfo& k = Info(kind_);
    const std::string P = jet::quoteName(k.pointTable);
    jet::Database& work = db_.work();
    jet::Database& result = db_.result();
    auto row = SectionRow(result, kind_, id);
    // The panel and its stored values stay as they were; callers can tell by the record id, as
    // ShowNewDocument does.
    if (!row)
        return Section().MarkNotFound();

    // Built aside and taken over at the end: a load that fails leaves the state as it was.
    OpenSection next = Section();
    Panel nextPanel = panel;
    next.recordId = id;
    const float km = (*row)["距離標"].toSingle();
    // Relies on refillScratch having emptied the point table; without that the section's points
    // would be there twice.
    if (flag != ReadFlag::ReuseScratch)
        work.execute("INSERT INTO " + P + " IN " + jet::quoteFile(result.path()) + " SELECT " + P +
                         ".* FROM 河川マスターテーブル, " + P + " WHERE 河川マスターテーブル.レコード情報 = " + P +
                         ".レコード情報 AND 河川マスターテーブル.レコード情報 = ? AND 情報管理フラグ = ?",
                     {id, sectionkind::ToFlag(kind_)});
    // Unless the read is Fresh, the old stored values carry over, so boxes edited earlier still
    // count as edited.
    Panel stored = stored_;
    if (flag == ReadFlag::Fresh) {
        nextPanel = stored = PanelFromRow(kind_, *row, panel);
        next.waterLine = (*row)["計画高水位"].toDouble();
        next.panelChanged = false;
    }
    const PointsLoad points = loadGeometry(result, id, (*row)["支流名"].toString(), km, next);
    // Points that were placed count as unedited, whatever the flag. In the other outcomes
    // pointsChanged keeps its value, which is why some callers clear it themselves.
    if (points == PointsLoad::Placed) {
        next.pointsChanged = false;
        if (kind_ == SectionKind::Planned)
            naisoEnabled = shell_.DanmenKind() != SectionKind::Present;
    }
    // The patches as read are what write and Refresh compare against. They have to be copied
    // before next is moved from.
    if (points == PointsLoad::Placed)
        storedPatches_ = next.patches;
    Section() = std::move(next);
    panel = std::move(nextPanel);
    stored_ = std::move(stored);
    loadedKm_ = km;
    // Shown last, when the state is complete, because closing the box may activate the editor
    // again.
    if (points == PointsLoad::NoRows)
        msg::box("座標データがありません。", msg::OkOnly);
}

PointsLoad SectionEditor::loadGeometry(jet::Database& points, std::int32_t id, const std::string& river, float km,
                                       OpenSection& into)
{
    const KindInfo& k = Info(kind_);
    // The points come from the database passed in, scratch for load and work for Refresh, while
    // the second database is the work one in both cases. The bank rule depends on the kind.
    return LoadPointsAndPatches(points, db_.work(), kind_, id, river, km,
                                kind_ == SectionKind::Present ? BankRule::FirstCodedRows : BankRule::LastCodedPoints,
                                k.pictureWidth, k.pictureHeight, into);
}

bool SectionEditor::WaterLineKey(int index)
{
    if (index != 1)
        return false;
    // An empty box counts as zero; text that cannot be converted leaves the water line where it
    // was.
    const auto level = numbers::Convert(numbers::EmptyToZero(panel.attributes[1]));
    if (!level)
        return false;
    Section().waterLine = *level;
    return true;
}

// Writes the chosen parts to the work database as one action. On failure it returns false with the
// changed flags still set, so the edits still count as unsaved.
bool SectionEditor::write(bool panelPart, bool pointsPart)
{
    const KindInfo& k = Info(kind_);
    OpenSection& s = Section();
    const std::int32_t id = s.recordId;
    // The save writes the work database alone: it does not wait for a program writing the
    // master database, an import say.
    const bool ok = mdlDb::RunAction(db_.workspace(), std::string(k.errorTag) + " Cmd3", [&] {
        jet::Database& work = db_.work();
        if (panelPart) {
            // Boxes that still show the stored text are not written, so a value changed elsewhere
            // since the read is not overwritten by an untouched box.
            if (numbers::BoxEdited(panel.interval, stored_.interval))
                work.execute("UPDATE 河川マスターテーブル SET 区間距離 = ? WHERE レコード情報 = ? AND 情報管理フラグ = ?",
                             {storedvalue::Typed(numbers::EmptyToZero(panel.interval)), id, sectionkind::ToFlag(kind_)});
            store::ChangedColumns changed;
            for (const auto& f : PanelFields(kind_)) {
                if (!f.saved)
                    continue;
                const std::string& text = panel.attributes[std::size_t(f.index)];
                const std::string& shown = stored_.attributes[std::size_t(f.index)];
                // Text fields are compared as plain strings; the other formats go through Box,
                // which gets both the edited and the stored text.
                if (f.format != FieldFormat::Text)
                    changed.Box(f.column, text, shown);
                else if (text != shown)
                    changed.Set(f.column, text);
            }
            // This kind alone saves the bank structures. The panel holds them as text, and GetKozo
            // turns that into the stored number.
            if (kind_ == SectionKind::Present) {
                const char* const columns[] = {"現況左岸構造区分", "現況右岸構造区分"};
                for (std::size_t side = 0; side < 2; ++side)
                    if (panel.structure[side] != stored_.structure[side])
                        changed.Set(columns[side], int(GetKozo(panel.structure[side])));
            }
            changed.Update(work, k.sectionTable, "レコード情報 = ?", {id});
        }
        if (pointsPart) {
            const std::string P = jet::quoteName(k.pointTable);
            // The section's points are replaced as a whole, since rows may have been added,
            // removed or reordered. The cursor reads the scratch database while the inserts go to
            // the work one, so the walk is not disturbed by its own writes.
            work.execute("DELETE FROM " + P + " WHERE レコード情報 = ?", {id});
            int count = 0;
            for (auto c = db_.result().openCursor("SELECT 順序, 座標コード, 距離, 高さ, 粗度係数 FROM " + P +
                                                      " WHERE レコード情報 = ? ORDER BY 順序",
                                                  {id});
                 c.next(); ++count)
                work.execute("INSERT INTO " + P + " (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) VALUES (?, ?, ?, ?, ?, ?)",
                             {id, c.value(0), c.value(1), c.value(2), c.value(3), c.value(4)});
            // The count comes from the rows just copied, so the section row and the point table
            // agree.
            work.execute("UPDATE " + jet::quoteName(k.sectionTable) + " SET 座標数 = ? WHERE レコード情報 = ?", {count, id});
            for (const auto& v : s.patches)
                if (PatchEdited(v, storedPatches_))
                    UpdSyoku(work, v);
        }
    }, {&db_.work()}).stored();
    // Returning here keeps both flags set, so a later save tries again.
    if (!ok)
        return false;
    if (panelPart)
        s.panelChanged = false;
    if (pointsPart) {
        s.pointsChanged = false;
        s.selectedPatch = -1;
    }
    return true;
}

SaveResult SectionEditor::Save()
{
    // Ends a pick mode even when there turns out to be nothing to save.
    shell_.SectionEditMode = -1;
    OpenSection& s = Section();
    if (!Changed())
        return SaveResult::NothingChanged;
    // The computed area is set aside, because the fresh read below replaces the whole panel.
    const std::string area = panel.area;
    if (s.panelChanged && !CheckPanel(kind_, panel, stored_))
        return SaveResult::CheckFailed;
    if (!write(s.panelChanged, s.pointsChanged))
        return SaveResult::Failed;
    // The work database holds the section from here: a read back that fails leaves it saved,
    // and only the screen shows it as it was edited.
    try {
        // Reading back refills the scratch copy from what was saved and makes the saved values the
        // new basis for finding edits.
        ReadById(s.recordId, ReadFlag::Fresh);
    } catch (...) {
        const msg::TrappedError err = msg::trappedError();
        warning("断面データを保存しましたが、画面を更新できません。\r\n" + err.description);
        return SaveResult::Saved;
    }
    panel.area = area;
    return SaveResult::Saved;
}

// Takes over changes made to the section in the work database while it is open here. It merges box
// by box: untouched boxes follow the database and edited ones keep their text. True means that
// something was taken over.
bool SectionEditor::Refresh()
{
    OpenSection& s = Section();
    // Pick modes are 1 and above; 0 is what 内挿断面 leaves, no pick.
    if (s.recordId < 0 || shell_.SectionEditMode > 0)
        return false;
    jet::Database& work = db_.work();
    auto row = SectionRow(work, kind_, s.recordId);
    if (!row)
        return false;
    const Panel fresh = PanelFromRow(kind_, *row, stored_);
    const double waterLine = (*row)["計画高水位"].toDouble();
    // A copy receives the geometry from the work database, so the open section is untouched if
    // nothing differs.
    OpenSection now = s;
    loadGeometry(work, s.recordId, (*row)["支流名"].toString(), (*row)["距離標"].toSingle(), now);
    row.reset();
    const bool samePanel = fresh.attributes == stored_.attributes && fresh.interval == stored_.interval && fresh.structure == stored_.structure;
    auto samePoint = [](const SectionPoint& a, const SectionPoint& b) {
        return a.code == b.code && a.distance == b.distance && a.height == b.height && a.roughness == b.roughness;
    };
    // Edited points would differ from the database anyway, so they are taken as the same and are
    // not grounds for a reload.
    const bool samePoints = s.pointsChanged || std::equal(now.points.begin(), now.points.end(), s.points.begin(),
                                                          s.points.end(), samePoint);
    // Compared with the patches as last read, not with those on screen, so an edit made here does
    // not look like a change from outside.
    const bool samePatches = std::equal(now.patches.begin(), now.patches.end(), storedPatches_.begin(), storedPatches_.end(),
                                        [](const VegetationPatch& a, const VegetationPatch& b) {
                                            return a.recordId == b.recordId && !PatchEdited(a, {b});
                                        });
    // Nothing changed underneath: the section is not loaded again (a load may show a box,
    // and the box's closing activates the editor anew).
    if (samePanel && samePoints && samePatches)
        return false;
    const std::string area = panel.area;
    // Kept for the merge below, which needs the old stored text beside the new one.
    const Panel before = stored_;
    // Edited points live in the scratch copy only: a fresh copy would drop them.
    if (!s.pointsChanged)
        ReadById(s.recordId, ReadFlag::FreshKeepPanel);
    // A box still showing the old stored text takes the new one. With stored 5.0 and a new 5.5, a
    // box showing 5.0 becomes 5.5, while one edited to 6.0 stays and still differs from the new
    // stored 5.5, so it will be saved.
    auto take = [](std::string& shown, const std::string& was, const std::string& now) {
        if (shown == was)
            shown = now;
    };
    for (std::size_t i = 0; i < panel.attributes.size() && i < fresh.attributes.size(); ++i)
        take(panel.attributes[i], before.attributes[i], fresh.attributes[i]);
    take(panel.interval, before.interval, fresh.interval);
    for (std::size_t side = 0; side < 2; ++side)
        take(panel.structure[side], before.structure[side], fresh.structure[side]);
    // The FreshKeepPanel read does not set the water line, so it is done here, unless the panel
    // has edits of its own.
    if (!Section().panelChanged)
        Section().waterLine = waterLine;
    panel.river = fresh.river;
    panel.distance = fresh.distance;
    panel.area = area;
    // Comes after the merge and makes the database's present values the basis for later
    // comparisons.
    stored_ = fresh;
    return true;
}

bool SectionEditor::ShowNewDocument()
{
    const std::int32_t bit = Info(kind_).editorBit;
    shell_.SectionEditMode = -1;
    // The editor counts as closed until the section has been found again, so a failed read leaves
    // the bit off. The changed flags go down without a question, and the read then drops the
    // edits.
    shell_.OpenViewFlags &= ~bit;
    Section().panelChanged = false;
    Section().pointsChanged = false;
    // Both texts are taken before the read, which replaces the panel.
    const std::string river = panel.river;
    const std::string distance = numbers::Format(loadedKm_, "#####0.000");
    Read(river, distance, ReadFlag::Fresh);
    if (Section().recordId == -1)
        return false;
    Section().river = river;
    Section().distanceText = distance;
    shell_.OpenViewFlags |= bit;
    return true;
}

// True means the caller may go on. After a dropped edit just the flags are cleared: the panel and
// scratch copy hold the old edits until the caller reads a section, as switchTo does.
bool SectionEditor::SaveQuestion()
{
    OpenSection& s = Section();
    if (!Changed())
        return true;
    const Ending ending = askSave();
    if (ending != Ending::Dropped)
        return ending == Ending::Saved;
    s.panelChanged = false;
    s.pointsChanged = false;
    return true;
}

SectionEditor::Ending SectionEditor::askSave()
{
    OpenSection& s = Section();
    // キャンセル, the default, keeps the edits and calls off what asked (a move, a read, the quit).
    switch (mdlMsgBox::MsgQuestion("データが変更されています。保存しますか？", msg::YesNoCancel | msg::DefaultButton3)) {
    case msg::Yes:
        // A failed check or a failed write ends like a cancel, so the section stays open with its
        // edits.
        if (s.panelChanged && !CheckPanel(kind_, panel, stored_))
            return Ending::Kept;
        if (!write(s.panelChanged, s.pointsChanged))
            return Ending::Kept;
        s.panelChanged = false;
        s.pointsChanged = false;
        return Ending::Saved;
    case msg::No:
        return Ending::Dropped;
    default:
        return Ending::Kept;
    }
}

void SectionEditor::switchTo(std::int32_t id)
{
    ReadById(id, ReadFlag::Fresh);
    // The read does not set these two on the open section, so they are brought in line with the
    // panel and the distance just loaded.
    Section().river = panel.river;
    Section().distanceText = numbers::Format(loadedKm_, "#####0.000");
}

bool SectionEditor::Step(Direction direction)
{
    const auto target = NeighbourSection(db_.result(), kind_, panel.river, Section().recordId, direction);
    // The neighbour is looked up first, so at the end of a river no question about saving appears.
    if (!target || !SaveQuestion())
        return false;
    switchTo(*target);
    return true;
}

std::vector<std::string> SectionEditor::DistanceChoices() const
{
    std::vector<std::string> out;
    // Lists what the last refill put into the scratch copy, in ascending distance.
    for (auto c = db_.result().openCursor("SELECT 距離標 FROM 河川マスターテーブル WHERE 情報管理フラグ = ? AND 支流名 = ? "
                                          "ORDER BY 距離標",
                                          {sectionkind::ToFlag(kind_), panel.river});
         c.next();)
        out.push_back(numbers::SingleText(c.value(0).toSingle()));
    return out;
}

std::vector<std::string> SectionEditor::RiverChoices() const
{
    std::vector<std::string> out;
    // The grouping yields each river name once, however many sections it has.
    for (auto c = db_.result().openCursor("SELECT 支流名 FROM 河川マスターテーブル WHERE 情報管理フラグ = ? GROUP BY 支流名",
                                          {sectionkind::ToFlag(kind_)});
         c.next();)
        out.push_back(c.value(0).toString());
    return out;
}

bool SectionEditor::PickDistance(const std::string& river, const std::string& chosen)
{
    if (chosen.empty()) {
        warning("距離標を一覧から選択してください。");
        return false;
    }
    const auto km = numbers::Convert(chosen);
    if (!km)
        return false;
    // The distance has passed through text and single precision, so it is matched within 0.001
    // either way: 12.4 finds 12.399 to 12.401. If several records match, the last by rowid is
    // opened.
    const float v = float(*km);
    return switchToPicked(RecordIds(db_.result(),
                                    "SELECT レコード情報 FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = ? "
                                    "AND 距離標 <= ? AND 距離標 >= ? ORDER BY rowid",
                                    {river, sectionkind::ToFlag(kind_), double(v) + 0.001, double(v) - 0.001}),
                          true);
}

bool SectionEditor::PickRiver(const std::string& river)
{
    if (river.empty()) {
        warning("河川名を一覧から選択してください。");
        return false;
    }
    const int flag = sectionkind::ToFlag(kind_);
    jet::Database& result = db_.result();
    const jet::Value first =
        result.scalar("SELECT 距離標 FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = ? ORDER BY 距離標",
                      {river, flag});
    std::vector<std::int32_t> ids;
    // The river's lowest distance is compared for equality, since it was read from the same
    // column. A river without sections leaves the list empty, and switchToPicked gives the
    // warning. Of several matches the first is opened.
    if (!first.isNull())
        ids = RecordIds(result,
                        "SELECT レコード情報 FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = ? AND 距離標 = ? "
                        "ORDER BY rowid",
                        {river, flag, first.toSingle()});
    return switchToPicked(ids, false);
}

bool SectionEditor::switchToPicked(const std::vector<std::int32_t>& ids, bool takeLast)
{
    if (ids.empty()) {
        warning("該当するレコードがありません。");
        return false;
    }
    if (ids.size() > 1)
        warning("該当するレコードが複数存在します。");
    // The result says that a record was found, not that it was opened: it is true as well when the
    // user keeps the present section at the question.
    if (SaveQuestion())
        switchTo(takeLast ? ids.back() : ids.front());
    return true;
}

void SectionEditor::Revert()
{
    shell_.SectionEditMode = -1;
    // Takes back the points alone: they are copied again from the work database, while panel edits
    // and their changed flag stay.
    ReadById(Section().recordId, ReadFlag::FreshKeepPanel);
    Section().pointsChanged = false;
}

void SectionEditor::Cancel()
{
    shell_.SectionEditMode = -1;
    // Drops panel and point edits without asking. An unedited section needs no read.
    if (Changed())
        ReadById(Section().recordId, ReadFlag::Fresh);
    Section().panelChanged = false;
    Section().pointsChanged = false;
}

bool SectionEditor::Close()
{
    shell_.SectionEditMode = -1;
    OpenSection& s = Section();
    if (Changed()) {
        const Ending ending = askSave();
        if (ending == Ending::Kept)
            return false;
        if (ending == Ending::Dropped) {
            s.panelChanged = false;
            s.pointsChanged = false;
            // The dropped points are still in the scratch copy, so the section is read again. The
            // flags are cleared beforehand, and the kind decides whether the panel text is renewed
            // too.
            ReadById(s.recordId, kind_ == SectionKind::Present ? ReadFlag::FreshKeepPanel : ReadFlag::Fresh);
        }
    }
    Section().panelChanged = false;
    Section().pointsChanged = false;
    // Reached when nothing was changed or the edits were saved or dropped; a cancelled question
    // leaves the editor marked as open.
    shell_.OpenViewFlags &= ~Info(kind_).editorBit;
    return true;
}

// Removes the section from both databases and adds its span to the next section upstream, so the
// river's total length is kept. The checks that can refuse come before the first write.
DeleteResult SectionEditor::Delete()
{
    const KindInfo& k = Info(kind_);
    const std::int32_t id = Section().recordId;
    std::string river = panel.river;
    // Trims spaces at both ends. A name of blanks ends up empty: the first erase removes
    // everything, and npos + 1 wraps to 0 in the second.
    river.erase(0, river.find_first_not_of(' '));
    river.erase(river.find_last_not_of(' ') + 1);
    const float km = float(numbers::Val(panel.distance));
    jet::Database& work = db_.work();

    // Inside a supercritical interpolation range, or after its start with no end found.
    const auto docKind = shell_.DanmenKind();
    // Without a document kind this check and the next are skipped.
    bool inRange = docKind && mdlWorkMdb::IsInSyaryuNaisoRange(work, river, km, *docKind);
    if (!inRange && docKind) {
        const std::string join = " FROM 河川マスターテーブル INNER JOIN 射流内挿テーブル ON 河川マスターテーブル.レコード情報 = "
                                 "射流内挿テーブル.レコード情報 WHERE 情報管理フラグ = ? AND 支流名 = ? AND ";
        const int flag = sectionkind::ToFlag(*docKind);
        // Finds the nearest lower section that has the interpolated flag set, then looks above it
        // for a row whose other flag is 0. If the start is at 3.0 and no such row lies above 3.0,
        // the range is still open and the section counts as inside it.
        const jet::Value below = work.scalar("SELECT 距離標" + join + "距離標 < ? AND 射流内挿済みフラグ = 1 ORDER BY 距離標 DESC",
                                             {flag, river, km});
        inRange = !below.isNull() &&
                  work.scalar("SELECT 距離標" + join + "距離標 > ? AND 射流内挿断面フラグ = 0", {flag, river, below}).isNull();
    }
    if (inRange) {
        mdlMsgBox::MsgWarning("削除できません。\r\n" + numbers::SingleText(km) +
                                  " (km)\r\n射流による内挿断面が設定されています。射流による内挿を解除してください。",
                              0, {});
        return DeleteResult::Refused;
    }
    if (msg::box("削除していいですか。", msg::YesNo + msg::Question, std::string("確認")) != msg::Yes)
        return DeleteResult::Cancelled;
    if (kind_ == SectionKind::Planned)
        shell_.SectionEditMode = -1;

    // Distance and span come from the work database, where the sum is written, and not from the
    // panel text.
    const auto self = firstRow(work, "SELECT レコード情報, 距離標, 区間距離, 支流名 FROM 河川マスターテーブル "
                                     "WHERE レコード情報 = ? AND 情報管理フラグ = ?",
                               {id, sectionkind::ToFlag(kind_)});
    if (!self)
        return DeleteResult::Refused;
    const std::string name = work.scalar("SELECT 支流名 FROM 河川マスターテーブル WHERE レコード情報 = ?", {id}).toString();
    // The section that takes over the span. The >= lets in another section at the same distance,
    // the id test keeps out the section itself, and the record id settles ties.
    const auto master = firstRow(work, "SELECT TOP 1 レコード情報, 距離標, 区間距離 FROM 河川マスターテーブル WHERE 支流名 = ? "
                                       "AND 距離標 >= ? AND レコード情報 <> ? AND 情報管理フラグ = ? ORDER BY 距離標, レコード情報",
                                 {name, self->km, id, sectionkind::ToFlag(kind_)});
    if (!master) {
        warning("最上流の断面は削除できません。\r\n区間距離を引き継ぐ上流の断面がありません。");
        return DeleteResult::Refused;
    }
    const auto saved = firstRow(work, "SELECT TOP 1 レコード情報, 距離標, 区間距離 FROM 河川マスター保存テーブル WHERE 支流名 = ? "
                                      "AND 距離標 > ? AND 情報管理フラグ = ? ORDER BY 距離標",
                                {name, self->km, sectionkind::ToFlag(kind_)});
    // The saved table may hold a section that lies nearer. For a section at 3.0 with the master's
    // next at 5.0 and a saved one at 4.0, the saved one receives the span; at equal distances the
    // master row does.
    const bool toSaved = saved && saved->km < master->km;
    const MasterRow& receiver = toSaved ? *saved : *master;
    // A missing span has no length to add, so the deletion is refused rather than storing a sum
    // based on a guess.
    if (self->span.isNull() || receiver.span.isNull()) {
        warning("区間距離が設定されていないため削除できません。");
        return DeleteResult::Refused;
    }
    const float sum = receiver.span.toSingle() + self->span.toSingle();
    const bool ok = mdlDb::RunAction(db_.workspace(), std::string(k.errorTag) + " Cmd2", [&] {
        // Handing over the span and deleting the rows are one action over both databases, so a
        // failure is reported for the two together.
        work.execute(std::string("UPDATE ") + (toSaved ? "河川マスター保存テーブル" : kMaster) +
                         " SET 区間距離 = ? WHERE レコード情報 = ? AND 情報管理フラグ = ?",
                     {sum, receiver.id, sectionkind::ToFlag(kind_)});
        // The scratch copy has to lose the rows as well, or the section would still be offered in
        // the lists and by Step.
        for (jet::Database* db : {&db_.result(), &work}) {
            db->execute("DELETE FROM " + jet::quoteName(k.pointTable) + " WHERE レコード情報 = ?", {id});
            db->execute("DELETE FROM " + jet::quoteName(k.sectionTable) + " WHERE レコード情報 = ?", {id});
            db->execute("DELETE FROM 河川マスターテーブル WHERE レコード情報 = ? AND 情報管理フラグ = ?", {id, sectionkind::ToFlag(kind_)});
        }
        work.execute("DELETE FROM 射流内挿テーブル WHERE レコード情報 = ?", {id});
    }, {&db_.result(), &work}).stored();
    if (!ok)
        return DeleteResult::Failed;
    shell_.OpenViewFlags &= ~k.editorBit;
    return DeleteResult::Deleted;
}

void SectionEditor::ComputeArea()
{
    // The box holding the water level has a different index in each kind. When AreaText gives no
    // result, the area shown stays.
    const int levelIndex = kind_ == SectionKind::Planned ? 1 : 20; // 計画高水位
    if (auto text = AreaText(Section().points, panel.attributes.at(std::size_t(levelIndex))))
        panel.area = *text;
}

bool SectionEditor::ScratchTransaction(const std::string& tag, const std::function<void(jet::Database&)>& work)
{
    // Covers the scratch database alone, so edits made through it do not reach the work database
    // until a save.
    return mdlDb::RunAction(db_.workspace(), tag, [&] { work(db_.result()); }, {&db_.result()}).stored();
}

bool SectionEditor::ReplaceScratchPoints(const std::vector<SectionPoint>& points, const std::string& tag)
{
    std::vector<PointRow> rows;
    for (const SectionPoint& p : points)
        rows.push_back({int(p.code), p.distance, p.height, p.roughness});
    return ReplaceScratchRows(rows, tag);
}

bool SectionEditor::ReplaceScratchRows(const std::vector<PointRow>& rows, const std::string& tag)
{
    const std::string P = jet::quoteName(Info(kind_).pointTable);
    const std::int32_t id = Section().recordId;
    return ScratchTransaction(tag, [&](jet::Database& result) {
        // The old rows are deleted and the new ones numbered from 1 without gaps, which
        // WriteRoughness relies on. The points in memory and the changed flag are left to the
        // caller.
        result.execute("DELETE FROM " + P + " WHERE レコード情報 = ?", {id});
        int order = 0;
        for (const PointRow& r : rows)
            result.execute("INSERT INTO " + P + " (レコード情報, 座標コード, 距離, 高さ, 粗度係数, 順序) VALUES (?, ?, ?, ?, ?, ?)",
                           {id, r[0], r[1], r[2], r[3], ++order});
    });
}

std::vector<PointRow> SectionEditor::ScratchRows()
{
    std::vector<PointRow> rows;
    for (auto c = db_.result().openCursor("SELECT 座標コード, 距離, 高さ, 粗度係数 FROM " +
                                              jet::quoteName(Info(kind_).pointTable) + " WHERE レコード情報 = ? ORDER BY 順序",
                                          {Section().recordId});
         c.next();)
        rows.push_back({c.value(0), c.value(1), c.value(2), c.value(3)});
    return rows;
}

bool SectionEditor::WriteRoughness(const std::vector<std::optional<double>>& values, const std::string& tag)
{
    const KindInfo& k = Info(kind_);
    OpenSection& s = Section();
    const bool ok = ScratchTransaction(tag, [&](jet::Database& result) {
        // Entry i belongs to the row with order i + 1, and an entry without a value leaves its row
        // alone.
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i])
                result.execute("UPDATE " + jet::quoteName(k.pointTable) + " SET 粗度係数 = ? WHERE レコード情報 = ? AND 順序 = ?",
                               {*values[i], s.recordId, int(i + 1)});
    });
    if (!ok)
        return false;
    // The points in memory follow after the scratch copy has been stored, so a failed write leaves
    // both as they were.
    for (std::size_t i = 0; i < values.size() && i < s.points.size(); ++i)
        if (values[i])
            s.points[i].roughness = *values[i];
    s.pointsChanged = true;
    return true;
}

} // namespace sections
