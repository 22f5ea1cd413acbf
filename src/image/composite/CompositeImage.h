#pragma once

#include "image/base/ImageBase.h"
#include "image/composite/KeyedList.h"

namespace qel {

/// An image that places other images, its items, in frames of its own space, and keeps further ones, its
/// lookups, without showing them. An operation that needs a key to designate something raises
/// "IdentifierNotExist" before it changes anything.
class CQelCompositeImage final : public ImageClass<CQelCompositeImage>
{
public:
    static constexpr CLSID kClassID = CLSID_QelCompositeImage;
    static constexpr const char* kProgID = "Larkspire.CompositeImage";

    CQelCompositeImage() { ExposeInterfaces(); }
    /// Has lists of its own over the same images.
    CQelCompositeImage(const CQelCompositeImage& other);

    // The items, the lowest first (CompositeImage.cpp).

    const CQelCompositeItemArray& Items() const { return m_items; }
    void AddItem(CQelCompositeItem item);
    void InsertItem(const CQelItemKey& before, CQelCompositeItem item);
    void RemoveItem(const CQelItemKey& key);
    void ClearItems();
    void SwapItems(const CQelItemKey& first, const CQelItemKey& second);
    void MoveItemBackward(const CQelItemKey& key);
    void MoveItemForward(const CQelItemKey& key);
    void MoveItemToBack(const CQelItemKey& key) { MoveItem(m_items.PositionOf(key), 0); }
    void MoveItemToFront(const CQelItemKey& key) { MoveItem(m_items.PositionOf(key), m_items.size() - 1); }
    void SetItemChild(const CQelItemKey& key, IQelImage* child);
    void SetItemName(const CQelItemKey& key, const std::string& name);
    void SetItemFrame(const CQelItemKey& key, const CQelFrame& frame);
    void SetItemClip(const CQelItemKey& key, const CQelClip& clip) { Replace(m_items.At(key).clip, clip); }
    void SetItemKey(const CQelItemKey& key, const CQelItemKey& newKey)
    {
        Replace(m_items.At(key).key, newKey);
    }

    // The lookups.

    const CQelCompositeLookupArray& Lookups() const { return m_lookups; }
    void AddLookup(CQelCompositeLookup lookup);
    void RemoveLookup(const CQelItemKey& key);
    void ClearLookups();
    void SetLookupObject(const CQelItemKey& key, IQelImage* object);
    void SetLookupName(const CQelItemKey& key, const std::string& name)
    {
        Replace(m_lookups.At(key).name, name);
    }

    // Layout and drawing (CompositeDraw.cpp). A composite turns the frames of its items, and each child then
    // turns itself.

    void CalcFrame(const LayoutRequest& request) override;
    DWORD GetRenderCaps() override { return QelRenderQuarterTurns | QelRenderAnyRotation; }
    void Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
              const CQelClip& clip, DWORD flags) override
    {
        DrawItems(band, mapping, frame, clip, flags, nullptr);
    }
    void DrawWithCallback(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                          const CQelClip& clip, DWORD flags, CQelDrawCallback& callback) override
    {
        DrawItems(band, mapping, frame, clip, flags, &callback);
    }

    // The three streams (CompositeStorage.cpp). The images themselves go into the cache.

    void Save(IStorage& storage, IUnknown& cache);
    /// Replaces the items, and adds to the lookups. A failure leaves what has been read so far.
    void Load(IStorage& storage, IUnknown& cache, BOOL loadNow);

private:
    void ExposeInterfaces();

    void MoveItem(std::size_t from, std::size_t to);

    template <class Value>
    void Replace(Value& stored, const Value& value)
    {
        if (stored != value) {
            std::exchange(stored, value);
            AnnounceEdit();
        }
    }

    CQelFrame OwnFrame(const CQelFrame& parent);
    /// Visits each child with the frame and the clip that it gets in `ownFrame`.
    void ForEachChild(const CQelFrame& ownFrame, const CQelClip& clip,
                      BorrowedWork<IQelImage&, const CQelFrame&, const CQelClip&> visit) const;
    void DrawItems(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame, const CQelClip& clip,
                   DWORD flags, CQelDrawCallback* callback);

    CQelCompositeItemArray m_items;
    CQelCompositeLookupArray m_lookups;
};

} // namespace qel
