#pragma once

#include "bitmap/handle/BitmapHandle.h"
#include "foundation/Archive.h"

namespace qel {

class CQelBitmapData;

/// An image and its mask, which has the same size or is empty.
struct MaskedImage
{
    CQelBitmapHandle image;
    CQelBitmapHandle mask;
};

/// A change that the final image of a bitmap is owed. A task never changes once it has its parameters, so the
/// queues of a bitmap and of its copies share it.
class CQelBitmapTask
{
public:
    virtual ~CQelBitmapTask() = default;

    /// Makes the change to the draft or to the final image of `data`.
    virtual void Apply(MaskedImage& target, CQelBitmapData& data) const = 0;
    /// Makes it to the final image, and to whatever else must follow that.
    virtual void Execute(CQelBitmapData& data) const;

    /// The name in a stored record. A task without one is never stored.
    virtual std::string_view GetName() const { return {}; }
    bool IsStored() const { return !GetName().empty(); }
    virtual void SaveParameters(CQelArchive&) const {}
    virtual void LoadParameters(CQelArchive&) {}
};

using SharedTask = std::shared_ptr<const CQelBitmapTask>;

/// Writes nothing for a task that is not stored.
void WriteTaskRecord(CQelArchive& archive, const CQelBitmapTask& task);
/// Null for a name that no task has.
SharedTask ReadTaskRecord(CQelArchive& archive);

} // namespace qel
