/*
 * Keeps a bitmap together with what was derived from it: copies turned by an angle, and the key
 * that an object cache gave for it. All of this sits in one node that copies of a slot share, so a
 * turn or a store done through one serves the others. Save and Load look for the object cache
 * before anything else, so an unsuitable context fails even when there is no bitmap.
 */
#include "image/base/BitmapSlot.h"

#include "foundation/Exception.h"
#include "framework/ComError.h"
#include "image/base/BitmapObject.h"

#include <qel/ImagePersistence.h>

#include <map>

namespace qel {

namespace {

ComPtr<IQelObjectCache> ObjectCacheOf(IUnknown* context)
{
    if (!context)
        throw FrameworkOleException(E_INVALIDARG);
    ComPtr<IQelObjectCache> cache = Narrow<IQelObjectCache>(context);
    if (!cache)
        throw CQelOleException(E_NOINTERFACE);
    return cache;
}

bool Holds(IQelObjectCache& cache, const GUID& key)
{
    const HRESULT exists = cache.Exists(&key);
    // Success alone does not mean that the key is there: only S_OK does, not S_FALSE.
    PassOnFailure(exists, cache);
    return exists == S_OK;
}

} // namespace

struct CQelBitmapSlot::Node
{
    ComPtr<IQelBitmap> bitmap;
    std::map<float, ComPtr<IQelBitmap>> rotatedCopies;
    GUID cacheKey = {};
};

CQelBitmapSlot::CQelBitmapSlot(IQelBitmap* bitmap) : m_node(bitmap ? std::make_shared<Node>(bitmap) : nullptr)
{
}

ComPtr<IQelBitmap> CQelBitmapSlot::GetRotatedBitmap(float rotation) const
{
    // Held, since the bitmap's sinks may give the image another one meanwhile.
    const std::shared_ptr<Node> node = m_node;
    if (!node)
        return nullptr;
    if (rotation == 0)
        return node->bitmap;
    if (const auto found = node->rotatedCopies.find(rotation); found != node->rotatedCopies.end())
        return found->second;

    const ComPtr<IQelBitmap> copy = CreateBitmapObject();
    PassOnFailure(copy->Assign(node->bitmap.Get()), copy);
    PassOnFailure(copy->RotateNow(rotation, VARIANT_TRUE, kTurnedCornerFill), copy);
    // Entered only once the turn has succeeded, so a failure leaves no unfinished copy behind.
    node->rotatedCopies.emplace(rotation, copy);
    return copy;
}

GUID CQelBitmapSlot::Save(IUnknown* context, long quality) const
{
    const std::shared_ptr<Node> node = m_node;
    const ComPtr<IQelObjectCache> cache = ObjectCacheOf(context);
    if (!node)
        return GUID_NULL;
    // The remembered key may come from another cache, so it counts only if this one knows it.
    if (node->cacheKey != GUID_NULL && Holds(*cache, node->cacheKey))
        return node->cacheKey;

    GUID key = {};
    node->bitmap->SetSaveOptions(TRUE, quality);
    PassOnFailure(cache->Store(node->bitmap.Get(), &key), cache);
    return node->cacheKey = key;
}

CQelBitmapSlot CQelBitmapSlot::Load(const GUID& key, IUnknown* context)
{
    const ComPtr<IQelObjectCache> cache = ObjectCacheOf(context);
    if (key == GUID_NULL)
        return {};

    ComPtr<IUnknown> object;
    PassOnFailure(cache->Fetch(&key, object.Put()), cache);
    CQelBitmapSlot slot(Narrow<IQelBitmap>(object.Get()).Get());
    // An object that is no bitmap leaves the slot empty, with no node to take the key.
    if (slot.m_node)
        slot.m_node->cacheKey = key;
    return slot;
}

} // namespace qel
