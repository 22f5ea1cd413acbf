/*
 * Keeps one status callback for each thread and passes an operation's progress to it when the
 * whole percentage changes.
 */
#include "kit/Status.h"

#include <utility>

namespace kit {
namespace {

constinit thread_local Status threadStatus;

} // namespace

Status GetStatus()
{
    return threadStatus;
}

Status SetStatus(Status status)
{
    return std::exchange(threadStatus, status);
}

bool Progress::Report(int done)
{
    // With 300 steps, 3, 4 and 5 all give 1, so only the first is reported. The 64-bit product
    // cannot overflow.
    const int percent = static_cast<int>(std::int64_t{done} * 100 / m_steps);
    if (std::exchange(m_reported, percent) == percent)
        return false;
    return Failed(m_status.callback(percent, m_status.user));
}

} // namespace kit
