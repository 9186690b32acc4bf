#pragma once
// The export dialog's rules and the writer frame every kind's writer follows.
#include "pellock/rules/registration/pellockstate.h"

#include <functional>
#include <string>
#include <vector>

namespace pellock {

// One row of the writer's query and the file's river field; appends the row's lines.
using RowWriter = std::function<void(const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines)>;

// The frame: no rows gives "該当するデータがありません。" and no file; otherwise the
// river's romaji name from the first row's 本流名, every row's lines, and the file
// replaced whole. A failure shows the box with the writer's name and leaves any old
// file as it was. True when the file was written.
[[nodiscard]] bool WriteRiverFile(PellockState& state, const std::string& writerName, const std::string& path,
                                  const std::string& river, jet::Recordset rows, const RowWriter& write);
// The frame over the rows of a query it opens itself, so that a query that fails is
// reported with the writer's name as well.
[[nodiscard]] bool WriteRiverFile(PellockState& state, const std::string& writerName, const std::string& path,
                                  const std::string& river, const std::function<jet::Recordset()>& openRows, const RowWriter& write);

// The year condition of a writer's query: "" for an empty year, else the bound condition.
struct YearFilter {
    std::string condition;
    std::vector<jet::Value> params;
};
YearFilter YearCondition(const std::string& yearText);

class ExportDialogRules {
public:
    explicit ExportDialogRules(PellockState& state) : state_(state) {}
    // The distinct river names of Master.mdb (Q_河川名ユニーク).
    std::vector<std::string> RiverNames() const;
    // OK: checks, then the writer of gintWriteKind. True when the dialog closes.
    [[nodiscard]] bool cmdOK_Click(const std::string& path, const std::string& river, const std::string& yearText);

private:
    PellockState& state_;
};

} // namespace pellock
