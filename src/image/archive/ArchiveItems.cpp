#include "image/archive/ArchiveItems.h"

#include <algorithm>

namespace qel {

std::optional<std::size_t> CQelArchiveItemArray::FindIndex(const CQelItemKey& key) const
{
    if (key.GetKind() == CQelItemKey::Kind::Index) {
        const auto position = static_cast<std::size_t>(key.Index());
        return position < size() ? std::optional(position) : std::nullopt;
    }
    for (; m_indexed < size(); ++m_indexed)
        m_positions.Insert(m_items[m_indexed].key, m_indexed);
    const std::size_t* const found = m_positions.Find(key);
    return found ? std::optional(*found) : std::nullopt;
}

std::size_t CQelArchiveItemArray::CountUsers(const GUID& image) const
{
    return std::ranges::count(m_items, image, &CQelArchiveItem::image);
}

KeyList CQelArchiveItemArray::Images() const
{
    std::vector<GUID> images;
    images.reserve(size());
    for (const CQelArchiveItem& item : m_items)
        images.push_back(item.image);
    return KeyList(std::move(images));
}

void CQelArchiveItemArray::Insert(std::size_t position, CQelArchiveItem item)
{
    if (position < size())
        ForgetPositions();
    m_items.insert(m_items.begin() + std::min(position, size()), std::move(item));
}

void CQelArchiveItemArray::RemoveAt(std::size_t position)
{
    // A key can be a host's object, which may call back as it dies.
    const CQelArchiveItem removed = m_items[position];
    ForgetPositions();
    m_items.erase(m_items.begin() + position);
}

void CQelArchiveItemArray::ForgetPositions()
{
    m_positions.clear();
    m_indexed = 0;
}

void CQelArchiveItemArray::Read(CQelArchive& archive)
{
    for (std::int32_t count = archive.ReadLong(); count > 0; --count) {
        archive.ReadValue<ReservedWords>();
        m_items.push_back({CQelItemKey::Read(archive), archive.ReadGuid()});
    }
}

void CQelArchiveItemArray::Write(CQelArchive& archive) const
{
    archive << static_cast<std::int32_t>(size());
    for (const CQelArchiveItem& item : m_items) {
        item.key.Write(archive << ReservedWords());
        archive << item.image;
    }
}

} // namespace qel
