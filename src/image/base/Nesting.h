#pragma once

#include "image/base/Work.h"

namespace qel {

/// Bounds the recursion through one image, and through all images on the calling thread.
class NestingGuard
{
public:
    /// Runs `work` one level further down; raises QelErrorNestedTooDeeply instead when that is too far.
    ///
    /// The refusal is the answer of the refused branch alone: a parent that passes over the failure of a
    /// child goes on with the next, and a sink that drew the image once more from a notice does not spoil the
    /// call that fired it. An image refused while it is entered more than once contains itself, and stays
    /// refused until its outermost call has ended; so a parent that holds it many times over does not go
    /// round again for each of them, in exponential time.
    void Descend(Work work);

private:
    int m_entries = 0;
    bool m_refused = false;
};

} // namespace qel
