#include "image/archive/CacheIndex.h"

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
    KeySet keys = images;
    for (const auto& [root, used] : dependencies) {
        keys.erase(root);
        for (const GUID& key : used)
            keys.erase(key);
    }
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
        if (!index.images.insert(key).second)
            throw CQelOleException(E_INVALIDARG);
    }

    for (std::int32_t records = index.tracksDependencies ? archive.ReadLong() : 0; records > 0; --records) {
        const GUID root = archive.ReadGuid();
        for (std::int32_t used = archive.ReadLong(); used > 0; --used)
            index.dependencies[root].insert(archive.ReadGuid());
    }
    return index;
}

void WriteIndex(CQelArchive& archive, const CacheIndex& index)
{
    archive << (index.tracksDependencies ? kTrackingSchema : kPlainSchema) << kReserved
            << CountOf(index.images);
    for (const GUID& key : index.images)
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
