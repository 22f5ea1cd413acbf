#pragma once

#include "image/base/Work.h"

namespace qel {

/// Bounds the recursion through one image, and through all images on the calling thread.
class NestingGuard
{
public:
    /// Runs `work` one level further down; raises QelErrorNestedTooDeeply instead when that is too far.
    ///
    /// Parents ignore some failures of their children, so the refusal is repeated by every level above and by
    /// every further descent until the outermost call has ended. It thus reaches the host, and an image that
    /// holds itself twice does not take exponential time.
    void Descend(Work work);

private:
    int m_entries = 0;
};

} // namespace qel
