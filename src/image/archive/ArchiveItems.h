#pragma once

#include "foundation/ItemKey.h"
#include "image/archive/KeyTable.h"
#include "image/archive/Keys.h"

#include <optional>

namespace qel {

struct CQelArchiveItem
{
    CQelItemKey key;
    /// The key of its image in the cache.
    GUID image;
};

/// The items of an archive, in their order.
class CQelArchiveItemArray
{
public:
    std::size_t size() const { return m_items.size(); }
    const CQelArchiveItem& operator[](std::size_t position) const { return m_items[position]; }

    /// An index designates that position, whatever the item's own key; any other key the first item that has
    /// it.
    std::optional<std::size_t> FindIndex(const CQelItemKey& key) const;
    std::size_t CountUsers(const GUID& image) const;
    KeyList Images() const;

    void Insert(std::size_t position, CQelArchiveItem item);
    void RemoveAt(std::size_t position);

    void Read(CQelArchive& archive);
    void Write(CQelArchive& archive) const;

private:
    void ForgetPositions();

    std::vector<CQelArchiveItem> m_items;
    /// The first position of each key among the first `m_indexed` items, so that adding stays linear.
    mutable OpenTable<CQelItemKey, std::size_t, ItemKeyHash> m_positions;
    mutable std::size_t m_indexed = 0;
};

/// Three words that are written as zeros and never read. They open both streams of an archive, and each item.
struct ReservedWords
{
    std::uint32_t words[3] = {};
};

inline CQelArchive& operator<<(CQelArchive& archive, const ReservedWords& reserved)
{
    archive.Write(&reserved, sizeof(reserved));
    return archive;
}

} // namespace qel
