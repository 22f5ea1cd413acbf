#pragma once

#include "kit/Result.h"

namespace kit {

/// Told how far an operation has come; answers `Success` to go on or `Cancelled` to stop it. Must not throw.
using StatusCallback = Result (*)(int percent, void* user);

struct Status
{
    StatusCallback callback = nullptr;
    void* user = nullptr;
};

/// The calling thread's status callback.
Status GetStatus();

/// Sets the calling thread's status callback, `{}` for none, and answers the one it replaces.
Status SetStatus(Status status);

/// Reports the steps of one operation to the thread's status callback, once for each percent.
class Progress
{
public:
    explicit Progress(int steps) : m_steps(steps) {}

    /// Reports that `done` steps lie behind; true when the callback asks to stop.
    bool Cancelled(int done) { return m_status.callback && Report(done); }

private:
    bool Report(int done);

    Status m_status = GetStatus();
    int m_steps;
    int m_reported = -1;
};

/// Calls `step` with 0 to `count` - 1, until the status callback cancels.
template <class Step>
Result RunSteps(int count, Step&& step)
{
    Progress progress(count);
    for (int i = 0; i < count; ++i) {
        if (progress.Cancelled(i))
            return Result::Cancelled;
        step(i);
    }
    return Result::Success;
}

} // namespace kit
