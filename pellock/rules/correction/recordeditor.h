#pragma once
// The commands every kind's correction editor shares: 新規 and 修正 (check the boxes, refuse
// a key another record of the river has, write in one transaction, show the record), 削除
// and 一括削除. A kind gives its checks, its key and its writes.
#include "pellock/rules/correction/editormodel.h"
#include "pellock/rules/registration/kindsupport.h"
#include "shared/common/storedvalue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pellock {

// What the commands take from the kind besides its own parts.
struct RecordKind {
    std::string query;    // the river's records, taking `kasenmei` (and `year`)
    int flag;             // 情報管理フラグ
    // The refusal of a key another record has, before "この情報は追加できません。" and
    // "この情報は修正できません。".
    std::string sameness = "同じ距離標の情報が存在します。";
    // The handlers the error box of 新規, 修正 and 削除 names.
    const char* newHandler = "cmdNew_Click";
    const char* modifyHandler = "cmdRef_Click";
    const char* deleteHandler = "cmdDel_Click";
    // 削除: the record's rows deleted.
    std::function<void(jet::Database& master, std::int32_t id)> remove;
    // 一括削除: the river's records deleted, `ids` as RecordEditor::riverRecords found them.
    std::function<void(jet::Database& master, const std::string& river, const std::vector<std::int32_t>& ids)> removeAll;
};

// 一括削除 through the kind's import, which deletes a river's records.
template <class Import, class... Args>
auto DeletingRiver(Args... args)
{
    return [=](jet::Database& master, const std::string& river, const std::vector<std::int32_t>&) {
        Import(args...).DeleteRiver(master, river);
    };
}

class RecordEditor : public RecordBrowser {
public:
    // 削除 of the shown record: true when it was deleted.
    [[nodiscard]] bool Delete();
    // 一括削除 of the river's records of the kind: true when they are gone and the editor
    // closes.
    [[nodiscard]] bool DeleteAll();

protected:
    // The river and main river (and year) chosen in the selector.
    RecordEditor(PellockState& state, RecordKind kind, std::string river, std::string mainRiver,
                 std::optional<int> year = std::nullopt);

    enum class Command { New, Modify };
    // 新規 or 修正: `check` tests the boxes in the kind's order and keeps their values (false
    // after its refusal); `taken` tells whether a record other than `except` has their key;
    // `write` stores them under the record's id in the command's one transaction.
    [[nodiscard]] bool run(Command command, const std::function<bool()>& check,
                           const std::function<bool(std::optional<std::int32_t> except)>& taken,
                           const std::function<void(jet::Database& master, std::int32_t id)>& write);

    // A new record's master row: the header's river, the main river and the kind's flag.
    MasterRow masterRow(std::int32_t id, std::optional<float> distance, std::optional<int> year = std::nullopt) const;
    // The river's 本支流区分 (RiverCode); nothing after the refusal.
    std::optional<int> riverCode() const;
    // Whether a record of the river (of the year, when given) other than `except` stands at
    // the distance.
    bool distanceTaken(float distance, std::optional<std::int32_t> except, std::optional<int> year = std::nullopt) const;

    // The river's records of the kind: its master rows of the kind's flag, unless the kind
    // has subtypes.
    virtual std::vector<std::int32_t> riverRecords() const;

    const RecordKind recordKind_;
    const std::string mainRiver_;
};

// A kind's editor: its boxes, the values they check to, and its parts of 新規 and 修正.
template <class Boxes, class Values>
class KindEditor : public RecordEditor {
public:
    // The commands; true when the database changed. Refusals show their box.
    [[nodiscard]] bool New(Boxes boxes) { return command(Command::New, boxes); }
    [[nodiscard]] bool Modify(Boxes boxes) { return command(Command::Modify, boxes); }

protected:
    using RecordEditor::RecordEditor;

    // The boxes' values, or nothing after the refusal; empty boxes may be filled.
    virtual std::optional<Values> checked(Boxes& boxes, Command command) const = 0;
    // Whether a record of the river other than `except` has the values' key.
    virtual bool taken(const Values& values, std::optional<std::int32_t> except) const = 0;
    // A new record's master and kind rows.
    virtual void add(jet::Database& master, std::int32_t id, const Values& values) = 0;
    // The shown record's rows, updated.
    virtual void store(jet::Database& master, std::int32_t id, Values& values) = 0;

private:
    [[nodiscard]] bool command(Command c, Boxes& boxes)
    {
        std::optional<Values> values;
        return run(
            c, [&] { return (values = checked(boxes, c)).has_value(); },
            [&](std::optional<std::int32_t> except) { return taken(*values, except); },
            [&](jet::Database& master, std::int32_t id) {
                if (c == Command::New)
                    add(master, id, *values);
                else
                    store(master, id, *values);
            });
    }
};

// The values of a kind keyed by 距離標 alone: the distance and the kind's row.
template <class Row>
struct AtDistance {
    float distance;
    Row row;
};

// The kind's row written under a record's id; a 修正 writes only what differs from the record
// shown.
template <class Row>
struct RowWriters {
    void (*insert)(jet::Database& master, std::int32_t id, const Row& row);
    void (*update)(jet::Database& master, std::int32_t id, const Row& row, const jet::Recordset* shown);
};

// A kind keyed by 距離標 alone: one record a distance on the river, its master row moved
// with the record.
template <class Boxes, class Row>
class DistanceEditor : public KindEditor<Boxes, AtDistance<Row>> {
protected:
    DistanceEditor(PellockState& state, RecordKind kind, RowWriters<Row> writers, std::string river, std::string mainRiver)
        : KindEditor<Boxes, AtDistance<Row>>(state, std::move(kind), std::move(river), std::move(mainRiver)), writers_(writers)
    {
    }

    bool taken(const AtDistance<Row>& values, std::optional<std::int32_t> except) const override
    {
        return this->distanceTaken(values.distance, except);
    }
    void add(jet::Database& master, std::int32_t id, const AtDistance<Row>& values) override
    {
        InsertMasterRow(master, this->masterRow(id, values.distance));
        writers_.insert(master, id, values.row);
    }
    void store(jet::Database& master, std::int32_t id, AtDistance<Row>& values) override
    {
        const jet::Recordset& shown = this->model_.Current();
        MoveMasterRow(master, id, this->recordKind_.flag, this->riverName_, values.distance, &shown);
        writers_.update(master, id, values.row, &shown);
    }

private:
    RowWriters<Row> writers_;
};

} // namespace pellock
