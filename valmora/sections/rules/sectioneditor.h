#pragma once
// The rules of a section editor without its window: loading a section into the scratch
// copy and the kind's open state, the panel, stepping up and down the river, the pickers,
// the save question, 断面戻す, キャンセル, 閉じる, and saving and deleting in one transaction
// over the work and scratch databases.
#include "valmora/sections/rules/sectionload.h"
#include "valmora/sections/rules/sectionpanel.h"
#include "valmora/sections/rules/sectionstate.h"
#include "valmora/shell/rules/shellstate.h"

#include "platform/jet/jet.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sections {

// The databases, fetched anew at each use: the shell reopens the work database when a
// case is saved or opened. Both are opened through the workspace, so that one of its
// transactions spans them.
struct SectionDatabases {
    std::function<jet::Workspace&()> workspace;
    std::function<jet::Database&()> work;
    std::function<jet::Database&()> result;
};

// A coordinate row's 座標コード, 距離, 高さ and 粗度係数 as stored, Null where it holds none.
using PointRow = std::array<jet::Value, 4>;

enum class ReadFlag {
    Fresh = 0,          // scratch copy made afresh, panel filled
    ReuseScratch = 1,   // the scratch copy as the tools left it, panel kept
    FreshKeepPanel = 2, // scratch copy made afresh, panel kept
};

enum class SaveResult { NothingChanged, Saved, CheckFailed, Failed };
enum class DeleteResult { Deleted, Refused, Cancelled, Failed };

class SectionEditor {
public:
    SectionEditor(SectionKind kind, SectionsState& sections, ShellState& shell, SectionDatabases databases);

    SectionKind Kind() const { return kind_; }
    ShellState& Shell() { return shell_; }
    // Both kinds' open sections: some tools reset the other kind's state, a vegetation pick
    // un-picks the other kind's patch.
    SectionsState& Sections() { return sections_; }
    OpenSection& Section() { return sections_.of(kind_); }
    const OpenSection& Section() const { return sections_.of(kind_); }
    Panel panel;
    // The planned editor's 内挿断面 button: off in a document of present sections.
    bool naisoEnabled = true;

    // Fm11_Read / Fm8_Read: the section with the greatest 距離標 in [km - 0.999, km + 0.001]
    // of the river. Database failures are thrown; the state then stays as it was.
    void Read(const std::string& river, const std::string& distanceText, ReadFlag flag);
    // The same section again, or a neighbour, by its record id.
    void ReadById(std::int32_t id, ReadFlag flag);
    bool Changed() const { return Section().panelChanged || Section().pointsChanged; }
    // The editor was activated: the pointer tools act in it.
    void ActivateEditor() { shell_.ActiveSectionEditor = kind_; }
    // A panel edit by the user.
    void PanelEdited() { Section().panelChanged = true; }

    // Enter in Text1(index): in Text1(1) a number becomes the water line. True when the
    // picture needs a redraw.
    bool WaterLineKey(int index);

    // 河積計算: the area below the 計画高水位 field's level into panel.area; a field that is
    // no number leaves it as it was.
    void ComputeArea();

    // The roughness of the points that have a value into the scratch rows in one transaction
    // (the others keep theirs, a Null included); only when it committed do the points take
    // the values and count as changed; `tag` names the step in the error box.
    [[nodiscard]] bool WriteRoughness(const std::vector<std::optional<double>>& values, const std::string& tag);
    // Runs `work` on the scratch database in one transaction; on failure it is rolled back,
    // the error box names `tag`, and the answer is false.
    [[nodiscard]] bool ScratchTransaction(const std::string& tag, const std::function<void(jet::Database& result)>& work);
    // The open section's scratch coordinate rows replaced by `points`, 順序 1..n, in one
    // transaction; false (rows as they were) on failure.
    [[nodiscard]] bool ReplaceScratchPoints(const std::vector<SectionPoint>& points, const std::string& tag);
    // The same with the rows' values as stored, Null where a row holds none.
    [[nodiscard]] bool ReplaceScratchRows(const std::vector<PointRow>& rows, const std::string& tag);
    // The open section's scratch coordinate rows in 順序 order, Nulls kept.
    std::vector<PointRow> ScratchRows();

    // 上流 / 下流. True when another section was loaded.
    bool Step(Direction direction);
    // The distance picker's list (ascending, as text) and the river picker's; a picker
    // is not shown for an empty distance list or fewer than two rivers.
    std::vector<std::string> DistanceChoices() const;
    std::vector<std::string> RiverChoices() const;
    // The pickers' OK: true when the picker closes; with nothing chosen ("") it says what to choose.
    [[nodiscard]] bool PickDistance(const std::string& river, const std::string& chosen);
    [[nodiscard]] bool PickRiver(const std::string& river);

    // Asks whether to save unsaved changes (はい, いいえ, キャンセル the default); false when the
    // command must stop (キャンセル, a failed check or a failed save), the editor then stays on
    // its section with its flags.
    [[nodiscard]] bool SaveQuestion();
    // 断面戻す, キャンセル.
    void Revert();
    void Cancel();
    // 閉じる: false when the editor stays open.
    [[nodiscard]] bool Close();

    // 保存 and 削除. 保存 writes only what the user changed: the panel fields whose text
    // differs from the stored row's as last read, the points when they were edited, and the
    // patches that differ from the stored ones; a tool's change to the rest survives. A
    // section saved whose read back then fails is saved: the box says so and that the screen
    // was not refreshed.
    SaveResult Save();
    DeleteResult Delete();

    // Another window may have changed the stored row (an interpolated section splits its
    // spacing, a batch change moves its points): the panel fields and, when unedited, the
    // points show the stored row again; what the user changed stays. Not while a pick
    // mode runs, whose state points into the loaded section. True when it changed what the
    // editor shows.
    bool Refresh();

    // The work database now holds another document (a case opened, a reach read): the
    // editor shows that document's section at the river and distance it showed, loaded
    // afresh. What the user had not saved belongs to the document before and is dropped,
    // as is a pick mode. False when the new document has no such section: the editor is
    // then closed. Database failures are thrown; the editor counts as closed.
    [[nodiscard]] bool ShowNewDocument();

private:
    enum class Ending { Saved, Dropped, Kept };
    // "データが変更されています。保存しますか？": はい writes the edits, いいえ leaves them to
    // the caller to drop, キャンセル keeps them.
    Ending askSave();
    void load(std::int32_t id, ReadFlag flag);
    // The points of section `id` read from `points` and the river's patches at `km`, placed
    // on the editor's picture into `into`.
    PointsLoad loadGeometry(jet::Database& points, std::int32_t id, const std::string& river, float km, OpenSection& into);
    void refillScratch(jet::Database& work, jet::Database& result);
    // Writes the panel and / or the points of the open section in one transaction; the
    // flags are cleared only when it committed.
    [[nodiscard]] bool write(bool panelPart, bool pointsPart);
    void switchTo(std::int32_t id);
    // The pickers' end over the records found: none keeps the picker open; several are
    // warned of and the last (`takeLast`) or the first is taken.
    [[nodiscard]] bool switchToPicked(const std::vector<std::int32_t>& ids, bool takeLast);

    SectionKind kind_;
    SectionsState& sections_;
    ShellState& shell_;
    SectionDatabases db_;
    float loadedKm_ = 0; // 距離標 of the section loaded last
    Panel stored_;       // the panel as the stored row gave it, last read
    std::vector<VegetationPatch> storedPatches_; // the patches as last read from the work database
};

} // namespace sections
