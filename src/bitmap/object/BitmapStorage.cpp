// The two stored forms of a bitmap. They hold the same fields: the storage form gives the images and the
// tasks streams of their own, and the single-stream form has them inline.

#include "bitmap/Bitmap.h"

#include "bitmap/object/BitmapData.h"
#include "foundation/ArchiveMemory.h"
#include "foundation/ArchiveStream.h"
#include "foundation/Replacement.h"

namespace qel {

namespace {

// A record takes the oldest version that can hold it, so that older readers get as far as possible.
constexpr Schema kPlain{1};
// This number alone says that tasks follow. From version 3 on, a flag word says so instead.
constexpr Schema kWithTasks{2};
constexpr Schema kWithFlags{3};
constexpr Schema kWithPrimatte{4};
constexpr Schema kWithSamples{5};
/// Of the word that the stream operators put before the record.
constexpr Schema kEnvelope{1};

// These bits are stored, so a value that is in use must keep its meaning.
constexpr std::uint32_t kHasTasks = 0x1;
constexpr std::uint32_t kHasColorSpace = 0x2;
// Stand between the schema and the head in the attributes stream, as zeros that the reader passes
// over. The single-stream form has none.
constexpr int kReservedValues = 3;

constexpr const wchar_t* kAttributesStream = L"Bitmap@Attributes";
constexpr const wchar_t* kTasksStream = L"Tasks";

/// One of the four images.
struct Slot
{
    // Stored in the head of the record, so the bits must not be renumbered.
    std::uint32_t presentFlag;
    const wchar_t* stream;
    bool isFinal;
    bool isMask;

    CQelBitmapHandle& Of(CQelBitmapData& data) const
    {
        // Asked for without an update, because writing a slot must not end a suspension or run
        // tasks after the writer has settled what the record holds.
        MaskedImage& pair = isFinal ? data.Final(false) : data.Draft();
        return isMask ? pair.mask : pair.image;
    }
};

constexpr Slot kFinal{0x1, L"Bitmap@Final", true, false};
constexpr Slot kDraft{0x2, L"Bitmap@Draft", false, false};
constexpr Slot kFinalMask{0x4, L"Bitmap@FinalMask", true, true};
constexpr Slot kDraftMask{0x8, L"Bitmap@DraftMask", false, true};
// The single-stream form writes the images in this order with nothing to name them, so the order
// is part of the format. A presence word of 0x5 means the final image followed by its mask.
constexpr Slot kSlots[] = {kFinal, kDraft, kFinalMask, kDraftMask};

/// The length of each stream that belongs to the images, and a hash of its beginning.
std::vector<std::size_t> FingerprintOf(const ReplacedRecord& storage)
{
    constexpr std::uint32_t kSampleSize = 64 * 1024;
    std::vector<std::size_t> fingerprint;
    std::string sample(kSampleSize, '\0');
    for (const wchar_t* name :
         {kFinal.stream, kDraft.stream, kFinalMask.stream, kDraftMask.stream, kTasksStream}) {
        // A stream that is absent adds nothing, so two streams give four values.
        if (const auto stream = storage.FindStream(name)) {
            const std::uint32_t count = stream->Read(sample.data(), kSampleSize);
            // Good for comparison within one run of the program only, since std::hash may give
            // other values in the next. The fingerprint is therefore kept in memory and not
            // written to the record.
            fingerprint.push_back(std::hash<std::string_view>()({sample.data(), count}));
            // The end position is the length. The seek has to follow the read, which takes its
            // sample from the beginning.
            fingerprint.push_back(stream->Seek(0, SeekOrigin::End));
        }
    }
    return fingerprint;
}

// Settles at construction what the record will hold, so that its version, presence word, images
// and tasks agree in both stored forms. It only refers to the data, which must outlive it and stay
// unchanged while it writes.
class RecordWriter
{
public:
    /// Tasks that are not suspended run before anything is written.
    RecordWriter(CQelBitmapData& data, CQelBitmapCallbacks& callbacks) : m_data(data), m_callbacks(callbacks)
    {
        // Has to come before the slots are looked at, as a task may change the images and masks.
        data.FlushTasks();
        // After the flush only a suspended bitmap can still have tasks waiting. It counts as
        // having tasks even if its list is empty.
        m_hasTasks = data.IsSuspended();
        for (const Slot& slot : kSlots) {
            // A keyed mask is built again on demand.
            if (slot.Of(data).IsValid() && !(slot.isMask && data.mask.type == QelMaskPrimatte))
                m_present |= slot.presentFlag;
        }
    }

    /// For a record whose images and tasks are in the storage already.
    RecordWriter(CQelBitmapData& data, CQelBitmapCallbacks& callbacks, const StoredImages& stored)
        : m_data(data), m_callbacks(callbacks), m_hasTasks(stored.hasTasks), m_present(stored.presentFlags)
    {
    }

    // Tested from the newest version down, since a newer one can also hold what the older ones do.
    // A bitmap with samples, tasks and a color space gets 5, and its flag word tells of the other
    // two; one with tasks alone gets 2.
    Schema GetSchema() const
    {
        if (!m_data.mask.samples.IsEmpty())
            return kWithSamples;
        if (m_data.mask.type == QelMaskPrimatte)
            return kWithPrimatte;
        if (HasColorSpace())
            return kWithFlags;
        return m_hasTasks ? kWithTasks : kPlain;
    }

    bool Has(const Slot& slot) const { return (m_present & slot.presentFlag) != 0; }
    bool HasTasks() const { return m_hasTasks; }

    // The order of the fields must match RecordReader::ReadHead.
    void WriteHead(CQelArchive& archive) const
    {
        archive << m_data.reservedWord;
        for (const SIZE& size : {m_data.rememberedDraftSize, m_data.rememberedFinalSize})
            archive << size.cx << size.cy;
        archive << m_present;
    }

    void WriteImage(CQelArchive& archive, const Slot& slot) const
    {
        // Only the final image itself reports through the callbacks. Masks are written with a
        // quality of 0, whatever the bitmap's own is.
        const bool reports = slot.isFinal && !slot.isMask;
        slot.Of(m_data).Write(reports ? &m_callbacks : nullptr, archive, m_data.compress,
                              slot.isMask ? 0 : m_data.quality);
    }

    void WriteSettings(CQelArchive& archive) const
    {
        archive << m_data.draftEnabled << m_data.draftMemoryBudget << m_data.draftBitsPerPixel;
        m_data.mask.Write(archive, m_data.compress);
    }

    void WriteFlagsAndSamples(CQelArchive& archive) const
    {
        if (GetSchema().version >= kWithFlags.version)
            archive << ((m_hasTasks ? kHasTasks : 0) | (HasColorSpace() ? kHasColorSpace : 0));
        if (GetSchema().version == kWithSamples.version)
            m_data.mask.samples.Write(archive);
    }

    // Kept apart from the flags because the tasks lie between the two in the single-stream form.
    void WriteColorSpace(CQelArchive& archive) const
    {
        if (HasColorSpace())
            archive << m_data.colorSpace;
    }

private:
    bool HasColorSpace() const { return m_data.colorSpace != GUID_NULL; }

    CQelBitmapData& m_data;
    CQelBitmapCallbacks& m_callbacks;
    bool m_hasTasks;
    std::uint32_t m_present = 0;
};

/// What a record does not carry keeps the value that it has in the data.
class RecordReader
{
public:
    RecordReader(CQelBitmapData& data, bool loadNow) : m_data(data), m_loadNow(loadNow)
    {
        // Emptied first, since only the wanted slots are read and an old image would otherwise
        // outlive the load.
        data.Final() = {};
        data.Draft() = {};
        data.finalGivenUp = false;
    }

    std::uint32_t PresentFlags() const { return m_present; }
    bool Has(const Slot& slot) const { return (m_present & slot.presentFlag) != 0; }
    // Without `loadNow` the final image and its mask are passed over, while the draft and its mask
    // are still read.
    bool Wants(const Slot& slot) const { return Has(slot) && (m_loadNow || !slot.isFinal); }
    // From version 3 on, the answer is right only after ReadFlagsAndSamples, because the flags are
    // 0 until then.
    bool HasTasks() const { return m_version == kWithTasks.version || (m_flags & kHasTasks) != 0; }

    void ReadSchema(CQelArchive& archive) { m_version = ReadFrameworkSchema(archive, kWithSamples); }

    void ReadHead(CQelArchive& archive)
    {
        archive >> m_data.reservedWord;
        for (SIZE* size : {&m_data.rememberedDraftSize, &m_data.rememberedFinalSize})
            archive >> size->cx >> size->cy;
        archive >> m_present;
    }

    void ReadImage(CQelArchive& archive, const Slot& slot) const
    {
        if (slot.isFinal)
            slot.Of(m_data).ReadDeferred(archive);
        else
            slot.Of(m_data).Read(nullptr, archive);
    }

    // Needs the presence word, so ReadHead must have run. A word of 0x2 or 0xA is a draft without
    // a final image and turns `keepFinal` off even when everything is loaded now.
    void ReadSettings(CQelArchive& archive) const
    {
        archive >> m_data.draftEnabled >> m_data.draftMemoryBudget >> m_data.draftBitsPerPixel;
        // Were a lone draft to expect its final image, it would answer a size of 0 and draw nothing.
        if (!m_loadNow || (Has(kDraft) && !Has(kFinal)))
            m_data.keepFinal = false;
        m_data.mask.Read(archive);
    }

    void ReadFlagsAndSamples(CQelArchive& archive)
    {
        if (m_version >= kWithFlags.version)
            archive >> m_flags;
        if (m_version == kWithSamples.version)
            m_data.mask.samples.Read(archive);
    }

    void ReadColorSpace(CQelArchive& archive) const
    {
        // The flags stay 0 for versions 1 and 2, so nothing is read for them.
        if (m_flags & kHasColorSpace)
            archive >> m_data.colorSpace;
    }

private:
    CQelBitmapData& m_data;
    bool m_loadNow;
    int m_version = 0;
    std::uint32_t m_present = 0;
    std::uint32_t m_flags = 0;
};

void ReadSingleStream(CQelBitmapData& data, CQelArchive& archive, bool loadNow)
{
    RecordReader reader(data, loadNow);
    reader.ReadSchema(archive);
    reader.ReadHead(archive);
    for (const Slot& slot : kSlots) {
        // An unwanted image must still be skipped, or the settings would be read from the middle
        // of its data.
        if (reader.Wants(slot))
            reader.ReadImage(archive, slot);
        else if (reader.Has(slot))
            CQelBitmapHandle::SkipStream(archive);
    }
    reader.ReadSettings(archive);
    reader.ReadFlagsAndSamples(archive);
    if (reader.HasTasks())
        data.LoadTasks(archive);
    reader.ReadColorSpace(archive);
}

void ReadAttributesHead(RecordReader& reader, CQelArchive& attributes)
{
    reader.ReadSchema(attributes);
    for (int i = 0; i < kReservedValues; ++i)
        attributes.ReadDword();
    reader.ReadHead(attributes);
}

void ReadStorage(CQelBitmapData& data, const ReplacedRecord& storage, bool loadNow)
{
    RecordReader reader(data, loadNow);
    const auto attributes = storage.OpenStream(kAttributesStream);
    ReadAttributesHead(reader, *attributes);
    reader.ReadSettings(*attributes);
    // The order is free here, since each image has a stream of its own.
    for (const Slot& slot : {kDraft, kDraftMask, kFinal, kFinalMask}) {
        // The presence word decides, not the streams: one that is left from an earlier record is
        // not opened.
        if (reader.Wants(slot))
            reader.ReadImage(*storage.OpenStream(slot.stream), slot);
    }
    reader.ReadFlagsAndSamples(*attributes);
    if (reader.HasTasks())
        data.LoadTasks(*storage.OpenStream(kTasksStream));
    reader.ReadColorSpace(*attributes);
    // Lets a later save recognize these streams and leave them in place instead of losing the
    // final image.
    if (reader.Has(kFinal) && data.IsFinalMissing())
        data.storedImages = {reader.PresentFlags(), reader.HasTasks(), FingerprintOf(storage)};
}

/// The attributes decide, since the streams of an earlier record stay behind.
bool HoldsFinalImage(IStorage& storage)
{
    const auto attributes = FindStream(storage, kAttributesStream);
    if (!attributes)
        return false;
    // The reader puts what it finds into its data, so a temporary one takes it and the bitmap's
    // own state is left alone.
    CQelBitmapData stored;
    RecordReader reader(stored, false);
    ReadAttributesHead(reader, *attributes);
    return reader.Has(kFinal);
}

/// They are put together in memory, so that a mask source which cannot be encoded leaves the old ones.
void WriteAttributes(const RecordWriter& writer, Replacement& storage)
{
    CQelArchiveMemory attributes;
    attributes << writer.GetSchema();
    for (int i = 0; i < kReservedValues; ++i)
        attributes << std::uint32_t{0};
    writer.WriteHead(attributes);
    writer.WriteSettings(attributes);
    writer.WriteFlagsAndSamples(attributes);
    writer.WriteColorSpace(attributes);
    storage.CreateStream(kAttributesStream)->WriteBlock(attributes.Data());
}

} // namespace

void CQelBitmap::Save(CQelArchive& archive)
{
    const Access data = Read();
    // Made before the first byte is written, since its constructor may run tasks that change the
    // sizes and images.
    const RecordWriter writer(*data, m_callbacks);
    archive << writer.GetSchema();
    writer.WriteHead(archive);
    for (const Slot& slot : kSlots) {
        if (writer.Has(slot))
            writer.WriteImage(archive, slot);
    }
    writer.WriteSettings(archive);
    writer.WriteFlagsAndSamples(archive);
    if (writer.HasTasks())
        data->SaveTasks(archive);
    writer.WriteColorSpace(archive);
}

void CQelBitmap::Load(CQelArchive& archive, bool loadNow)
{
    const Access data = Replace();
    ReadSingleStream(*data, archive, loadNow);
    // Tasks that are suspended go on waiting.
    data->FlushTasks();
}

void CQelBitmap::SaveToStorage(IStorage* storage)
{
    if (!storage)
        throw FrameworkOleException(E_NOINTERFACE);
    Replacement replacement(*storage, StreamNames());
    SaveToStorage(replacement);
    // Reached only when every stream has been written; an exception on the way skips it.
    replacement.Commit();
}

void CQelBitmap::SaveToStorage(Replacement& replacement)
{
    IStorage& storage = replacement.Storage();
    const Access data = Read();
    if (data->IsFinalMissing() && HoldsFinalImage(storage)) {
        // That may be the only copy of the photograph, and it can stay only under the draft that shows it.
        const ReplacedRecord record(storage, kAttributesStream);
        // An edit since the load has cleared `storedImages`, and then the stored final image no
        // longer belongs to this draft.
        if (!data->storedImages || data->storedImages->fingerprint != FingerprintOf(record))
            throw CQelOleException(QelErrorFinalImageMissing);
        // Only the attributes are written, with the flags the record had at loading. If it held
        // 0x3 and just the draft was loaded, 0x3 is written again, so the untouched final stream
        // still counts as present.
        return WriteAttributes({*data, m_callbacks, *data->storedImages}, replacement);
    }

    const RecordWriter writer(*data, m_callbacks);
    WriteAttributes(writer, replacement);
    for (const Slot& slot : kSlots) {
        if (writer.Has(slot))
            writer.WriteImage(*replacement.CreateStream(slot.stream), slot);
    }
    if (writer.HasTasks())
        data->SaveTasks(*replacement.CreateStream(kTasksStream));
}

// Must list each stream that a save can create, since the replacement is set up with these names.
std::vector<std::wstring> CQelBitmap::StreamNames()
{
    std::vector<std::wstring> names = {kAttributesStream};
    for (const Slot& slot : kSlots)
        names.push_back(slot.stream);
    names.push_back(kTasksStream);
    return names;
}

void CQelBitmap::LoadFromStorage(IUnknown* storage, LoadListener& owningImage, bool loadNow)
{
    const auto source = Query<IStorage>(storage);
    if (!source)
        throw FrameworkOleException(E_NOINTERFACE);
    LoadFromStorage(ReplacedRecord(*source, kAttributesStream), owningImage, loadNow);
}

void CQelBitmap::LoadFromStorage(const ReplacedRecord& record, LoadListener& owningImage, bool loadNow)
{
    // Held from the reading to the last task, so that no other thread gets in between.
    const Lock lock(m_mutex);
    ReadStorage(*Replace(), record, loadNow);
    owningImage.FireLoaded();
    // The listener is told before the waiting tasks run. The data is fetched again, since the
    // listener may have caused it to be replaced.
    Read()->FlushTasks();
}

CQelArchive& operator<<(CQelArchive& archive, CQelBitmap& bitmap)
{
    // Save and Load know nothing of this word, so what is written here has to be read with the
    // operator below.
    archive << kEnvelope;
    bitmap.Save(archive);
    return archive;
}

CQelArchive& operator>>(CQelArchive& archive, CQelBitmap& bitmap)
{
    ReadFrameworkSchema(archive, kEnvelope);
    // The tasks are left to wait until the final image is needed.
    ReadSingleStream(*bitmap.Replace(), archive, true);
    return archive;
}

} // namespace qel
