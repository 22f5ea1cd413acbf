#pragma once

#include "image/archive/Keys.h"

#include <cstdint>
#include <vector>

namespace qel {

/// Which image of a cache owns each element name. Some pairs of keys give one name, and only one of them can
/// have it: of the stored images the first in order, and otherwise the first that is written.
///
/// A name is held as a 64-bit digest in one open table: a block for them all, where a tree would take two for
/// each and a walk through scattered nodes to find one. The rare names whose digests meet are told apart by
/// their characters, found again from the keys.
class ImageNames
{
public:
    ImageNames() = default;
    /// Of a stored index's images.
    explicit ImageNames(const KeySet& stored);

    /// Whether another of the `images`, which hold those given so far, owns the name that `key` gives.
    /// `listed` tells whether the key is among them.
    bool IsTaken(const GUID& key, bool listed, const ImageStreamName& name, const KeySet& images) const;
    /// For a key that has just joined the images.
    void Add(const ImageStreamName& name);

private:
    bool HasDigest(std::uint64_t digest) const;
    void Insert(std::uint64_t digest);

    /// Zero marks a free slot. There are always some.
    std::vector<std::uint64_t> m_slots;
    std::size_t m_count = 0;
    /// Stored images whose names others own.
    KeySet m_disowned;
};

} // namespace qel
