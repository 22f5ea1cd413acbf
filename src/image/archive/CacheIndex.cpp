#include "image/archive/CacheIndex.h"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <vector>

namespace qel {

namespace {

constexpr Schema kPlainSchema{1};
constexpr Schema kTrackingSchema{2};
constexpr std::uint32_t kReserved = 0;

std::int32_t CountOf(const auto& collection)
{
    return static_cast<std::int32_t>(collection.size());
}

} // namespace

KeySet CacheIndex::Unmentioned() const
{
    // Usually every image is mentioned: a sorted list of those costs one block, where copying the images and
    // erasing the mentioned ones would give back a node of the heap for each.
    std::vector<GUID> mentioned;
    for (const auto& [root, used] : dependencies) {
        mentioned.push_back(root);
        mentioned.insert(mentioned.end(), used.begin(), used.end());
    }
    std::ranges::sort(mentioned, GuidOrder());
    KeySet keys;
    std::ranges::set_difference(images, mentioned, std::inserter(keys, keys.end()), GuidOrder());
    return keys;
}

CacheIndex ReadIndex(CQelArchive& archive)
{
    CacheIndex index;
    index.tracksDependencies = ReadFrameworkSchema(archive, kTrackingSchema) == kTrackingSchema.version;
    archive.ReadDword();
    for (std::int32_t images = archive.ReadLong(); images > 0; --images) {
        const GUID key = archive.ReadGuid();
        archive.ReadDword();
        // They were written in order, so each goes at the end without a search.
        const std::size_t before = index.images.size();
        index.images.emplace_hint(index.images.end(), key);
        if (index.images.size() == before)
            throw CQelOleException(E_INVALIDARG);
    }

    for (std::int32_t records = index.tracksDependencies ? archive.ReadLong() : 0; records > 0; --records) {
        const GUID root = archive.ReadGuid();
        const std::int32_t count = archive.ReadLong();
        // A record without images gives no entry, so that the index is written back as it was read.
        if (count <= 0)
            continue;
        std::vector<GUID>& used = index.dependencies[root];
        for (std::int32_t left = count; left > 0; --left)
            used.push_back(archive.ReadGuid());
        // A root may be recorded twice, and an image twice in a record.
        std::ranges::sort(used, GuidOrder());
        used.erase(std::ranges::unique(used).begin(), used.end());
    }
    return index;
}

void WriteIndex(CQelArchive& archive, const CacheIndex& index, const KeySet& leftOut)
{
    const auto listed = [&](const GUID& key) { return !leftOut.contains(key); };
    archive << (index.tracksDependencies ? kTrackingSchema : kPlainSchema) << kReserved
            << static_cast<std::int32_t>(std::ranges::count_if(index.images, listed));
    for (const GUID& key : index.images | std::views::filter(listed))
        archive << key << kReserved;
    if (!index.tracksDependencies)
        return;

    archive << CountOf(index.dependencies);
    for (const auto& [root, used] : index.dependencies) {
        archive << root << CountOf(used);
        for (const GUID& key : used)
            archive << key;
    }
}

} // namespace qel
