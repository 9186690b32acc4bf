#pragma once
// What the work database holds: nothing, a reach read from the master database, or a saved
// case with its number. One value, changed only by the actions that change it, so that the
// section kind, the case number and whether a case was opened cannot disagree; the shell,
// the controller and the open document read it under their own names.
#include "shared/store/sectionkind.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

class OpenCase {
public:
    // The section kind of the reach or case; none before one is read and after the close.
    const std::optional<SectionKind>& DanmenKind() const { return kind_; }
    // The saved case the work database is: 1 to 30, 0 for a reach not saved or none.
    const std::int16_t& CurCaseNo() const { return number_; }
    // -1 after a saved case was opened into the work database (and kept under a new number),
    // 0 after a reach was read.
    std::int16_t gintCaseOpened() const { return fromCase_ ? -1 : 0; }
    // The case a conditions-only save copies: the open one.
    std::int16_t gintOpenedCaseNo() const { return number_; }
    // True when case n is the open case, whose folder every screen reads and the runs write.
    bool Holds(std::int16_t n) const { return n != 0 && n == number_; }
    // True when the work database may hold what no saved case's files hold: a reach read and
    // never saved, or a change committed since the open case was saved or opened. The runs
    // read the case's files, so they ask for a save first.
    bool Changed() const { return changed_; }
    // Changed by more than the condition screens' commits (a reach read counts): a
    // conditions-only save, which writes only what those screens store, leaves the rest
    // unsaved.
    bool ChangedBesidesConditions() const { return changedBesidesConditions_; }
    // True when an editing action changed the work database since the reach was read or the
    // case opened or saved: what replacing it loses. A reach read and left as read is read
    // again from the master, so it counts as Changed but not as edited.
    bool Edited() const { return edited_; }

    // Marks the commits made while it lives as the condition screens' (河川条件, 係数設定).
    class ConditionsCommit {
    public:
        explicit ConditionsCommit(OpenCase& open) : open_(open) { open_.conditionsCommit_ = true; }
        ~ConditionsCommit() { open_.conditionsCommit_ = false; }
        ConditionsCommit(const ConditionsCommit&) = delete;
        ConditionsCommit& operator=(const ConditionsCommit&) = delete;

    private:
        OpenCase& open_;
    };

    // A reach read from the master database: no saved case is open.
    void ReachRead(SectionKind kind)
    {
        kind_ = kind;
        number_ = 0;
        fromCase_ = false;
        changed_ = changedBesidesConditions_ = true;
        edited_ = false;
    }
    // The read committed: what it wrote is the reach as the master holds it, no edit.
    void ReadCompleted() { edited_ = false; }
    // Saved case n, of the kind it was saved with, restored into the work database.
    void Opened(std::int16_t n, SectionKind kind)
    {
        number_ = Checked(n);
        kind_ = kind;
        fromCase_ = true;
        changed_ = changedBesidesConditions_ = edited_ = false;
    }
    // The open finished bringing the copied database up to this program's layout: what it
    // added is derived from the case's own files, no change of the case.
    void OpenCompleted() { changed_ = changedBesidesConditions_ = edited_ = false; }
    // The work database is registered as case n, whichever it came from. Its files are
    // written under n before this; a save that fails leaves the open case as it was.
    void SavedAs(std::int16_t n)
    {
        Checked(n);
        if (!kind_)
            throw std::logic_error("no reach or case to save as case " + std::to_string(n));
        number_ = n;
        changed_ = changedBesidesConditions_ = edited_ = false;
    }
    // A commit wrote the work database; true when it is the first change since the open
    // reach or case was saved or opened.
    bool WorkChanged()
    {
        if (!kind_)
            return false;
        changedBesidesConditions_ = changedBesidesConditions_ || !conditionsCommit_;
        edited_ = true;
        if (changed_)
            return false;
        changed_ = true;
        return true;
    }
    // The controller ends with the program: nothing is open.
    void Closed()
    {
        kind_.reset();
        number_ = 0;
        fromCase_ = changed_ = changedBesidesConditions_ = edited_ = false;
    }

private:
    static std::int16_t Checked(std::int16_t n)
    {
        if (n < 1 || n > 30)
            throw std::out_of_range("case number " + std::to_string(n));
        return n;
    }

    std::optional<SectionKind> kind_;
    std::int16_t number_ = 0;
    bool fromCase_ = false;
    bool changed_ = false;
    bool changedBesidesConditions_ = false;
    bool edited_ = false;
    bool conditionsCommit_ = false;
};
