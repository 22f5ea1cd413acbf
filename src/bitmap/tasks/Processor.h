#pragma once

// Running an image processor of the host's.

#include "bitmap/object/BitmapData.h"
#include "framework/ComPtr.h"

namespace qel {

/// Which half of a masked image a processor wants.
struct ProcessTargets
{
    bool image = false;
    bool mask = false;

    bool Any() const { return image || mask; }
};

/// One run of a processor over an image and its mask. Rows are changed in place, but what a file processor
/// answers is held back until `Commit`, so that its failure on any image leaves them all as they were.
class ProcessorRun
{
public:
    ProcessorRun(IQelBitmapProcess& processor, MaskedImage& target, ProcessTargets targets);

    /// A file processor may answer an image of another size, which `rememberedSize` then follows.
    void Commit(SIZE& rememberedSize);

private:
    MaskedImage& m_target;
    MaskedImage m_results;
};

/// It has no name, since a processor cannot be stored.
class CQelBitmapProcessTask final : public CQelBitmapTask
{
public:
    CQelBitmapProcessTask(ComPtr<IQelBitmapProcess> processor, ProcessTargets targets)
        : m_processor(std::move(processor)), m_targets(targets)
    {
    }

    void Apply(MaskedImage& target, CQelBitmapData& data) const override;

private:
    ComPtr<IQelBitmapProcess> m_processor;
    ProcessTargets m_targets;
};

} // namespace qel
