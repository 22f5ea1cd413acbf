#pragma once

#include "framework/ComPtr.h"

#include <qel/Bitmap.h>

#include <memory>

namespace qel {

/// An image's mask or auxiliary bitmap. Copies of a slot share the bitmap, its turned copies and its key in
/// the object cache; an image that gets another bitmap gets another slot.
class CQelBitmapSlot
{
public:
    CQelBitmapSlot() = default;
    /// Null makes an empty slot.
    explicit CQelBitmapSlot(IQelBitmap* bitmap);

    bool HasBitmap() const { return m_node != nullptr; }
    /// The bitmap itself for a rotation of 0, else a copy turned onto white, made once for each angle.
    ComPtr<IQelBitmap> GetRotatedBitmap(float rotation) const;

    /// Stores the bitmap, compressed with `quality`, unless the context's object cache has it, and answers
    /// its key.
    GUID Save(IUnknown* context, long quality) const;
    static CQelBitmapSlot Load(const GUID& key, IUnknown* context);

private:
    struct Node;
    std::shared_ptr<Node> m_node;
};

} // namespace qel
