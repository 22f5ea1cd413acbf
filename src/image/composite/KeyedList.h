#pragma once

#include "foundation/ItemKey.h"
#include "framework/ComError.h"

#include <qel/Image.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace qel {

/// An image that a composite keeps without showing it.
struct CQelCompositeLookup
{
    CQelItemKey key;
    std::string name;
    ComPtr<IQelImage> image; ///< may be null
};

/// An image that a composite shows. Frame and clip lie in the composite's own space.
struct CQelCompositeItem : CQelCompositeLookup
{
    CQelFrame frame;
    CQelClip clip;
};

/// The items or the lookups of a composite, and the rules by which a key designates them.
///
/// Letting go of an image may run a host's code, so records are destroyed only once the list is whole again.
template <class Record>
class KeyedList
{
public:
    using Records = std::vector<std::shared_ptr<Record>>;

    std::size_t size() const { return m_records.size(); }
    Record& operator[](std::size_t position) const { return *m_records[position]; }

    /// The records as they stand, for a walk during which a sink or a callback may edit the list.
    Records Snapshot() const { return m_records; }

    /// The first position from `start` on that a key designates.
    std::optional<std::size_t> FindKey(const CQelItemKey& key, std::size_t start = 0) const
    {
        if (key.GetKind() == CQelItemKey::Kind::Index) {
            const auto position = static_cast<std::size_t>(key.Index());
            return position >= start && position < size() ? std::optional(position) : std::nullopt;
        }
        for (std::size_t i = start; key.Object() && i < size(); ++i) {
            if (SameObject(m_records[i]->image.Get(), key.Object()))
                return i;
        }
        for (std::size_t i = start; i < size(); ++i) {
            if (m_records[i]->key == key)
                return i;
        }
        return std::nullopt;
    }

    /// The first position that a key designates; raises "IdentifierNotExist" when there is none.
    std::size_t PositionOf(const CQelItemKey& key, Where where = Where::current()) const
    {
        if (const auto position = FindKey(key))
            return *position;
        throw CQelImageException(ImageError::IdentifierNotExist, where);
    }

    Record& At(const CQelItemKey& key, Where where = Where::current()) const
    {
        return *m_records[PositionOf(key, where)];
    }

    /// Every record that a key designates, in list order.
    Records FindAll(const CQelItemKey& key) const
    {
        Records found;
        for (auto position = FindKey(key); position; position = FindKey(key, *position + 1))
            found.push_back(m_records[*position]);
        return found;
    }

    void Insert(std::size_t position, Record record)
    {
        m_records.insert(m_records.begin() + position, std::make_shared<Record>(std::move(record)));
    }

    void Swap(std::size_t a, std::size_t b) { std::swap(m_records[a], m_records[b]); }

    /// The records in between move up or down by one.
    void Move(std::size_t from, std::size_t to)
    {
        const auto at = m_records.begin();
        if (from < to)
            std::rotate(at + from, at + from + 1, at + to + 1);
        else
            std::rotate(at + to, at + from, at + from + 1);
    }

    void RemoveAt(std::size_t position)
    {
        const auto removed = std::move(m_records[position]);
        m_records.erase(m_records.begin() + position);
    }

    /// Both answer whether there was anything to remove.
    bool RemoveAll(const CQelItemKey& key)
    {
        Records removed;
        for (auto position = FindKey(key); position; position = FindKey(key)) {
            removed.push_back(m_records[*position]);
            RemoveAt(*position);
            // The record that has moved up into an index was not meant.
            if (key.GetKind() == CQelItemKey::Kind::Index)
                break;
        }
        return !removed.empty();
    }
    bool Clear() { return !std::exchange(m_records, {}).empty(); }

private:
    Records m_records;
};

using CQelCompositeItemArray = KeyedList<CQelCompositeItem>;
using CQelCompositeLookupArray = KeyedList<CQelCompositeLookup>;

} // namespace qel
