#pragma once
// The one way production code drops a result it was told not to ignore: a call that names
// why, from the short list below, so that a reader knows the case at once and the build
// refuses a drop without one. A reason is one of these cases, never prose at the call: prose
// passes whatever it says.

// A reason as discard takes it. Only DiscardReason makes one: no number, cast, {} or prose
// converts into it, so a call names one of the cases below.
class NamedReason {
    friend struct DiscardReason;
    constexpr explicit NamedReason(int) {}
};

// Why a result may be dropped. A case that fits none is added here, where every reader of
// the list sees it, with the rule that makes it safe.
struct DiscardReason {
    // The failure has been shown (its box or warning) or is reported by the one called.
    static constexpr NamedReason AlreadyReported{1};
    // A step that follows does the same work or meets the same failure, and reports it.
    static constexpr NamedReason NextStepReports{2};
    // What stays is finished, retried or removed at the next start, open, read, run or set-up,
    // which reads the record or the leftover this one leaves.
    static constexpr NamedReason FinishedLater{3};
    // What stays is read by no one: a private temporary, or a leftover no later step names.
    static constexpr NamedReason ReadByNoOne{4};
    // A destructor or the program's end: no one is left to tell.
    static constexpr NamedReason NoOneLeftToTell{5};
    // The inputs rule the failure out: the result could only say that all went well.
    static constexpr NamedReason CannotFailHere{6};
    // On failure the value left (empty, 0, as it was) is the answer the caller wants.
    static constexpr NamedReason FallbackIsTheAnswer{7};
    // A failure leaves a lesser outcome that is still sound: a lock without its holder's name,
    // a mode not widened, a lock kept as the database engine keeps it.
    static constexpr NamedReason DegradesSafely{8};
    // A test's own call: it checks the outcome another way (a throw, what it reads after), or
    // it lays out scratch data whose failure shows in what is checked.
    static constexpr NamedReason CheckedByTheTest{9};
};

// Drops `result`, for `reason`.
template <class T>
constexpr void discard(T&& /*result*/, NamedReason /*reason*/)
{
}
