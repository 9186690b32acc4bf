// Input checks of the river table: each finding becomes a report block and sets the flag.
#include "engines/network/network.h"
#include "engines/network/network_texts.h"

#include <span>

namespace network {

namespace {

eng::Formatted km10(float v)
{
    return eng::fmtF(v, 10, 3);
}

// Lists every row of the river, not just the failing one, so a block is three lines plus one line
// per row.
void rowsBlock(NetworkModel& m, const TributaryCondition& c, const char* heading)
{
    m.report(" ");
    m.report(heading);
    m.report(text::kTargetRiver + nameText(c.Name));
    for (const DistributionRow& r : c.Rows)
        m.report(" " + rowLine(r));
}

// Names match exactly, padding included, so both sides must be filled to the same width. With
// duplicate names the first river wins; null means no river of that name.
const TributaryCondition* findRiver(const NetworkModel& m, const std::string& name)
{
    for (int k = 0; k < m.ConditionCount; ++k)
        if (m.Conditions[k].Name == name)
            return &m.Conditions[k];
    return nullptr;
}

// The comparison is exact, with no tolerance: a junction at km 3 fails on a river whose rows start
// at 0, 1 and 2, even if its last row ends at 3.
bool startsARow(const TributaryCondition& k, float km)
{
    for (const DistributionRow& r : k.Rows)
        if (r.FromKm == km)
            return true;
    return false;
}

// A junction must name a river of the table and fall on one of its row starts.
bool checkJunction(NetworkModel& m, const TributaryCondition& c, const std::string& river, float km,
                   const char* boundaryHeading)
{
    // A blank name means no connection at this end, so its km is not looked at.
    if (isBlankName(river))
        return true;
    const TributaryCondition* k = findRiver(m, river);
    if (k && startsARow(*k, km))
        return true;
    m.report(" ");
    m.report(k ? boundaryHeading : text::kMissingRiver);
    m.report(text::kTargetRiver + nameText(c.Name));
    // Without the river there are no row starts to list, so the block ends with the name.
    if (!k) {
        m.report(text::kConnectedRiver + nameText(river));
        return false;
    }
    m.report(text::kConnectedRiver + nameText(k->Name) + km10(km));
    for (const DistributionRow& r : k->Rows)
        m.report(" " + km10(r.FromKm));
    return false;
}

} // namespace

// Returns 0 or 1. All four checks run even after one has failed, so a single run reports the
// findings of each.
int CHK721(NetworkModel& m)
{
    int flag = 0;
    // After a read stopped by a limit ConditionCount is 0, so the loops below have nothing to
    // visit and the flag stays 0.
    const std::span<const TributaryCondition> rivers(m.Conditions.data(), static_cast<std::size_t>(m.ConditionCount));

    // Row order: the last failing row decides which block is written.
    for (const TributaryCondition& c : rivers) {
        // 0 passes, 1 is not ascending, 2 is not continuous. On the same row 2 replaces 1: after
        // {0, 1} the row {0, 2} fails both tests and is reported as not continuous.
        int mark = 0;
        // Rows are only compared with the one before, so a river with no row or a single row
        // passes whatever its km values are.
        for (std::size_t j = 1; j < c.Rows.size(); ++j) {
            const DistributionRow& prev = c.Rows[j - 1];
            const DistributionRow& row = c.Rows[j];
            if (row.FromKm <= prev.FromKm || row.ToKm <= prev.ToKm)
                mark = 1;
            if (prev.ToKm != row.FromKm)
                mark = 2;
        }
        if (mark != 0) {
            rowsBlock(m, c, mark == 1 ? text::kNotAscending : text::kNotContinuous);
            flag = 1;
        }
    }
    for (const TributaryCondition& c : rivers) {
        for (const DistributionRow& r : c.Rows) {
            if (r.Discharge <= 0) {
                rowsBlock(m, c, text::kDischarge);
                flag = 1;
                // One block already shows all rows of the river, so further bad discharges in it
                // add nothing.
                break;
            }
        }
    }
    for (const TributaryCondition& c : rivers)
        if (!checkJunction(m, c, c.DownstreamRiver, c.DownstreamKm, text::kDownstreamBoundary))
            flag = 1;
    for (const TributaryCondition& c : rivers)
        if (!checkJunction(m, c, c.UpstreamRiver, c.UpstreamKm, text::kUpstreamBoundary))
            flag = 1;
    return flag;
}

} // namespace network
