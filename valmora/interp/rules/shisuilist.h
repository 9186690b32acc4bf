#pragma once
// The expansion and contraction point list ("急拡・急縮地点リスト") without its window: the
// search, the list lines, the choice of a point and the switch of its zone.
#include "valmora/interp/rules/shisui.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kShisuiNoPointsText = "急拡・急縮地点データがありません。";
inline constexpr const char* kShisuiNotChosenText = "地点が選択されていません。";
inline constexpr const char* kShisuiNoSectionText = "該当データがありません。";

// The dead-water point list without widgets.
class FormShisuiListRules {
public:
    using DbGetter = std::function<jet::Database&()>;
    // `ws` opened both databases.
    FormShisuiListRules(jet::Workspace& ws, DbGetter work, DbGetter index,
                        std::function<std::optional<SectionKind>()> danmenKind);

    // SearchKyusyukuKyukaku: rebuilds 急拡急縮地点テーブル and the list. False when the reach
    // has no coordinate rows: the window warns with kShisuiNoPointsText and shows no list.
    [[nodiscard]] bool Search();
    // SetList: the list lines from the table; an empty table empties the list, so that no
    // point of an earlier search stays listed.
    void SetList();
    std::vector<std::string> lines;

    // 選択 on a list position (−1 when none is selected). NoSelection and NotFound have
    // shown their warning; Chosen keeps the point for ChangeShisuiValue.
    enum class Choice { NoSelection, NotFound, Chosen };
    Choice Select(int listIndex);
    const std::optional<shisui::ChosenPoint>& Chosen() const { return chosen_; }

    // Switches the zone of the point chosen last on or off.
    void ChangeShisuiValue(bool on);

    jet::Database& Work() { return work_(); }
    // With no kind chosen the lists read the present tables, as they always have.
    SectionKind DanmenKind() const { return danmenKind_().value_or(SectionKind::Present); }

private:
    jet::Workspace& ws_;
    DbGetter work_, index_;
    std::function<std::optional<SectionKind>()> danmenKind_;
    std::optional<shisui::ChosenPoint> chosen_;
};
