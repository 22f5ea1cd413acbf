/*
 * Edits the item and lookup lists of a composite. An edit changes the list first and calls
 * AnnounceEdit last, so whoever is told finds the finished list. Some edits act on every record
 * that a key designates, others on the first one alone.
 */
#include "image/composite/CompositeImage.h"

#include "foundation/Geometry.h"

namespace qel {

namespace {

bool IsSameFrame(const CQelFrame& stored, const CQelFrame& frame)
{
    // The new frame is compared in the unit of the stored one, so the same place given in another
    // unit is no edit and the stored unit stays.
    return stored == (ConvertsTo(frame.unit, stored.unit) ? frame.ConvertUnits(stored.unit) : frame);
}

} // namespace

CQelCompositeImage::CQelCompositeImage(const CQelCompositeImage& other) : ImageClass(other)
{
    ExposeInterfaces();
    // The lists hold shared records, so copying a list as such would let an edit of one composite
    // show in the other. Adding each record by value gives the copy its own.
    for (const auto& item : other.m_items.Snapshot())
        AddItem(*item);
    for (const auto& lookup : other.m_lookups.Snapshot())
        AddLookup(*lookup);
}

void CQelCompositeImage::AddItem(CQelCompositeItem item)
{
    m_items.Insert(m_items.size(), std::move(item));
    AnnounceEdit();
}

void CQelCompositeImage::InsertItem(const CQelItemKey& before, CQelCompositeItem item)
{
    // The key must designate an item already there: with 3 items, index 3 raises, so this cannot
    // append.
    m_items.Insert(m_items.PositionOf(before), std::move(item));
    AnnounceEdit();
}

void CQelCompositeImage::RemoveItem(const CQelItemKey& key)
{
    if (m_items.RemoveAll(key))
        AnnounceEdit();
}

void CQelCompositeImage::ClearItems()
{
    if (m_items.Clear())
        AnnounceEdit();
}

void CQelCompositeImage::SwapItems(const CQelItemKey& first, const CQelItemKey& second)
{
    if (first == second)
        return;
    const std::size_t position = m_items.PositionOf(first);
    m_items.Swap(position, m_items.PositionOf(second));
    AnnounceEdit();
}

void CQelCompositeImage::MoveItemBackward(const CQelItemKey& key)
{
    if (const std::size_t position = m_items.PositionOf(key); position > 0)
        MoveItem(position, position - 1);
}

void CQelCompositeImage::MoveItemForward(const CQelItemKey& key)
{
    if (const std::size_t position = m_items.PositionOf(key); position + 1 < m_items.size())
        MoveItem(position, position + 1);
}

void CQelCompositeImage::SetItemChild(const CQelItemKey& key, IQelImage* child)
{
    // The records are collected before an image changes, since a key may designate by image and
    // the search would otherwise shift as it runs.
    for (const auto& item : m_items.FindAll(key)) {
        if (!SameObject(item->image.Get(), child))
            item->image = child;
    }
    AnnounceEdit();
}

void CQelCompositeImage::SetItemName(const CQelItemKey& key, const std::string& name)
{
    for (const auto& item : m_items.FindAll(key))
        item->name = name;
    AnnounceEdit();
}

void CQelCompositeImage::SetItemFrame(const CQelItemKey& key, const CQelFrame& frame)
{
    if (CQelFrame& stored = m_items.At(key).frame; !IsSameFrame(stored, frame))
        Replace(stored, frame);
}

void CQelCompositeImage::AddLookup(CQelCompositeLookup lookup)
{
    m_lookups.Insert(m_lookups.size(), std::move(lookup));
    AnnounceEdit();
}

void CQelCompositeImage::RemoveLookup(const CQelItemKey& key)
{
    // Takes out the first match only and, unlike RemoveItem, raises when there is none.
    m_lookups.RemoveAt(m_lookups.PositionOf(key));
    AnnounceEdit();
}

void CQelCompositeImage::ClearLookups()
{
    m_lookups.Clear();
    AnnounceEdit();
}

void CQelCompositeImage::SetLookupObject(const CQelItemKey& key, IQelImage* object)
{
    if (ComPtr<IQelImage>& stored = m_lookups.At(key).image; !SameObject(stored.Get(), object))
        Replace(stored, ComPtr(object));
}

void CQelCompositeImage::MoveItem(std::size_t from, std::size_t to)
{
    // Moving from 0 to 2 turns A, B, C, D into B, C, A, D.
    m_items.Move(from, to);
    AnnounceEdit();
}

} // namespace qel
