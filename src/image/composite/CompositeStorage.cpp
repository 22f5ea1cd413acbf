/*
 * Saves a composite as one attributes stream and up to two streams of entries, and reads them
 * back. The attributes hold two counts, which tell Load whether to open a list's stream and how
 * many entries to take from it. An image goes into the cache, and its entry keeps only the key to
 * fetch it by. Values are read in the order in which they were written, so writers and readers
 * have to change together.
 */
#include "foundation/ArchiveMemory.h"
#include "foundation/Replacement.h"
#include "image/base/ContextPersistence.h"
#include "image/composite/CompositeImage.h"

namespace qel {

namespace {

constexpr wchar_t kAttributesStream[] = L"Composite@Attributes";
constexpr wchar_t kItemsStream[] = L"Composite@Items";
constexpr wchar_t kLookupsStream[] = L"Composite@Lookups";

constexpr Schema kSchema{2};
// Attributes of schema 1 carry no object ID, so Load goes straight on to the reserved words.
constexpr int kIdentitySince = 2;
constexpr Schema kBlockSchema{1};
constexpr std::uint32_t kFrameLength = 48;
// This is written even when no frame follows the kind, so it cannot serve as a count of bytes to
// skip.
constexpr std::uint32_t kClipLength = 56;

/// Two words that open the attributes and every entry.
using Reserved = std::uint64_t;

void ReadBlockHead(CQelArchive& archive, std::uint32_t length)
{
    ReadSchema(archive, kBlockSchema);
    if (archive.ReadDword() != length)
        throw CQelArchiveException(ArchiveCause::BadSchema);
}

CQelArchive& operator<<(CQelArchive& archive, const CQelFrame& frame)
{
    archive << kBlockSchema << kFrameLength << frame.unit;
    for (const double value : {frame.x, frame.y, frame.width, frame.height, frame.rotation})
        WriteVersionedDouble(archive, value);
    return archive;
}

CQelArchive& operator>>(CQelArchive& archive, CQelFrame& frame)
{
    ReadBlockHead(archive, kFrameLength);
    archive >> frame.unit;
    for (double* value : {&frame.x, &frame.y, &frame.width, &frame.height, &frame.rotation})
        *value = ReadVersionedDouble(archive);
    return archive;
}

// The record has no place for the frames of an intersection.
CQelArchive& operator<<(CQelArchive& archive, const CQelClip& clip)
{
    archive << kBlockSchema << kClipLength << clip.kind;
    // Every kind but OneFrame is written as the kind alone. The reader has to make the same
    // choice, or it would take the next value in the stream for a frame.
    return clip.kind == QelClipKind::OneFrame ? archive << clip.frame : archive;
}

CQelArchive& operator>>(CQelArchive& archive, CQelClip& clip)
{
    ReadBlockHead(archive, kClipLength);
    archive >> clip.kind;
    return clip.kind == QelClipKind::OneFrame ? archive >> clip.frame : archive;
}

/// An item's entry is a lookup's with the frame and the clip before the image's key.
template <class Record>
constexpr bool kIsPlaced = std::is_same_v<Record, CQelCompositeItem>;

/// Stores the images of a list and writes its entries; answers their number.
template <class Record>
std::int32_t WriteEntries(CQelArchive& archive, const KeyedList<Record>& list, IUnknown& cache)
{
    // Storing an image may run a sink that edits the list. The snapshot keeps the walk steady, and
    // its size still equals the number of entries written.
    const auto records = list.Snapshot();
    for (const auto& record : records) {
        archive << Reserved{};
        record->key.Write(archive);
        archive << record->name;
        if constexpr (kIsPlaced<Record>)
            archive << record->frame << record->clip;
        archive << StoreInCache(cache, record->image.Get());
    }
    return records.size();
}

template <class Record>
Record ReadEntry(CQelArchive& archive, IUnknown& cache, BOOL loadNow)
{
    Record record;
    archive.ReadValue<Reserved>();
    record.key = CQelItemKey::Read(archive);
    archive >> record.name;
    if constexpr (kIsPlaced<Record>)
        archive >> record.frame >> record.clip;
    record.image = FetchFromCache(cache, archive.ReadGuid(), loadNow);
    return record;
}

} // namespace

void CQelCompositeImage::Save(IStorage& storage, IUnknown& cache)
{
    // The storage is left alone until the cache has taken every image: a sink may cancel the save of one.
    CQelArchiveMemory items;
    CQelArchiveMemory lookups;
    const std::int32_t itemCount = WriteEntries(items, m_items, cache);
    const std::int32_t lookupCount = WriteEntries(lookups, m_lookups, cache);

    // The attributes are built last because the counts are known only once both lists have been
    // written.
    CQelArchiveMemory attributes;
    attributes << kSchema << GetObjectID() << Reserved{};
    WriteTagsAndPlacement(attributes, TagForm::Plain);
    attributes << itemCount << lookupCount;

    Replacement replacement(storage, {kAttributesStream, kItemsStream, kLookupsStream});
    replacement.CreateStream(kAttributesStream)->WriteBlock(attributes.Data());
    // An empty list gets no stream. Load sees the count of 0 and does not ask for one.
    if (itemCount != 0)
        replacement.CreateStream(kItemsStream)->WriteBlock(items.Data());
    if (lookupCount != 0)
        replacement.CreateStream(kLookupsStream)->WriteBlock(lookups.Data());
    replacement.Commit();
    // This comes after Commit, so a save that raises on the way does not clear the modified mark.
    SetModified(false);
}

void CQelCompositeImage::Load(IStorage& storage, IUnknown& cache, BOOL loadNow)
{
    // The items go before the record is opened, so they are lost even when the storage then proves
    // unreadable.
    ClearItems();

    const ReplacedRecord record(storage, kAttributesStream);
    const auto attributes = record.OpenStream(kAttributesStream);
    if (ReadFrameworkSchema(*attributes, kSchema) >= kIdentitySince)
        SetObjectID(attributes->ReadGuid());
    attributes->ReadValue<Reserved>();
    ReadTagsAndPlacement(*attributes, TagForm::Plain);
    CentrePixelPosition();
    const std::int32_t itemCount = attributes->ReadLong();
    const std::int32_t lookupCount = attributes->ReadLong();

    if (itemCount != 0) {
        const auto items = record.OpenStream(kItemsStream);
        // Entries are added one by one: if the third of five raises, the first two stay and
        // FireLoaded is not reached.
        for (std::int32_t i = 0; i < itemCount; ++i)
            AddItem(ReadEntry<CQelCompositeItem>(*items, cache, loadNow));
    }
    if (lookupCount != 0) {
        const auto lookups = record.OpenStream(kLookupsStream);
        for (std::int32_t i = 0; i < lookupCount; ++i)
            AddLookup(ReadEntry<CQelCompositeLookup>(*lookups, cache, loadNow));
    }
    FireLoaded();
}

} // namespace qel
