#include "image/base/Nesting.h"

#include "Exception.h"
#include "framework/Handles.h"

#include <qel/Image.h>

namespace qel {

namespace {

// A sink or a callback may call back into the image that it hears from, so an image that is entered again
// need not contain itself. One that does is found out after this many rounds, long before the depth tells.
constexpr int kMostEntries = 8;

struct Descent
{
    int depth;
    bool refused;
};

thread_local Descent threadDescent;

} // namespace

void NestingGuard::Descend(Work work)
{
    Descent& descent = threadDescent;
    ++descent.depth;
    ++m_entries;
    const ScopeExit ascend([&] {
        --m_entries;
        if (--descent.depth == 0)
            descent.refused = false;
    });

    if (descent.depth > QelDeepestNesting || m_entries > kMostEntries)
        descent.refused = true;
    if (!descent.refused)
        work();
    if (descent.refused)
        throw CQelOleException(QelErrorNestedTooDeeply);
}

} // namespace qel
