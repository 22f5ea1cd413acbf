/*
 * Saves a container to a stream and reads it back. The child, the placeholder and the mask are put
 * into a cache, and the record holds their keys. Save builds the record in memory through
 * WriteRecord before it touches the stream, while Load reads straight from the stream through
 * ReadRecord. Both of these are virtual, so a derived class can wrap the record in its own data.
 * The fields carry no names, so reading must follow the order of writing exactly.
 */
#include "foundation/ArchiveMemory.h"
#include "foundation/ArchiveStream.h"
#include "image/base/BitmapObject.h"
#include "image/base/ContextPersistence.h"
#include "image/container/ImageContainer.h"

namespace qel {

namespace {

/// A record takes the oldest version that holds all of the container.
enum Version
{
    kWithoutIdentity = 1,
    kPlain = 2,
    kWithInlineMask = 3, // only read
    kWithPlaceholder = 4,
    kWithMaskKey = 5,
};

constexpr std::uint32_t kPlaceholderKeyFollows = 0x1;
// Understood when reading; WriteRecord does not set it.
constexpr std::uint32_t kInlineMaskFollows = 0x2;

constexpr Schema kBlockSchema{1};
// Taken from the struct in memory and compared when reading, so a change in the struct's size
// makes existing records unreadable.
constexpr std::uint32_t kLayoutLength = sizeof(CQelContainerLayout);

CQelArchive& operator<<(CQelArchive& archive, const CQelContainerLayout& layout)
{
    // The position writes its own block. The size is split in two, its unit and extent first and
    // its rotation in a block of its own, and the reader expects the same split.
    archive << kBlockSchema << kLayoutLength << layout.FitMode << layout.Position;
    archive << kBlockSchema << layout.Size.unit;
    WriteVersionedDouble(archive, layout.Size.width);
    WriteVersionedDouble(archive, layout.Size.height);
    archive << kBlockSchema;
    WriteVersionedDouble(archive, layout.Size.rotation);
    return archive;
}

/// The unit and the two values of a position or a size.
void ReadPair(CQelArchive& archive, QelUnit& unit, double& horizontal, double& vertical)
{
    ReadFrameworkSchema(archive, kBlockSchema);
    archive >> unit;
    horizontal = ReadVersionedDouble(archive);
    vertical = ReadVersionedDouble(archive);
}

CQelArchive& operator>>(CQelArchive& archive, CQelContainerLayout& layout)
{
    ReadFrameworkSchema(archive, kBlockSchema);
    if (archive.ReadDword() != kLayoutLength)
        throw CQelArchiveException(ArchiveCause::BadSchema);
    archive >> layout.FitMode;
    ReadPair(archive, layout.Position.unit, layout.Position.x, layout.Position.y);
    ReadPair(archive, layout.Size.unit, layout.Size.width, layout.Size.height);
    ReadFrameworkSchema(archive, kBlockSchema);
    layout.Size.rotation = ReadVersionedDouble(archive);
    return archive;
}

} // namespace

void CQelImageContainer::Save(IStream& stream, bool clearDirty, IUnknown& cache)
{
    WhileSaving([&] {
        // The stream is left alone until the cache has taken all that the record refers to.
        CQelArchiveMemory record;
        WriteRecord(record, cache);
        CQelArchiveStream(&stream).WriteBlock(record.Data());
        // Comes last, so that an exception on the way leaves the image marked as modified.
        if (clearDirty)
            SetModified(false);
    });
}

void CQelImageContainer::Load(IStream& stream, IUnknown& cache, BOOL loadNow)
{
    WhileLoading([&] {
        ReadRecord(stream, cache, loadNow);
        // Sent after the whole record is in, a derived class's part included, so that listeners
        // meet the finished image.
        FireLoaded();
    });
}

void CQelImageContainer::WriteRecord(CQelArchive& archive, IUnknown& cache)
{
    const GUID childKey = StoreInCache(cache, m_child.Get());
    const ComPtr<IQelImage> placeholder = GetPlaceholderImage();
    const GUID placeholderKey = StoreInCache(cache, placeholder.Get());
    // A mask decides first: with a mask the version is 5, with a placeholder alone 4, with neither
    // 2. A version 5 record may still hold a placeholder, which is why the flag tells of its key
    // and not the version.
    const Version version = m_mask.HasBitmap() ? kWithMaskKey : placeholder ? kWithPlaceholder : kPlain;

    archive << Schema{version} << GetObjectID() << (placeholder ? kPlaceholderKeyFollows : 0) << m_layoutMode;
    WriteTagsAndPlacement(archive, TagForm::WithEffects);
    archive << m_layout << childKey;
    if (placeholder)
        archive << placeholderKey;
    if (version == kWithMaskKey)
        archive << SaveMaskSlot(&cache);
}

void CQelImageContainer::ReadRecord(IStream& stream, IUnknown& cache, BOOL loadNow)
{
    CQelArchiveStream archive(&stream);
    const int version = ReadExactSchema(archive, Schema{kWithMaskKey});
    if (version > kWithoutIdentity)
        SetObjectID(archive.ReadGuid());
    const std::uint32_t flags = archive.ReadDword();
    const long layoutMode = archive.ReadLong();
    ReadTagsAndPlacement(archive, TagForm::WithEffects);
    archive >> m_layout;
    const GUID childKey = archive.ReadGuid();
    const GUID placeholderKey = flags & kPlaceholderKeyFollows ? archive.ReadGuid() : GUID_NULL;

    // The mask comes from the cache by key, or from a bitmap object inside the record itself, read
    // directly from the stream at the point the archive has reached. A record with neither empties
    // the slot, so that a mask from before the load does not stay.
    if (version == kWithMaskKey)
        LoadMaskSlot(archive.ReadGuid(), Query<IQelObjectCache>(&cache).Get());
    else if (version == kWithInlineMask || flags & kInlineMaskFollows)
        m_mask = CQelBitmapSlot(ReadBitmapObject(stream).Get());
    else
        m_mask = {};

    CentrePixelPosition();
    m_layoutMode = layoutMode;
    // The images are fetched after the stream has been read to the end of this record, as both
    // setters may reach code outside the container.
    SetChild(FetchFromCache(cache, childKey, loadNow).Get());
    SetPlaceholderImage(FetchFromCache(cache, placeholderKey, loadNow).Get());
}

} // namespace qel
