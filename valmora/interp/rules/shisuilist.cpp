/*
 * Finds the expansion and contraction points of the current section kind, lists them and keeps the
 * one chosen. Search fills the point table and SetList turns it into lines; Select maps a list
 * position back to a point and keeps it only if its section is still in the work database.
 * ChangeShisuiValue then acts on that kept point, so it does nothing before a successful Select.
 */
#include "valmora/interp/rules/shisuilist.h"

#include "platform/msg/msg.h"

FormShisuiListRules::FormShisuiListRules(jet::Workspace& ws, DbGetter work, DbGetter index,
                                         std::function<std::optional<SectionKind>()> danmenKind)
    : ws_(ws), work_(std::move(work)), index_(std::move(index)), danmenKind_(std::move(danmenKind))
{
}

bool FormShisuiListRules::Search()
{
    const bool found = shisui::SearchKyusyukuKyukaku(work_(), index_(), DanmenKind());
    SetList();
    return found;
}

void FormShisuiListRules::SetList() { lines = shisui::ListLines(index_()); }

FormShisuiListRules::Choice FormShisuiListRules::Select(int listIndex)
{
    if (listIndex < 0) {
        msg::box(kShisuiNotChosenText, msg::Exclamation, std::string("警告"));
        return Choice::NoSelection;
    }
    auto point = shisui::PointAt(index_(), listIndex);
    if (!point)
        return Choice::NotFound;
    const shisui::SectionTable t = shisui::SectionTableFor(DanmenKind());
    auto section = work_().openRecordset(
        shisui::SectionQuery(t, "TOP 1", "河川マスターテーブル.距離標 BETWEEN ? AND ?", ""), jet::RecordsetType::Snapshot,
        {point->river, t.flag, point->kyori - 0.0001, point->kyori + 0.0001});
    if (section.isEOF()) {
        // The section went after the search (or the kind was switched): say so rather than
        // leave the click without an answer.
        msg::box(kShisuiNoSectionText);
        return Choice::NotFound;
    }
    chosen_ = point;
    return Choice::Chosen;
}

void FormShisuiListRules::ChangeShisuiValue(bool on)
{
    if (!chosen_)
        return;
    shisui::ChangeShisuiValue(ws_, work_(), index_(), DanmenKind(), *chosen_, on);
    // The kept copy follows the table, since the setting view is given this state through
    // Chosen().
    chosen_->shisui = on;
}
