#pragma once
// The saved case the work database came from: one value, changed only by the actions that
// change it, so that the case-opened flag and the opened number cannot disagree.
#include <cstdint>
#include <stdexcept>
#include <string>

class OpenCase {
public:
    // -1 after a saved case was opened into the work database, 0 after a reach was read.
    std::int16_t gintCaseOpened() const { return fromCase_ ? -1 : 0; }
    // The case opened or saved last, which a conditions-only save copies; 0 before any.
    std::int16_t gintOpenedCaseNo() const { return number_; }

    // A reach read from the master database: no saved case is open.
    void ReachRead() { fromCase_ = false; }
    void Opened(std::int16_t n)
    {
        number_ = Checked(n);
        fromCase_ = true;
    }
    // The work database is case n's now, whichever it came from.
    void SavedAs(std::int16_t n) { number_ = Checked(n); }

private:
    static std::int16_t Checked(std::int16_t n)
    {
        if (n < 1 || n > 30)
            throw std::out_of_range("case number " + std::to_string(n));
        return n;
    }

    bool fromCase_ = false;
    std::int16_t number_ = 0;
};
