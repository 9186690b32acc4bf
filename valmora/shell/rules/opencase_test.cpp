#include "valmora/shell/rules/opencase.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Step = std::function<void(OpenCase&)>;
const Step readPresent = [](OpenCase& c) { c.ReachRead(SectionKind::Present); };
const Step readPlanned = [](OpenCase& c) { c.ReachRead(SectionKind::Planned); };
const Step closed = [](OpenCase& c) { c.Closed(); };
Step opened(std::int16_t n, SectionKind kind = SectionKind::Planned)
{
    return [n, kind](OpenCase& c) { c.Opened(n, kind); };
}
Step savedAs(std::int16_t n)
{
    return [n](OpenCase& c) { c.SavedAs(n); };
}

} // namespace

// Every action moves the kind, the number and the case-opened flag together, and the archive
// keeps exactly the open case (and no other) from deletion. No run is among the actions: a
// run records its own case and leaves the open one.
TEST(OpenCase, EachActionMovesTheKindTheNumberAndTheFlagTogether)
{
    const std::optional<SectionKind> none, planned = SectionKind::Planned, present = SectionKind::Present;
    struct Row {
        const char* what;
        std::vector<Step> steps;
        std::optional<SectionKind> kind;
        std::int16_t number, caseOpened;
    } rows[] = {
        {"at start", {}, none, 0, 0},
        {"reach read", {readPresent}, present, 0, 0},
        {"open 3", {opened(3)}, planned, 3, -1},
        {"open 3 present", {opened(3, SectionKind::Present)}, present, 3, -1},
        {"open 3, save as 5", {opened(3), savedAs(5)}, planned, 5, -1},
        {"read, save as 5", {readPresent, savedAs(5)}, present, 5, 0},
        {"read, save as 5, save as 30", {readPresent, savedAs(5), savedAs(30)}, present, 30, 0},
        {"open 3, read", {opened(3), readPresent}, present, 0, 0},
        {"open 3, read, open 30", {opened(3), readPresent, opened(30)}, planned, 30, -1},
        {"open 3, open 1", {opened(3), opened(1, SectionKind::Present)}, present, 1, -1},
        {"read planned, open 4 present", {readPlanned, opened(4, SectionKind::Present)}, present, 4, -1},
        {"open 3, close", {opened(3), closed}, none, 0, 0},
        {"read, close", {readPresent, closed}, none, 0, 0},
        {"open 3, save as 5, close, read", {opened(3), savedAs(5), closed, readPresent}, present, 0, 0},
    };
    for (const Row& row : rows) {
        OpenCase c;
        for (const Step& step : row.steps)
            step(c);
        EXPECT_EQ(c.DanmenKind(), row.kind) << row.what;
        EXPECT_EQ(c.CurCaseNo(), row.number) << row.what;
        EXPECT_EQ(c.gintOpenedCaseNo(), row.number) << row.what;
        EXPECT_EQ(c.gintCaseOpened(), row.caseOpened) << row.what;
        for (std::int16_t n = 0; n <= 31; ++n)
            EXPECT_EQ(c.Holds(n), n != 0 && n == row.number) << row.what << ", case " << n;
    }
}

// A number no case can have, or a save with no reach or case in the work database, changes
// nothing.
TEST(OpenCase, AnActionThatCannotBeChangesNothing)
{
    const struct {
        const char* what;
        std::vector<Step> before;
        Step refused;
    } rows[] = {
        {"open 0", {opened(4)}, opened(0)},
        {"open -1", {opened(4)}, opened(-1)},
        {"open 31", {opened(4)}, opened(31)},
        {"save as 0", {opened(4)}, savedAs(0)},
        {"save as 31", {opened(4)}, savedAs(31)},
        {"save as 31 after a readPresent", {readPresent}, savedAs(31)},
        {"save with nothing readPresent", {}, savedAs(5)},
        {"save after the close", {opened(4), closed}, savedAs(5)},
    };
    for (const auto& row : rows) {
        OpenCase c;
        for (const Step& step : row.before)
            step(c);
        const OpenCase before = c;
        EXPECT_ANY_THROW(row.refused(c)) << row.what;
        EXPECT_EQ(c.DanmenKind(), before.DanmenKind()) << row.what;
        EXPECT_EQ(c.CurCaseNo(), before.CurCaseNo()) << row.what;
        EXPECT_EQ(c.gintCaseOpened(), before.gintCaseOpened()) << row.what;
    }
}

// The work database is changed from a reach read until a save, and from any change after a
// save or an open until the next; only the first change after either is news. It is edited
// only by a change after the read, open or save completed: a reach as read loses nothing.
TEST(OpenCase, AChangeOfTheWorkDatabaseLastsUntilTheNextSaveOrOpen)
{
    const Step changed = [](OpenCase& c) { c.WorkChanged(); };
    const Step completed = [](OpenCase& c) { c.OpenCompleted(); };
    const Step readCompleted = [](OpenCase& c) { c.ReadCompleted(); };
    const struct {
        const char* what;
        std::vector<Step> steps;
        bool changedAfter, edited, nextChangeIsNews;
    } rows[] = {
        {"at start", {}, false, false, false},
        {"a change with nothing open", {changed}, false, false, false},
        {"reach read", {readPresent}, true, false, false},
        {"read, the read's own commit, completed", {readPresent, changed, readCompleted}, true, false, false},
        {"read, completed, change", {readPresent, changed, readCompleted, changed}, true, true, false},
        {"read, save", {readPresent, savedAs(2)}, false, false, true},
        {"read, save, change", {readPresent, savedAs(2), changed}, true, true, false},
        {"read, save, change, save", {readPresent, savedAs(2), changed, savedAs(2)}, false, false, true},
        {"open", {opened(3)}, false, false, true},
        {"open, change", {opened(3), changed}, true, true, false},
        {"open, the open's own upgrade, completed", {opened(3), changed, completed}, false, false, true},
        {"open, change, read", {opened(3), changed, readPresent}, true, false, false},
        {"read, change, open", {readPresent, changed, opened(3)}, false, false, true},
        {"open, change, close", {opened(3), changed, closed}, false, false, false},
    };
    for (const auto& row : rows) {
        OpenCase c;
        for (const Step& step : row.steps)
            step(c);
        EXPECT_EQ(c.Changed(), row.changedAfter) << row.what;
        EXPECT_EQ(c.Edited(), row.edited) << row.what;
        EXPECT_EQ(c.WorkChanged(), row.nextChangeIsNews) << row.what;
    }
}

// Only the condition screens' commits change what a conditions-only save writes: the rest
// counts as changed besides them, from a reach read, until a save or an open.
TEST(OpenCase, ConditionCommitsAreToldFromOtherChanges)
{
    const Step conditions = [](OpenCase& c) {
        const OpenCase::ConditionsCommit commit(c);
        c.WorkChanged();
    };
    const Step other = [](OpenCase& c) { c.WorkChanged(); };
    const struct {
        const char* what;
        std::vector<Step> steps;
        bool changed, besides;
    } rows[] = {
        {"open, conditions", {opened(3), conditions}, true, false},
        {"open, conditions, other", {opened(3), conditions, other}, true, true},
        {"open, other, conditions", {opened(3), other, conditions}, true, true},
        {"read, conditions", {readPresent, conditions}, true, true},
        {"open, other, save, conditions", {opened(3), other, savedAs(4), conditions}, true, false},
        {"open, other, open", {opened(3), other, opened(3)}, false, false},
    };
    for (const auto& row : rows) {
        OpenCase c;
        for (const Step& step : row.steps)
            step(c);
        EXPECT_EQ(c.Changed(), row.changed) << row.what;
        EXPECT_EQ(c.ChangedBesidesConditions(), row.besides) << row.what;
    }
}
