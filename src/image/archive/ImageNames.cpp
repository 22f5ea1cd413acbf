#include "image/archive/ImageNames.h"

#include <algorithm>
#include <utility>

namespace qel {

namespace {

constexpr std::size_t kFirstSlots = 64;

/// FNV-1a, never zero.
std::uint64_t DigestOf(const ImageStreamName& name)
{
    std::uint64_t digest = 0xCBF29CE484222325;
    for (const char c : name)
        digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001B3;
    return digest == 0 ? 1 : digest;
}

/// The first slot to try. The low bits of the digest depend on the low bits of the characters alone.
std::size_t HomeOf(std::uint64_t digest, std::size_t mask)
{
    return static_cast<std::size_t>(digest ^ (digest >> 32)) & mask;
}

} // namespace

ImageNames::ImageNames(const KeySet& stored)
{
    std::vector<std::pair<ImageStreamName, GUID>> named;
    named.reserve(stored.size());
    for (const GUID& key : stored)
        named.emplace_back(ImageStreamNameOf(key), key);
    // The keys come in order, and a stable sort keeps the first of each name in front.
    std::ranges::stable_sort(named, {}, &std::pair<ImageStreamName, GUID>::first);
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (i > 0 && named[i].first == named[i - 1].first)
            m_disowned.insert(named[i].second);
        else
            Insert(DigestOf(named[i].first));
    }
}

bool ImageNames::IsTaken(const GUID& key, bool listed, const ImageStreamName& name,
                         const KeySet& images) const
{
    if (listed)
        return m_disowned.contains(key);
    if (!HasDigest(DigestOf(name)))
        return false;
    return std::ranges::any_of(images, [&](const GUID& other) { return ImageStreamNameOf(other) == name; });
}

void ImageNames::Add(const ImageStreamName& name)
{
    Insert(DigestOf(name));
}

bool ImageNames::HasDigest(std::uint64_t digest) const
{
    if (m_slots.empty())
        return false;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = HomeOf(digest, mask);; slot = (slot + 1) & mask) {
        if (m_slots[slot] == digest)
            return true;
        if (m_slots[slot] == 0)
            return false;
    }
}

void ImageNames::Insert(std::uint64_t digest)
{
    if (HasDigest(digest))
        return;
    // At most half full, so that a search ends soon.
    if (2 * (m_count + 1) > m_slots.size()) {
        std::vector<std::uint64_t> old(std::max(kFirstSlots, 2 * m_slots.size()));
        std::swap(old, m_slots);
        m_count = 0;
        for (const std::uint64_t kept : old) {
            if (kept != 0)
                Insert(kept);
        }
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = HomeOf(digest, mask);
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = digest;
    ++m_count;
}

} // namespace qel
