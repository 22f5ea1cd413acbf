/*
 * Settles which key owns an element name when several keys give the same one. The constructor
 * decides for stored images; for a new image, IsTaken has to be asked before the key joins the
 * images and Add records its name, or the key would meet its own name.
 */
#include "image/archive/ImageNames.h"

#include <algorithm>
#include <utility>

namespace qel {

namespace {

/// FNV-1a.
std::uint64_t DigestOf(const ImageStreamName& name)
{
    std::uint64_t digest = 0xCBF29CE484222325;
    for (const char c : name)
        digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001B3;
    return digest;
}

} // namespace

ImageNames::ImageNames(const std::vector<GUID>& stored)
{
    std::vector<std::pair<ImageStreamName, GUID>> named;
    named.reserve(stored.size());
    for (const GUID& key : stored)
        named.emplace_back(ImageStreamNameOf(key), key);
    // The keys come in order, and a stable sort keeps the first of each name in front.
    std::ranges::stable_sort(named, {}, &std::pair<ImageStreamName, GUID>::first);
    for (std::size_t i = 0; i < named.size(); ++i) {
        // If A, B and C give X, Y and X, they sort as A, C, B, and C is disowned.
        if (i > 0 && named[i].first == named[i - 1].first)
            m_disowned.Insert(named[i].second);
        else
            m_digests.Insert(DigestOf(named[i].first));
    }
}

bool ImageNames::IsTaken(const GUID& key, bool listed, const ImageStreamName& name,
                         const KeyHashSet& images) const
{
    if (listed)
        return m_disowned.contains(key);
    if (!m_digests.contains(DigestOf(name)))
        return false;
    // Equal digests do not prove equal names, so the names themselves are compared.
    return images.AnyOf([&](const GUID& other) { return ImageStreamNameOf(other) == name; });
}

void ImageNames::Add(const ImageStreamName& name)
{
    m_digests.Insert(DigestOf(name));
}

} // namespace qel
