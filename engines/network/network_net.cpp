// River sections, their ranks and the computation order.
#include "engines/network/network.h"
#include "engines/network/network_texts.h"

#include "platform/text/cp932.h"

#include <span>

namespace network {

// Finds a section by its upper end, ToKm. When none matches, a warning is reported and rank is
// left as it was, so callers preset it to kUnranked; the result then looks the same as a section
// that exists but has no rank yet.
void RNKGET(NetworkModel& m, const std::string& river, float km, int& rank)
{
    for (const RiverSection& s : m.Sections) {
        if (s.River == river && s.ToKm == km) {
            rank = s.Rank;
            return;
        }
    }
    m.report(text::kLookupWarning);
    m.report(" " + eng::fmtA(cp932::toUtf8(river), 10) + eng::fmtF(km, 8, 3));
}

// Ranks the n sections of one river and links its ends to the connecting river. Mode 2 (tributary)
// counts up from base: base 3 with n 2 gives 4 and 5. Modes 1 (branch) and 3 (side channel) end
// exactly at base: base 2 with n 2 gives 1 and 2. n must equal the number of sections the river
// has in the table.
void RNKSET(NetworkModel& m, int mode, const std::string& river, const std::string& connecting, int base, int n,
            float downstreamKm, float upstreamKm)
{
    int c = 0;
    for (RiverSection& s : m.Sections) {
        if (s.River != river)
            continue;
        // c counts upstream, because createSections adds the rows in their order, lowest first.
        ++c;
        if (mode == 2) {
            s.Rank = base + c;
        } else {
            s.Rank = base - n + c;
            // Only the topmost section, c == n, reaches base, and that is the one that touches the
            // leaving point.
            if (s.Rank == base) {
                s.UpstreamRiver = connecting;
                s.UpstreamKm = upstreamKm;
            }
        }
        // A branch (mode 1) gets no downstream link here, as its lower end does not join the river
        // it left.
        if (c == 1 && mode != 1) {
            s.DownstreamRiver = connecting;
            s.DownstreamKm = downstreamKm;
        }
    }
}

// Sorts keys in place and returns in index the original position of each key. Equal keys do not
// keep their order: {2, 2, 1} gives the index {2, 1, 0}, where a stable sort would give {2, 0, 1}.
// Another algorithm could therefore change the computation order among sections of equal rank.
void RSORT(std::vector<int>& keys, std::vector<int>& index)
{
    const std::size_t n = keys.size();
    index.resize(n);
    for (std::size_t p = 0; p < n; ++p)
        index[p] = static_cast<int>(p);
    // Written as c + 1 < n because n is unsigned: n - 1 would wrap around for an empty table.
    for (std::size_t c = 0; c + 1 < n; ++c) {
        for (std::size_t k = c + 1; k < n; ++k) {
            if (keys[k] < keys[c]) {
                std::swap(keys[k], keys[c]);
                std::swap(index[k], index[c]);
            }
        }
    }
}

namespace {

// Two blank connections are equal too, so a river with no connection at all counts as a side
// channel.
bool isSideChannel(const TributaryCondition& c)
{
    return c.DownstreamRiver == c.UpstreamRiver;
}

// One section per distribution row, river by river; false when the table is full.
bool createSections(NetworkModel& m, std::span<const TributaryCondition> rivers)
{
    for (std::size_t i = 0; i < rivers.size(); ++i) {
        const TributaryCondition& c = rivers[i];
        for (std::size_t j = 0; j < c.Rows.size(); ++j) {
            // Tested before counting, so when the table is full RiverSectionCount stays at
            // kMaxSections.
            if (m.RiverSectionCount == kMaxSections) {
                m.report(text::kSectionLimitHead + eng::fmtI(kMaxSections, 3) + text::kLimitTail);
                return false;
            }
            const DistributionRow& row = c.Rows[j];
            RiverSection s;
            ++m.RiverSectionCount;
            // The first river of the file is the trunk: its sections take ranks 1, 2, 3 and so on
            // upstream, and TopRank ends as the highest of them. This case comes before the side
            // channel test because a trunk without connections would pass that test as well.
            if (i == 0) {
                s.Rank = m.RiverSectionCount;
                m.TopRank = m.RiverSectionCount;
            } else if (isSideChannel(c)) {
                // A rank other than kUnranked keeps side channels out of unrankedCount; otherwise
                // rankTributaries, which skips them, would fail the run.
                s.Rank = kSideChannel;
            }
            s.River = c.Name;
            s.FromKm = row.FromKm;
            s.ToKm = row.ToKm;
            s.Discharge = row.Discharge;
            s.StartLevel = row.WaterLevel;
            s.WeirSwitch = c.WeirSwitch;
            s.PierSwitch = c.PierSwitch;
            s.SubmergedBridgeSwitch = c.SubmergedBridgeSwitch;
            s.BendSwitch = c.BendSwitch;
            // Junction widths and angles belong to the lowest section, where the river meets the
            // other one. Own is the tributary side here; mirrorJunctions swaps the sides for the
            // joined river.
            if (j == 0) {
                s.OwnWidthBefore = c.WidthTributaryBefore;
                s.OtherWidthBefore = c.WidthMainBefore;
                s.WidthAfter = c.WidthMainAfter;
                s.OwnAngle = c.AngleTributary;
                s.OtherAngle = c.AngleMain;
            }
            // A stretch without its own level continues from the stretch below it.
            if (s.StartLevel == 0 && !m.Sections.empty() && m.Sections.back().River == s.River) {
                s.DownstreamRiver = s.River;
                s.DownstreamKm = m.Sections.back().ToKm;
            }
            m.Sections.push_back(std::move(s));
        }
    }
    return true;
}

// Branches leaving the trunk end level with the trunk stretch below their leaving point.
void rankBranches(NetworkModel& m, std::span<const TributaryCondition> rivers)
{
    // Needs at least one river; NETSET calls the ranking steps only then.
    const TributaryCondition& trunk = rivers[0];
    for (const TributaryCondition& c : rivers.subspan(1)) {
        // Only branches off the trunk are ranked here. One that leaves a tributary and joins
        // nothing stays unranked and fails the run in rankTributaries.
        if (isSideChannel(c) || c.UpstreamRiver != trunk.Name)
            continue;
        for (const DistributionRow& row : trunk.Rows) {
            if (row.ToKm != c.UpstreamKm)
                continue;
            int base = kUnranked;
            RNKGET(m, trunk.Name, row.ToKm, base);
            // A branch of three rows leaving at the end of the trunk's first stretch has base 1
            // and gets -1, 0 and 1; ranks of 0 and below are valid.
            RNKSET(m, 1, c.Name, trunk.Name, base, c.RowCount, 0, row.ToKm);
            break;
        }
    }
}

// One pass over the tributaries: each whose joined river is ranked gets the next ranks.
void rankTributaryPass(NetworkModel& m, std::span<const TributaryCondition> rivers)
{
    for (const TributaryCondition& c : rivers.subspan(1)) {
        if (isSideChannel(c))
            continue;
        int own = kUnranked;
        // A river without rows has no section to find, so this lookup warns in each pass and the
        // run goes on.
        const float firstToKm = c.Rows.empty() ? 0.0f : c.Rows.front().ToKm;
        RNKGET(m, c.Name, firstToKm, own);
        // Skips branches ranked earlier and tributaries done in a previous pass; ranking them
        // again would push TopRank up and renumber them.
        if (own != kUnranked)
            continue;
        bool ranked = false;
        for (const TributaryCondition& k : rivers) {
            if (ranked || k.Name != c.DownstreamRiver)
                continue;
            for (const DistributionRow& row : k.Rows) {
                // The junction is the lower end of the joined stretch, while RNKGET looks up by
                // the upper end, hence FromKm here and ToKm below.
                if (row.FromKm != c.DownstreamKm)
                    continue;
                int joined = kUnranked;
                RNKGET(m, k.Name, row.ToKm, joined);
                // The joined river has no rank yet; this tributary waits for a later pass.
                if (joined == kUnranked)
                    continue;
                // Numbering goes on from TopRank, not from the joined section. A two-row tributary
                // joining a three-row trunk at km 1 gets 4 and 5, above all trunk ranks.
                RNKSET(m, 2, c.Name, k.Name, m.TopRank, c.RowCount, row.FromKm, 0);
                m.TopRank += c.RowCount;
                ranked = true;
                break;
            }
        }
    }
}

int unrankedCount(const NetworkModel& m)
{
    int n = 0;
    for (const RiverSection& s : m.Sections)
        n += s.Rank == kUnranked ? 1 : 0;
    return n;
}

// Passes repeat while they rank something; a river that none can reach fails the run.
bool rankTributaries(NetworkModel& m, std::span<const TributaryCondition> rivers)
{
    // Take a two-row T joining the trunk and a one-row U joining T, with U listed first: 3
    // sections are unranked at the start, 1 after the first pass and 0 after the second.
    int left = unrankedCount(m);
    for (;;) {
        rankTributaryPass(m, rivers);
        const int now = unrankedCount(m);
        if (now == 0)
            return true;
        // A pass that ranked nothing would do the same again, as with two rivers that join each
        // other, so the loop ends here.
        if (now == left)
            break;
        left = now;
    }
    m.report(" ");
    m.report(text::kUnrankable);
    for (const TributaryCondition& c : rivers) {
        for (const RiverSection& s : m.Sections) {
            if (s.River == c.Name && s.Rank == kUnranked) {
                m.report(text::kTargetRiver + nameText(c.Name));
                break;
            }
        }
    }
    return false;
}

// Side channels leave and rejoin one river, ranked down from the stretch below their leaving point.
void rankSideChannels(NetworkModel& m, std::span<const TributaryCondition> rivers)
{
    // Starts after the trunk, whose ranks are already set by createSections.
    for (const TributaryCondition& c : rivers.subspan(1)) {
        if (!isSideChannel(c))
            continue;
        bool ranked = false;
        for (const TributaryCondition& k : rivers) {
            if (ranked || k.Name != c.UpstreamRiver)
                continue;
            for (const DistributionRow& row : k.Rows) {
                if (row.ToKm != c.UpstreamKm)
                    continue;
                int base = kUnranked;
                RNKGET(m, k.Name, row.ToKm, base);
                // The leaving point is matched by ToKm and the rejoin point by FromKm, since the
                // channel runs beside the stretches between them. Leaving at km 2 and rejoining at
                // km 1 spans the row {1, 2}.
                const DistributionRow* rejoin = nullptr;
                for (const DistributionRow& r : k.Rows) {
                    if (r.FromKm == c.DownstreamKm) {
                        rejoin = &r;
                        break;
                    }
                }
                if (!rejoin) {
                    m.report(text::kSideChannelWarning);
                    // The channel keeps kSideChannel and gets no links; NETSET still returns 0.
                    continue;
                }
                RNKSET(m, 3, c.Name, k.Name, base, c.RowCount, rejoin->FromKm, row.ToKm);
                ranked = true;
                break;
            }
        }
    }
}

// The joined river's section that starts at the junction carries it seen from its own side.
void mirrorJunctions(NetworkModel& m)
{
    for (std::size_t i = 0; i < m.Sections.size(); ++i) {
        const RiverSection& s = m.Sections[i];
        // A width of 0 means there is no junction rise to carry over.
        if (s.OwnWidthBefore == 0)
            continue;
        for (std::size_t k = 0; k < m.Sections.size(); ++k) {
            RiverSection& t = m.Sections[k];
            // A section that already has a junction width is left alone, so of two tributaries
            // joining at the same km the first in the table decides.
            if (k == i || t.River != s.DownstreamRiver || t.FromKm != s.DownstreamKm || t.OwnWidthBefore != 0)
                continue;
            // If the tributary has own width 20 and other width 30, the joined section gets own 30
            // and other 20; the width after the junction is shared.
            t.OwnWidthBefore = s.OtherWidthBefore;
            t.OtherWidthBefore = s.OwnWidthBefore;
            t.WidthAfter = s.WidthAfter;
            t.OwnAngle = s.OtherAngle;
            t.OtherAngle = s.OwnAngle;
            break;
        }
    }
}

} // namespace

// Fills Sections, TopRank and ComputationOrder from the conditions. Returns 1 when the table is
// full or a river cannot be ranked; the sections made so far then stay in the model, with no
// computation order.
int NETSET(NetworkModel& m)
{
    m.Sections.clear();
    m.Sections.reserve(kMaxSections);
    m.RiverSectionCount = 0;
    m.TopRank = 0;
    m.ComputationOrder.clear();
    const std::span<const TributaryCondition> rivers(m.Conditions.data(), static_cast<std::size_t>(m.ConditionCount));

    if (!createSections(m, rivers))
        return 1;
    if (!rivers.empty()) {
        rankBranches(m, rivers);
        if (!rankTributaries(m, rivers))
            return 1;
        // Comes after the tributaries, because a side channel may hang on one and takes its base
        // rank from it.
        rankSideChannels(m, rivers);
    }
    // Has to follow the ranking, since RNKSET is what fills UpstreamRiver.
    for (RiverSection& s : m.Sections)
        s.UpstreamLinked = isBlankName(s.UpstreamRiver) ? 0 : 1;
    // Relies on the DownstreamRiver and DownstreamKm that RNKSET has set.
    mirrorJunctions(m);

    // The ranks are copied because RSORT reorders its keys. Sections itself stays in table order,
    // and ComputationOrder holds zero-based positions in it.
    std::vector<int> keys;
    for (const RiverSection& s : m.Sections)
        keys.push_back(s.Rank);
    RSORT(keys, m.ComputationOrder);
    return 0;
}

} // namespace network
