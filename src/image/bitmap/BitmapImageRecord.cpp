/*
 * Saves and loads a bitmap image in two forms: a storage with a settings stream beside the
 * bitmap's own streams, and one stream with everything in sequence. Both begin with the head,
 * whose version decides which display fields and bitmaps follow, so reading has to repeat the
 * order and the version tests of writing. The storage form puts the mask and the auxiliary bitmap
 * into the cache and records their keys, while the stream form writes them inline. All four
 * operations run between begin and end notices.
 */
#include "bitmap/Bitmap.h"
#include "foundation/ArchiveMemory.h"
#include "foundation/ArchiveStream.h"
#include "foundation/Replacement.h"
#include "framework/ComError.h"
#include "image/base/ContextPersistence.h"
#include "image/bitmap/BitmapImage.h"

#include <qel/ColorSpace.h>

namespace qel {

namespace {

constexpr wchar_t kSettingsStream[] = L"Bitmap@Settings";

/// Both forms take the oldest version that holds all of the image.
enum Version
{
    kWithoutIdentity = 1,
    kPlain = 2,
    kWithPanAndZoom = 3,
    kWithAspect = 4,
    kWithAuxBitmap = 5, // only read
    kWithBothBitmaps = 6,
};

constexpr std::uint32_t kReserved = 0;
constexpr std::uint32_t kAuxFollows = 0x1;
constexpr std::uint32_t kMaskFollows = 0x2;
constexpr Schema kBitmapSection{1};

void WriteDisplay(CQelArchive& archive, const DisplayBlock& display, int version)
{
    // The fields add up with the version: 2 writes none, 3 writes pan and zoom, 4 adds the aspect,
    // and 6 adds the lock. ReadDisplay makes the same tests in the same order.
    if (version >= kWithPanAndZoom)
        archive << display.panX << display.panY << display.zoom;
    if (version >= kWithAspect)
        archive << display.aspectWidth << display.aspectHeight;
    if (version >= kWithBothBitmaps)
        archive << display.aspectLock;
}

DisplayBlock ReadDisplay(CQelArchive& archive, int version)
{
    // Before the lock had a byte of its own, the aspect was stored only while it was locked.
    DisplayBlock display{.aspectLock = version >= kWithAspect};
    if (version >= kWithPanAndZoom)
        archive >> display.panX >> display.panY >> display.zoom;
    if (version >= kWithAspect)
        archive >> display.aspectWidth >> display.aspectHeight;
    if (version >= kWithBothBitmaps)
        archive >> display.aspectLock;
    return display;
}

/// A bitmap's record holds only an identifier for its colour space. The colour space itself goes into the
/// table that the elements of an image archive answer; other streams and storages have none.
class ColorSpaceLink
{
public:
    ColorSpaceLink(const NativeBitmap& bitmap, IUnknown& element)
        : m_bitmap(*bitmap),
          m_holder(Query<IQelColorSpaceHolder>(bitmap.Object())),
          m_table(Query<IQelColorSpaceTable>(&element))
    {
    }

    void Store() const
    {
        // Without a table the bitmap keeps the identifier that it has.
        if (!m_holder || !m_table)
            return;
        ComPtr<IUnknown> colorSpace;
        // Written even if there is no colour space, so that an identifier from an earlier save
        // does not linger in the bitmap.
        GUID identifier = {};
        PassOnFailure(m_holder->GetColorSpace(colorSpace.Put()), m_holder);
        if (colorSpace)
            PassOnFailure(m_table->Add(colorSpace.Get(), &identifier), m_table);
        m_bitmap.SetColorSpaceGuid(identifier);
    }

    /// An identifier that the table does not know is no reason to withhold the picture.
    void Restore() const
    {
        if (!m_holder || !m_table)
            return;
        ComPtr<IUnknown> colorSpace;
        const GUID identifier = m_bitmap.GetColorSpaceGuid();
        if (m_table->Contains(&identifier) == S_OK)
            PassOnFailure(m_table->Lookup(&identifier, colorSpace.Put()), m_table);
        // Also runs for an identifier that the table lacks; the holder then gets null in place of
        // the colour space it had.
        PassOnFailure(m_holder->PutColorSpace(colorSpace.Get()), m_holder);
    }

private:
    // Borrowed from the NativeBitmap given to the constructor, so the link must not outlive that
    // bitmap.
    CQelBitmap& m_bitmap;
    ComPtr<IQelColorSpaceHolder> m_holder;
    ComPtr<IQelColorSpaceTable> m_table;
};

/// Completes the image between the end of its bitmap's record and the loaded notice.
struct LoadEnding final : LoadListener
{
    // Keeps references to two objects of the running Load, so it may be called only until that
    // load returns.
    LoadEnding(const ColorSpaceLink& link, LoadListener& image) : m_link(link), m_image(image) {}

    void FireLoaded() override
    {
        // The colour space goes first, so that sinks find it in place when they hear that the
        // image is loaded.
        m_link.Restore();
        m_image.FireLoaded();
    }

    const ColorSpaceLink& m_link;
    LoadListener& m_image;
};

void FailIfCancelled(bool done)
{
    if (!done)
        throw FrameworkOleException(E_FAIL);
}

} // namespace

struct CQelBitmapImage::Head
{
    int version;
    long layoutMode;
};

int CQelBitmapImage::WriteHead(CQelArchive& archive) const
{
    const DisplayBlock& display = GetDisplayBlock();
    // A locked aspect gives 4, an untouched display block 2, and a pan without a lock 3. A mask or
    // an auxiliary bitmap then raises any of these to 6, the one version written that has room for
    // them.
    Version version = display.aspectLock ? kWithAspect : display == DisplayBlock{} ? kPlain : kWithPanAndZoom;
    if (m_mask.HasBitmap() || m_aux.HasBitmap())
        version = kWithBothBitmaps;
    archive << Schema{version} << GetObjectID() << kReserved << m_layoutMode;
    return version;
}

CQelBitmapImage::Head CQelBitmapImage::ReadHead(CQelArchive& archive)
{
    const int version = ReadExactSchema(archive, Schema{kWithBothBitmaps});
    // A version 1 record has no identity, so the image keeps its present one.
    if (version > kWithoutIdentity)
        SetObjectID(archive.ReadGuid());
    // Steps over the reserved word; otherwise its 0 would be taken for the layout mode.
    archive.ReadDword();
    return {version, archive.ReadLong()};
}

void CQelBitmapImage::Save(IStorage& storage, IUnknown& cache)
{
    FailIfCancelled(WhileSaving([&] {
        const NativeBitmap bitmap = Native();
        // The storage is left alone until the cache has taken the mask and the auxiliary bitmap.
        CQelArchiveMemory settings;
        const int version = WriteHead(settings);
        WriteTagsAndPlacement(settings, TagForm::WithEffects);
        WriteDisplay(settings, GetDisplayBlock(), version);
        if (version == kWithBothBitmaps)
            settings << SaveAuxSlot(&cache) << SaveMaskSlot(&cache);
        // Has to come before SaveToStorage, because the bitmap's record carries the identifier
        // that this sets.
        ColorSpaceLink(bitmap, storage).Store();

        std::vector<std::wstring> names = CQelBitmap::StreamNames();
        // The settings stream joins the bitmap's own streams, so that one replacement covers the
        // whole record.
        names.insert(names.begin(), kSettingsStream);
        Replacement replacement(storage, std::move(names));
        // The bitmap comes first, since it may refuse.
        bitmap->SaveToStorage(replacement);
        replacement.CreateStream(kSettingsStream)->WriteBlock(settings.Data());
        replacement.Commit();
        // Reached only after the commit: an exception on the way leaves the image marked as
        // modified.
        SetModified(false);
    }));
}

void CQelBitmapImage::Load(IStorage& storage, IUnknown& cache, BOOL loadNow)
{
    FailIfCancelled(WhileLoading([&] {
        const ReplacedRecord record(storage, kSettingsStream);
        // The settings come before the bitmap, since the loaded notice fires from the bitmap's
        // load and its sinks should meet a complete image.
        ReadSettings(*record.OpenStream(kSettingsStream), cache);

        const NativeBitmap bitmap = Native();
        const ColorSpaceLink link(bitmap, storage);
        LoadEnding ending(link, *this);
        bitmap->LoadFromStorage(record, ending, loadNow);
    }));
}

void CQelBitmapImage::ReadSettings(CQelArchive& archive, IUnknown& cache)
{
    const Head head = ReadHead(archive);
    ReadTagsAndPlacement(archive, TagForm::WithEffects);
    const DisplayBlock display = ReadDisplay(archive, head.version);
    // Version 5 holds the auxiliary key alone and 6 holds both, auxiliary first. For older records
    // both stay GUID_NULL and the slots are not touched.
    const GUID auxKey = head.version >= kWithAuxBitmap ? archive.ReadGuid() : GUID_NULL;
    const GUID maskKey = head.version >= kWithBothBitmaps ? archive.ReadGuid() : GUID_NULL;

    const auto objects = Query<IQelObjectCache>(&cache);
    if (auxKey != GUID_NULL)
        LoadAuxSlot(auxKey, objects.Get());
    if (maskKey != GUID_NULL)
        LoadMaskSlot(maskKey, objects.Get());
    SetDisplayBlock(display);
    // Acts on the position just read, so it cannot move ahead of ReadTagsAndPlacement.
    CentrePixelPosition();
    m_layoutMode = head.layoutMode;
}

void CQelBitmapImage::Save(IStream& stream, bool clearDirty)
{
    FailIfCancelled(WhileSaving([&] {
        const NativeBitmap bitmap = Native();
        // Both bitmaps are fetched before the first byte is written, so a failure to get them
        // leaves the stream untouched.
        const ComPtr<IQelBitmap> aux = GetAuxBitmap();
        const ComPtr<IQelBitmap> mask = GetMaskBitmap();
        ColorSpaceLink(bitmap, stream).Store();

        CQelArchiveStream archive(&stream);
        const int version = WriteHead(archive);
        // Unlike the storage form, this one carries neither tags nor effects.
        archive << m_size << m_position;
        WriteDisplay(archive, GetDisplayBlock(), version);
        // A mask alone gives 2, both bitmaps give 3. The word is the loader's only sign of which
        // inline bitmaps follow.
        if (version == kWithBothBitmaps)
            archive << ((aux ? kAuxFollows : 0) | (mask ? kMaskFollows : 0));
        // Writes straight to the stream between two uses of the archive, which works only while
        // the archive holds nothing back. The auxiliary bitmap goes first, as the loader expects.
        for (const ComPtr<IQelBitmap>& inlined : {aux, mask}) {
            if (inlined)
                PassOnFailure(inlined->SaveToStream(&stream, 0), inlined);
        }
        archive << kBitmapSection;
        bitmap->Save(archive);
        // A caller that writes a mere copy passes false, and the image stays modified.
        if (clearDirty)
            SetModified(false);
    }));
}

void CQelBitmapImage::Load(IStream& stream, bool loadNow)
{
    FailIfCancelled(WhileLoading([&] {
        ReadInlineSettings(stream);

        // A second archive on the same stream, which goes on where the inline settings ended; the
        // first must not have read ahead.
        CQelArchiveStream archive(&stream);
        ReadFrameworkSchema(archive, kBitmapSection);
        const NativeBitmap bitmap = Native();
        bitmap->Load(archive, loadNow);
        // The identifier arrives with the bitmap's record, so it can be looked up only after the
        // load.
        ColorSpaceLink(bitmap, stream).Restore();
    }));
}

void CQelBitmapImage::ReadInlineSettings(IStream& stream)
{
    CQelArchiveStream archive(&stream);
    const Head head = ReadHead(archive);
    m_size = ReadSize(archive);
    m_position = ReadPosition(archive);
    SetDisplayBlock(ReadDisplay(archive, head.version));

    // Version 5 has no such word, its auxiliary bitmap being implied; 6 reads the word, and older
    // versions leave it 0, so no inline bitmap is read.
    std::uint32_t present = head.version == kWithAuxBitmap ? kAuxFollows : 0;
    if (head.version == kWithBothBitmaps)
        archive >> present;
    if (present & kAuxFollows)
        SetAuxBitmap(ReadBitmapObject(stream).Get());
    if (present & kMaskFollows)
        SetMaskBitmap(ReadBitmapObject(stream).Get());
    CentrePixelPosition();
    m_layoutMode = head.layoutMode;
}

} // namespace qel
