#include "image/base/Nesting.h"

#include "foundation/Exception.h"
#include "framework/Handles.h"

#include <qel/Image.h>

namespace qel {

namespace {

// A sink or a callback may call back into the image that it hears from, so an image that is entered again
// need not contain itself. One that does is found out after this many rounds, long before the depth tells.
constexpr int kMostEntries = 8;

thread_local int threadDepth;

} // namespace

void NestingGuard::Descend(Work work)
{
    ++threadDepth;
    ++m_entries;
    const ScopeExit ascend([&] {
        --threadDepth;
        if (--m_entries == 0)
            m_refused = false;
    });

    if (m_refused || threadDepth > QelDeepestNesting || m_entries > kMostEntries) {
        m_refused = true;
        throw CQelOleException(QelErrorNestedTooDeeply);
    }
    work();
}

} // namespace qel
