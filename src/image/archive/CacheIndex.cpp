/*
 * Reads and writes the index of a cache and tells which of its images no dependency record names.
 * ReadIndex and WriteIndex go through the same fields in the same order, so a change to one needs
 * the matching change in the other. The schema decides whether dependency records follow the
 * images, and tracksDependencies carries that choice from reading to writing.
 */
#include "image/archive/CacheIndex.h"

#include <algorithm>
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
    // Usually every image is mentioned: a sorted list of those costs one block.
    std::vector<GUID> mentioned;
    dependencies.ForEach([&](const GUID& root, const std::vector<GUID>& used) {
        mentioned.push_back(root);
        mentioned.insert(mentioned.end(), used.begin(), used.end());
    });
    // The order must be the one that binary_search uses below, or mentioned images would be
    // missed.
    std::ranges::sort(mentioned, GuidOrder());
    KeySet keys;
    images.ForEach([&](const GUID& key, NoValue) {
        if (!std::ranges::binary_search(mentioned, key, GuidOrder()))
            keys.insert(key);
    });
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
        // An image listed twice fails the whole read, whereas repeats in the dependency records
        // are merged.
        if (!index.images.Insert(key).second)
            throw CQelOleException(E_INVALIDARG);
    }

    for (std::int32_t records = index.tracksDependencies ? archive.ReadLong() : 0; records > 0; --records) {
        const GUID root = archive.ReadGuid();
        const std::int32_t count = archive.ReadLong();
        // A record without images gives no entry, so that the index is written back as it was read.
        if (count <= 0)
            continue;
        std::vector<GUID>& used = *index.dependencies.Insert(root).first;
        for (std::int32_t left = count; left > 0; --left)
            used.push_back(archive.ReadGuid());
        // A root may be recorded twice, and an image twice in a record.
        std::ranges::sort(used, GuidOrder());
        // unique drops only neighbours, so the sort comes first: records {B, A} and {A, C} of one
        // root end as {A, B, C}.
        used.erase(std::ranges::unique(used).begin(), used.end());
    }
    return index;
}

void WriteIndex(CQelArchiveMemory& archive, const CacheIndex& index, const KeySet& leftOut)
{
    std::vector<GUID> listed = index.images.SortedKeys();
    std::erase_if(listed, [&](const GUID& key) { return leftOut.contains(key); });
    constexpr std::size_t kHead = sizeof(std::uint16_t) + 2 * sizeof(std::uint32_t);
    constexpr std::size_t kImage = sizeof(GUID) + sizeof(kReserved);
    // The head takes 2 + 8 = 10 bytes and an image 16 + 4 = 20. Two images and one root that uses
    // two give 10 + 40 + 4 + 16 + 4 + 32 = 106.
    std::size_t size = kHead + kImage * listed.size() + sizeof(std::int32_t);
    index.dependencies.ForEach([&](const GUID&, const std::vector<GUID>& used) {
        size += sizeof(GUID) + sizeof(std::int32_t) + sizeof(GUID) * used.size();
    });
    archive.Reserve(size);

    archive << (index.tracksDependencies ? kTrackingSchema : kPlainSchema) << kReserved << CountOf(listed);
    for (const GUID& key : listed)
        archive << key << kReserved;
    // ReadIndex reads no record count under the plain schema, so not even a zero is written.
    if (!index.tracksDependencies)
        return;

    archive << CountOf(index.dependencies);
    for (const GUID& root : index.dependencies.SortedKeys()) {
        const std::vector<GUID>& used = *index.dependencies.Find(root);
        archive << root << CountOf(used);
        for (const GUID& key : used)
            archive << key;
    }
}

} // namespace qel
