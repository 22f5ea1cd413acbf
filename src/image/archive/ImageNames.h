#pragma once

#include "image/archive/KeyTable.h"
#include "image/archive/Keys.h"

#include <cstdint>
#include <vector>

namespace qel {

/// Which image of a cache owns each element name. Some pairs of keys give one name, and only one of them can
/// have it: of the stored images the first in order, and otherwise the first that is written.
///
/// A name is held as a 64-bit digest in one open table. The rare names whose digests meet are told apart by
/// their characters, found again from the keys.
class ImageNames
{
public:
    ImageNames() = default;
    /// Of a stored index's images, in order.
    explicit ImageNames(const std::vector<GUID>& stored);

    /// Whether another of the `images`, which hold those given so far, owns the name that `key` gives.
    /// `listed` tells whether the key is among them.
    bool IsTaken(const GUID& key, bool listed, const ImageStreamName& name, const KeyHashSet& images) const;
    /// For a key that has just joined the images.
    void Add(const ImageStreamName& name);

private:
    /// The low bits of an FNV digest depend on the low bits of the characters alone.
    struct Spread
    {
        std::size_t operator()(std::uint64_t digest) const
        {
            return static_cast<std::size_t>(digest ^ (digest >> 32));
        }
    };

    OpenTable<std::uint64_t, NoValue, Spread> m_digests;
    /// Stored images whose names others own.
    KeyHashSet m_disowned;
};

} // namespace qel
