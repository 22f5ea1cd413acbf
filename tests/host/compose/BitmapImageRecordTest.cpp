/*
 * Checks, byte for byte, the two forms in which a bitmap image is saved: an archive stream that
 * carries its bitmaps inline, and a settings element in a storage, where the mask and the
 * auxiliary bitmap appear as cache keys. Expected bytes are joined field by field, compared with
 * what a save wrote, and loaded back. The helpers share one storage and one cache, so a load from
 * storage sees whatever the latest save or WriteElement left there.
 */
#include "Compose.h"
#include "support/HostStorage.h"

namespace test {
namespace {

constexpr wchar_t kSettings[] = L"Bitmap@Settings";
constexpr std::int32_t kReserved = 0;
constexpr std::int32_t kNoTags = 0;

Bytes StreamFormOf(const ComPtr<IQelBitmap>& bitmap)
{
    const auto stream = MemoryStream();
    Must(bitmap->SaveToStream(stream.Get(), 0));
    return StreamBytes(stream.Get());
}

std::vector<COLORREF> PixelsOf(const Image& image)
{
    // Quadrants(8) is 16 pixels wide, so it fills this canvas one to one. The print flag asks for
    // the final pixels, where a plain draw may show a draft.
    const Canvas canvas(16, 16);
    Must(Draw(image, canvas, QelDrawPrint));
    return canvas.Pixels();
}

class BitmapImageRecord : public HostTest
{
protected:
    HRESULT Save(const Image& from)
    {
        return As<IQelPersistStorage>(from)->Save(storage.Get(), cache.Context());
    }
    HRESULT Load(const Image& into)
    {
        return As<IQelPersistStorage>(into)->Load(storage.Get(), cache.Context(), TRUE);
    }

    Bytes SettingsOf(const Image& from)
    {
        // Saving comes first, so a call also overwrites the settings, may add objects to the cache
        // and clears the dirty flag.
        Must(Save(from));
        return ReadElement(storage.Get(), kSettings);
    }

    static Bytes RecordOf(const Image& from)
    {
        const auto stream = MemoryStream();
        Must(As<IQelPersistArchive>(from)->Save(stream.Get(), FALSE, nullptr));
        return StreamBytes(stream.Get());
    }

    static HRESULT Load(const Image& into, const Bytes& record)
    {
        return As<IQelPersistArchive>(into)->Load(MemoryStream(record).Get(), nullptr, TRUE);
    }

    Bytes Head(const char* schema) const
    {
        return Joined(Hex(schema), IdentityOf(image), kReserved, QelModeFill);
    }

    const Bytes placement = Joined(SizeBlock(), PositionBlock());
    HoldingCache cache;
    ComPtr<IStorage> storage = MemoryStorage();
    ComPtr<IQelBitmap> bitmap = Quadrants(8), mask = SolidBitmap(RGB(9, 99, 199)), aux = SolidBitmap(kGreen);
    Image image = ImageOf(bitmap);
    Image fresh = Create<IQelImage>(CLSID_QelBitmapImage);
};

TEST_F(BitmapImageRecord, EachFormTakesTheOldestSchemaThatHoldsTheImage)
{
    // Keys go into the settings alone and inlined bitmaps into the record alone. The settings also
    // have a field for tags, and leave out the bitmap shown.
    const auto expectForms = [&](const char* schema, const Bytes& display, const Bytes& keys = {},
                                 const Bytes& inlined = {}) {
        SCOPED_TRACE(schema);
        const Bytes record = Joined(Head(schema), placement, display, inlined, StreamFormOf(bitmap));
        const Bytes settings = Joined(Head(schema), kNoTags, placement, display, keys);
        EXPECT_EQ(RecordOf(image), record);
        EXPECT_TRUE(IsDirty(image));
        EXPECT_EQ(SettingsOf(image), settings);
        EXPECT_FALSE(IsDirty(image));

        // The clone is taken before either load, so it starts out empty and gets its content from
        // the storage that SettingsOf has just filled.
        const Image fromStream = Create<IQelImage>(CLSID_QelBitmapImage), fromStorage = CloneOf(fromStream);
        Must(Load(fromStream, record));
        Must(Load(fromStorage));
        for (const Image& loaded : {fromStream, fromStorage}) {
            EXPECT_TRUE(PixelsOf(loaded) == PixelsOf(image));
            EXPECT_EQ(IdentityOf(loaded), IdentityOf(image));
        }
        // A mask that came from the cache is expected to keep its key: storing it again would give
        // ObjectKey(1) instead of ObjectKey(0).
        EXPECT_EQ(SettingsOf(fromStorage), settings);
    };
    const auto display = As<IQelBitmapDisplay>(image);
    const Bytes panAndZoom = Joined(0.25, 0.0, 1.0), aspect = Joined(3, -1);

    expectForms("00 02", {});
    Must(display->PutPanX(0.25));
    expectForms("00 03", panAndZoom);
    Must(display->PutAspectWidth(3));
    // Schema 4 has no field for the lock, as the aspect it holds is a locked one. The unlocked
    // aspect below is written as schema 6 with an extra boolean.
    Must(display->PutAspectLock(VARIANT_TRUE));
    expectForms("00 04", Joined(panAndZoom, aspect));
    SetMask(image, mask);
    Must(display->PutAspectLock(VARIANT_FALSE));
    const Bytes unlocked = Joined(panAndZoom, aspect, false);
    // The auxiliary bitmap comes before the mask in both forms, and its key slot is written even
    // while there is none. The number before the inlined bitmaps is 2 for the mask alone and 3
    // with the auxiliary bitmap as well.
    expectForms("00 06", unlocked, Joined(GUID{}, cache.ObjectKey(0)), Joined(2, StreamFormOf(mask)));
    Must(As<IQelImageAuxBitmap>(image)->PutAuxBitmap(aux.Get()));
    expectForms("00 06", unlocked, Joined(cache.ObjectKey(1), cache.ObjectKey(0)),
                Joined(3, StreamFormOf(aux), StreamFormOf(mask)));
}

TEST_F(BitmapImageRecord, ReadsTheSchemasThatAreNoLongerWritten)
{
    // The position 7, 7 in unit 1 does not survive: the image saves the default 0.5, 0.5 in unit
    // 2. The head of schema 1 has no identity either, so a loaded object keeps its own.
    const Bytes inPixels = Joined(SizeBlock(), PositionBlock(1, 7, 7));
    const Bytes first = Joined(Hex("00 01"), 99, QelModeFill);
    const Bytes display = Joined(0.0, 0.5, 2.0, 3, 2);
    ASSERT_OK(Load(image, Joined(first, inPixels, StreamFormOf(bitmap))));
    EXPECT_EQ(SettingsOf(image), Joined(Head("00 02"), kNoTags, placement));
    const GUID identity = IdentityOf(fresh);
    WriteElement(storage.Get(), kSettings, Joined(first, kNoTags, inPixels));
    ASSERT_OK(Load(fresh));
    EXPECT_EQ(SettingsOf(fresh), Joined(Hex("00 02"), identity, kReserved, QelModeFill, kNoTags, placement));

    // The fifth has an auxiliary bitmap but no mask, and its aspect is always locked.
    const Bytes sixth = Joined(Head("00 06"), kNoTags, placement, display, true, cache.ObjectKey(0), GUID{});
    ASSERT_OK(
        Load(image, Joined(Head("00 05"), placement, display, StreamFormOf(aux), StreamFormOf(bitmap))));
    EXPECT_EQ(SettingsOf(image), sixth);
    // ObjectKey(0) can be found because saving `image` just above put the auxiliary bitmap in the
    // cache. Schema 5 carries the identity, so `fresh` takes over that of `image`.
    WriteElement(storage.Get(), kSettings,
                 Joined(Head("00 05"), kNoTags, placement, display, cache.ObjectKey(0)));
    ASSERT_OK(Load(fresh));
    EXPECT_EQ(SettingsOf(fresh), sixth);
}

TEST_F(BitmapImageRecord, OnlyTheStorageFormCarriesTagsAndFiresLoaded)
{
    Must(image->SetTag(_bstr_t(L"who"), _variant_t(L"Ada")));
    Must(Save(image));
    SetMask(fresh, mask);
    Listener listener(fresh);
    _variant_t tag;

    ASSERT_OK(Load(fresh, RecordOf(image)));
    ASSERT_OK(fresh->GetTag(_bstr_t(L"who"), &tag));
    EXPECT_EQ(tag.vt, VT_EMPTY);
    EXPECT_EQ(listener.Take(), "BeginLoad EndLoad ");

    ASSERT_OK(Load(fresh));
    ASSERT_OK(fresh->GetTag(_bstr_t(L"who"), &tag));
    EXPECT_TRUE(tag == _variant_t(L"Ada"));
    EXPECT_EQ(listener.Take(), "BeginLoad Loaded EndLoad ");

    // Neither record has a mask, and neither takes the image's own away.
    ComPtr<IQelBitmap> kept;
    ASSERT_OK(As<IQelImageMask>(fresh)->GetMask(&kept));
    EXPECT_EQ(kept, mask);

    // A sink may take the bitmap away while it is still loading.
    listener.react = [&](auto, IQelImage*) { Must(As<IQelBitmapImage>(fresh)->PutBitmap(nullptr)); };
    EXPECT_OK(Load(fresh));
}

TEST_F(BitmapImageRecord, TheColourSpaceTravelsThroughTheTableThatKnowsIt)
{
    const auto colorSpace = Create<IUnknown>(CLSID_QelColorSpace);
    Must(As<IQelColorSpaceHolder>(image)->PutColorSpace(colorSpace.Get()));
    const auto table = Create<IQelColorSpaceTable>(CLSID_QelColorSpaceTable);
    const auto stream = StreamWithTable(MemoryStream(), table);
    ASSERT_OK(As<IQelPersistArchive>(image)->Save(stream.Get(), TRUE, nullptr));

    // Clearing the table ends the first pass, so the second load finds no entry. It must still
    // succeed, and must replace the colour space left in `fresh` by the first pass with none.
    for (const ComPtr<IUnknown>& expected : {colorSpace, ComPtr<IUnknown>()}) {
        ComPtr<IUnknown> loaded;
        Rewind(stream.Get());
        ASSERT_OK(As<IQelPersistArchive>(fresh)->Load(stream.Get(), nullptr, TRUE));
        ASSERT_OK(As<IQelColorSpaceHolder>(fresh)->GetColorSpace(&loaded));
        EXPECT_EQ(loaded, expected);
        Must(table->Clear());
    }
}

TEST_F(BitmapImageRecord, FailuresEndWithTheEndNoticeAndCancellingWithout)
{
    SetMask(image, mask);
    const Bytes settings = SettingsOf(image), record = RecordOf(image);
    Listener listener(image);

    // Without an object cache the mask can be neither stored nor fetched. Both attempts still send
    // their end notice, and the failed save leaves the earlier settings whole.
    cache.takesObjects = false;
    EXPECT_EQ(Save(image), E_NOINTERFACE);
    EXPECT_EQ(Load(image), E_INVALIDARG);
    EXPECT_EQ(listener.Take(), "BeginSave EndSave BeginLoad EndLoad ");
    EXPECT_EQ(ReadElement(storage.Get(), kSettings), settings);

    for (const char* schema : {"00 00", "01 02", "00 07"})
        EXPECT_EQ(Load(image, Hex(schema)), E_UNEXPECTED) << schema;
    for (std::size_t length = 0; length < record.size(); length += 7)
        EXPECT_TRUE(FAILED(Load(fresh, Bytes(record.begin(), record.begin() + length)))) << length;

    listener.Take();
    // A refusal at the begin notice comes before the cache matters: the storage calls now return
    // E_FAIL instead of the codes above, and the stream stays empty.
    listener.answer = VARIANT_FALSE;
    const auto stream = MemoryStream();
    EXPECT_EQ(As<IQelPersistArchive>(image)->Save(stream.Get(), TRUE, nullptr), E_FAIL);
    EXPECT_EQ(Save(image), E_FAIL);
    EXPECT_EQ(Load(image), E_FAIL);
    EXPECT_EQ(Load(image, record), E_FAIL);
    EXPECT_EQ(listener.Take(), "BeginSave BeginSave BeginLoad BeginLoad ");
    EXPECT_EQ(StreamBytes(stream.Get()), Bytes());
}

} // namespace
} // namespace test
