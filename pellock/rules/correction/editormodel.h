#pragma once
// What every correction editor shares: the river's records of the kind (the kind's saved
// query), the current one, moving up and down with clamping, and one transaction per
// command over the program's databases.
#include "pellock/rules/registration/pellockstate.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pellock {

class EditorModel {
public:
    // `query` is the kind's saved query, taking `kasenmei`.
    EditorModel(PellockState& state, std::string query);

    // Reads the river's records (of the year, for a query that takes `year`) again and
    // stands on the first.
    void Reopen(const std::string& river, std::optional<int> year);
    // Stands on the last record whose 距離標 is not above the distance (the first when
    // there is none), as the selectors place an editor.
    void MoveToDistance(float distance);
    bool HasCurrent() const { return !rows_.isBOF() && !rows_.isEOF(); }
    long Count() const { return rows_.RecordCount(); }
    // 0-based; -1 without a current record.
    long Position() const { return HasCurrent() ? rows_.AbsolutePosition() : -1; }
    const jet::Recordset& Current() const { return rows_; }
    std::int32_t CurrentId() const;

    // "上流" and "下流": the next and previous record, staying on the last and first.
    void Up();
    void Down();
    // Stands on the first record with the id; stays put when there is none.
    void MoveToId(std::int32_t id);
    // The record to show after the current one is deleted: the next, else the previous.
    std::optional<std::int32_t> NeighbourId();

    // 削除: refused without a current record and asked first; the record's rows removed by
    // `remove` in one transaction, then `show` re-reads the list standing on the next
    // record, else the previous one. True when the record was deleted.
    [[nodiscard]] bool DeleteCurrent(const std::function<void(std::int32_t id)>& remove,
                                     const std::function<void(std::optional<std::int32_t> next)>& show);

private:
    PellockState& state_;
    std::string query_;
    jet::Recordset rows_;
};

// An editor's records as the selector opens it: the river chosen there (and the year, for
// the kinds listed by year) and the header's river name, which follows the shown record.
class RecordBrowser {
public:
    const std::string& RiverName() const { return riverName_; }
    const EditorModel& Model() const { return model_; }
    void Up();
    void Down();
    virtual ~RecordBrowser() = default;

protected:
    // `query` is the kind's saved query, taking `kasenmei` and, when `year` is given, `year`.
    RecordBrowser(PellockState& state, std::string query, std::string river, std::optional<int> year = std::nullopt);

    // Reads the records and stands on the last one not above the distance.
    void openAt(float distance);
    // Reads the records again standing on the record; one the list does not hold (of
    // another year) shows the last row.
    void reopenShowing(std::optional<std::int32_t> id);
    // The header's river name: the shown record's, else the selector's.
    void refreshRiverName();
    // The shown record changed (a kind that shows more of it reads that here).
    virtual void shown() {}

    PellockState& state_;
    std::string selectedRiver_;
    std::optional<int> year_;
    std::string riverName_;
    EditorModel model_;
};

// Whether a record of the river other than `except`, among the query's rows, spans 区間始点
// to 区間終点 alike: the key of the kinds stored by range.
bool RangeTaken(jet::Database& master, const std::string& query, const std::string& river, float start, float end,
                std::optional<std::int32_t> except);

// Whether a 修正 leaves a column as it is: its box left empty over a record that holds no
// value there. Only what the user types is stored; an empty box is no 0 nor ''.
bool KeepsNull(const EditorModel& model, bool modify, const char* column, const std::string& box);

// A Single value as a text box shows it, the shortest text that reads back as it ("1.5",
// "-0.0001234567"); "" for Null.
std::string SingleText(const jet::Value& value);

} // namespace pellock
