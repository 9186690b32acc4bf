#pragma once
// The one way production code drops a result it was told not to ignore: a call that names
// why, from the short list below, so that a reader knows the case at once and the build
// refuses a drop without one. A reason is one of these cases, never prose at the call: prose
// passes whatever it says.

// Why a result may be dropped. A case that fits none is added here, where every reader of
// the list sees it, with the rule that makes it safe.
enum class DiscardReason {
    // The failure has been shown (its box or warning) or is reported by the one called.
    AlreadyReported = 1, // 0, what {} makes, is no reason
    // A step that follows does the same work or meets the same failure, and reports it.
    NextStepReports,
    // What stays is finished, retried or removed at the next start, open, read, run or set-up,
    // which reads the record or the leftover this one leaves.
    FinishedLater,
    // What stays is read by no one: a private temporary, or a leftover no later step names.
    ReadByNoOne,
    // A destructor or the program's end: no one is left to tell.
    NoOneLeftToTell,
    // The inputs rule the failure out: the result could only say that all went well.
    CannotFailHere,
    // On failure the value left (empty, 0, as it was) is the answer the caller wants.
    FallbackIsTheAnswer,
    // A failure leaves a lesser outcome that is still sound: a lock without its holder's name,
    // a mode not widened, a lock kept as the database engine keeps it.
    DegradesSafely,
    // A test's own call: it checks the outcome another way (a throw, what it reads after), or
    // it lays out scratch data whose failure shows in what is checked.
    CheckedByTheTest,
};

// A reason as discard takes it: one of the cases above, never {} nor a number made into one.
class NamedReason {
public:
    consteval NamedReason(DiscardReason reason)
    {
        if (reason < DiscardReason::AlreadyReported || reason > DiscardReason::CheckedByTheTest)
            throw "a discard names one of DiscardReason's cases";
    }
};

// Drops `result`, for `reason`.
template <class T>
constexpr void discard(T&& /*result*/, NamedReason /*reason*/)
{
}
