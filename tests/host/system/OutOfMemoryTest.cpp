// Memory that runs out at any moment of a host's work.

#include "support/Archives.h"
#include "support/FailingAllocations.h"
#include "support/Portrait.h"
#include "support/Streams.h"
#include "support/TempFolder.h"

#include <functional>
#include <map>

namespace test {
namespace {

using OutOfMemory = HostTest;

constexpr int kPageSide = 64;

// The same identities in every run, so that every run stores its images under the same names.
constexpr GUID kPhotograph = QelGuid("0D7E1C52-5A61-4D0B-9E0A-6B1F00000001");
constexpr GUID kCaption = QelGuid("0D7E1C52-5A61-4D0B-9E0A-6B1F00000002");
constexpr GUID kPage = QelGuid("0D7E1C52-5A61-4D0B-9E0A-6B1F00000003");

/// What a host keeps of its work: the drawn page and every stream of the stored album.
struct Work
{
    /// The first answer that was not S_OK, and the step that gave it.
    HRESULT failure = S_OK;
    int failedStep = 0;
    std::wstring description;
    std::vector<COLORREF> pixels;
    /// The page drawn again as fetched back from the album, by its name and by its position.
    std::vector<COLORREF> fetchedPixels;
    std::vector<COLORREF> pixelsByPosition;
    std::map<std::wstring, Bytes> stored;

    bool operator==(const Work&) const = default;
};

void ReadStreams(IStorage* storage, const std::wstring& path, std::map<std::wstring, Bytes>& streams)
{
    ComPtr<IEnumSTATSTG> elements;
    Must(storage->EnumElements(0, nullptr, 0, &elements));
    for (STATSTG element; elements->Next(1, &element, nullptr) == S_OK;) {
        const std::wstring name = path + L"/" + element.pwcsName;
        if (element.type == STGTY_STREAM) {
            streams[name] = ReadElement(storage, element.pwcsName);
        } else {
            ComPtr<IStorage> inner;
            Must(storage->OpenStorage(element.pwcsName, nullptr, kReadOnly, nullptr, 0, &inner));
            ReadStreams(inner.Get(), name, streams);
        }
        CoTaskMemFree(element.pwcsName);
    }
}

template <class Interface>
HRESULT Make(REFCLSID classId, ComPtr<Interface>& object)
{
    return CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object));
}

/// A photograph loaded, made grey and turned, set on a page with a caption and a shadow, drawn and stored in
/// an album, which is then left as a careful host leaves it, to learn whether it was written back, and opened
/// once more, to fetch the page back by its name and by its position and draw it again. It stops at the first
/// call that does not answer S_OK.
Work DoWork(const Bytes& jpeg)
{
    Work work;
    int steps = 0;
    const auto ok = [&](HRESULT result) {
        ++steps;
        if (result != S_OK) {
            work.failure = result;
            work.failedStep = steps;
            work.description = TakeErrorInfo().description;
        }
        return result == S_OK;
    };
    const auto drawn = [&](const Image& image, auto& pixels) {
        const Canvas canvas(kPageSide, kPageSide);
        if (!ok(Draw(image, canvas)))
            return false;
        pixels = canvas.Pixels();
        return true;
    };

    ComPtr<IQelBitmap> bitmap;
    if (!ok(Make(CLSID_QelBitmap, bitmap)) || !ok(bitmap->LoadFileFromStream(MemoryStream(jpeg).Get(), 0)) ||
        !ok(bitmap->GreyScale()) || !ok(bitmap->Rotate(0.1f)))
        return work;

    ComPtr<IQelBitmapImage> holder;
    Image photograph, page, caption;
    ComPtr<IQelTextContent> text;
    ComPtr<IQelEffect> shadow;
    ComPtr<IQelEffectList> effects;
    ComPtr<IQelCompositeImage> items;
    const CQelSize size = {QelUnit::Pixels, double(kPageSide), double(kPageSide)};
    const CQelFrame photographFrame{QelUnit::Pixels, 30, 28, 44, 36, 0.05};
    const CQelFrame captionFrame{QelUnit::Pixels, 32, 56, 56, 12};
    const CQelClip noClip;
    if (!ok(Make(CLSID_QelBitmapImage, holder)) || !ok(holder->PutBitmap(bitmap.Get())) ||
        !ok(holder.As(&photograph)) || !ok(photograph->PutObjectID(&kPhotograph)) ||
        !ok(Make(CLSID_QelDropShadowEffect, shadow)) ||
        !ok(shadow->SetParameters(_bstr_t(L"distance=0.1,size=0.1"))) || !ok(holder.As(&effects)) ||
        !ok(effects->Append(shadow.Get())) || !ok(Make(CLSID_QelTextImage, text)) ||
        !ok(text->InsertText(L"Ann", 3)) || !ok(text.As(&caption)) || !ok(caption->PutObjectID(&kCaption)) ||
        !ok(Make(CLSID_QelCompositeImage, page)) || !ok(page->PutObjectID(&kPage)) ||
        !ok(page->PutSize(&size)) || !ok(page.As(&items)) ||
        !ok(items->AddItem({}, nullptr, &photographFrame, &noClip, photograph.Get())) ||
        !ok(items->AddItem({}, nullptr, &captionFrame, &noClip, caption.Get())))
        return work;

    if (!drawn(page, work.pixels))
        return work;

    const auto storage = MemoryStorage();
    ComPtr<IQelImageArchive> archive;
    if (!ok(Make(CLSID_QelImageArchive, archive)) || !ok(archive->AttachStorage(storage.Get())) ||
        !ok(archive->AddImage(Named(L"page"), page.Get(), nullptr)) ||
        !ok(archive->AttachStorage(MemoryStorage().Get())))
        return work;
    // A write-back that failed after it counted answers S_OK and leaves fresh copies, which the next writable
    // attachment puts in place: compare the albums as that leaves them.
    ComPtr<IQelImageArchive> reopened;
    Image fetched, byPosition;
    if (!ok(Make(CLSID_QelImageArchive, reopened)) || !ok(reopened->AttachStorage(storage.Get())) ||
        !ok(reopened->ContainsImage(Named(L"page"))) || !ok(reopened->GetImage(Named(L"page"), &fetched)))
        return work;
    if (!drawn(fetched, work.fetchedPixels))
        return work;
    fetched.Reset();
    if (!ok(reopened->GetImageEx(_variant_t(0L), 0, 0, &byPosition)))
        return work;
    if (!drawn(byPosition, work.pixelsByPosition))
        return work;
    byPosition.Reset();
    if (!ok(reopened->AttachStorage(MemoryStorage().Get())))
        return work;
    ReadStreams(storage.Get(), L"", work.stored);
    return work;
}

Bytes Photograph()
{
    const Portrait portrait(160, 120, kGreenScreen);
    const auto bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    Must(bitmap->SetWindowsBitmap(portrait.ToDib()));
    const auto file = MemoryStream();
    Must(bitmap->SaveFileToStream(file.Get(), QelFormatJpeg, 24, 2));
    return StreamBytes(file.Get());
}

TEST_F(OutOfMemory, EveryFailedAllocationFailsTheCallOrChangesNothing)
{
    const Bytes jpeg = Photograph();
    // Once first, so that what the module makes once for the process is made.
    DoWork(jpeg);
    FailingAllocations allocations(GetModuleHandleA("qelImage.dll"));
    const Work expected = DoWork(jpeg);
    const long count = allocations.Count();
    ASSERT_OK(expected.failure);
    ASSERT_FALSE(expected.stored.empty());

    int failedCalls = 0;
    for (long n = 1; n <= count; ++n) {
        allocations.Fail(n);
        const Work work = DoWork(jpeg);
        const std::string failed = allocations.Failed();
        allocations.Fail(0);
        SCOPED_TRACE("failing allocation " + std::to_string(n) + " of " + std::to_string(count) + ", " +
                     failed);
        if (work.failure == S_OK) {
            EXPECT_TRUE(work.pixels == expected.pixels) << "the page was drawn otherwise";
            EXPECT_TRUE(work.fetchedPixels == expected.fetchedPixels)
                << "the fetched page was drawn otherwise";
            EXPECT_TRUE(work.pixelsByPosition == expected.pixelsByPosition)
                << "the page fetched by its position was drawn otherwise";
            EXPECT_TRUE(work.stored == expected.stored) << "the album was stored otherwise";
        } else {
            ++failedCalls;
            EXPECT_EQ(work.failure, E_OUTOFMEMORY)
                << "at step " << work.failedStep << ": " << testing::PrintToString(work.description);
            // What failed leaves nothing behind that changes the next run.
            const Work again = DoWork(jpeg);
            EXPECT_TRUE(again == expected);
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(failedCalls, 0);
}

/// A file read and written again: the bytes written, or the first answer that was not S_OK.
struct Conversion
{
    HRESULT failure = S_OK;
    std::wstring description;
    Bytes written;

    bool operator==(const Conversion&) const = default;
};

Conversion Convert(const Bytes& file, long format, long bitsPerPixel)
{
    Conversion conversion;
    const auto note = [&](HRESULT result) {
        if (result != S_OK && conversion.failure == S_OK) {
            conversion.failure = result;
            conversion.description = TakeErrorInfo().description;
        }
        return result == S_OK;
    };
    ComPtr<IQelBitmap> bitmap;
    const auto written = MemoryStream();
    if (note(Make(CLSID_QelBitmap, bitmap)) &&
        note(bitmap->LoadFileFromStream(MemoryStream(file).Get(), 0)) &&
        note(bitmap->SaveFileToStream(written.Get(), format, bitsPerPixel, 0)))
        conversion.written = StreamBytes(written.Get());
    return conversion;
}

TEST_F(OutOfMemory, TheCodecLibrariesTellAFailedAllocationFromDamage)
{
    // Files that other programs wrote, shipped with the sources of the libraries that read them: deflated,
    // palette and JPEG-compressed tiled TIFF, transparent GIF; each is read and written again, as BMP or in
    // the formats that the libraries write.
    const std::string sources = QEL_LIBRARY_SOURCES;
    struct Case
    {
        std::string file;
        long format;
        long bitsPerPixel;
    };
    const Case cases[] = {
        {"/tiff/test/images/deflate-last-strip-extra-data.tiff", QelFormatBmp, 24},
        {"/tiff/test/images/palette-1c-4b.tiff", QelFormatBmp, 8},
        {"/tiff/test/images/quad-tile.jpg.tiff", QelFormatBmp, 24},
        {"/giflib/pic/x-trans.gif", QelFormatBmp, 8},
        {"/giflib/pic/porsche.gif", QelFormatTiff, 24},
        {"/giflib/pic/porsche.gif", QelFormatGif, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = ReadFileBytes(sources + c.file);
        ASSERT_FALSE(file.empty());
        Convert(file, c.format, c.bitsPerPixel);
        FailingAllocations allocations(GetModuleHandleA("qelImage.dll"));
        const Conversion expected = Convert(file, c.format, c.bitsPerPixel);
        const long count = allocations.Count();
        ASSERT_OK(expected.failure);
        for (long n = 1; n <= count; ++n) {
            allocations.Fail(n);
            const Conversion conversion = Convert(file, c.format, c.bitsPerPixel);
            const std::string failed = allocations.Failed();
            allocations.Fail(0);
            SCOPED_TRACE("failing allocation " + std::to_string(n) + " of " + std::to_string(count) + ", " +
                         failed);
            if (conversion.failure == S_OK)
                EXPECT_TRUE(conversion.written == expected.written) << "the file was written otherwise";
            else
                EXPECT_EQ(conversion.failure, E_OUTOFMEMORY)
                    << testing::PrintToString(conversion.description);
            if (HasFailure())
                return;
        }
    }
}

std::vector<COLORREF> ValuesOf(const _variant_t& pixels)
{
    const SAFEARRAY* array = pixels.parray;
    const auto* first = static_cast<const COLORREF*>(array->pvData);
    return {first, first + array->rgsabound[0].cElements * array->rgsabound[1].cElements};
}

TEST_F(OutOfMemory, PixelsThatCannotBeWidenedAreNotAnEmptyAnswer)
{
    // A palette picture, which reading its pixels widens to 24 bits first.
    const Bytes gif = ReadFileBytes(QEL_LIBRARY_SOURCES "/giflib/pic/porsche.gif");
    ASSERT_FALSE(gif.empty());
    // Memory runs out in reading the pixels, once the file is loaded.
    const auto read = [&](const std::function<void()>& fail, _variant_t& pixels) {
        ComPtr<IQelBitmap> bitmap;
        Must(Make(CLSID_QelBitmap, bitmap));
        Must(bitmap->LoadFileFromStream(MemoryStream(gif).Get(), 0));
        long width = 0, height = 0;
        Must(bitmap->GetWidth(&width));
        Must(bitmap->GetHeight(&height));
        const RECT bounds{0, 0, width, height};
        fail();
        return bitmap->GetPixels(&bounds, &pixels);
    };
    // Once first, so that what the module makes once for the process is made.
    _variant_t expected;
    ASSERT_OK(read([] {}, expected));
    FailingAllocations allocations(GetModuleHandleA("qelImage.dll"));
    ASSERT_OK(read([&] { allocations.Fail(0); }, expected));
    const long count = allocations.Count();
    ASSERT_GT(count, 0);
    for (long n = 1; n <= count; ++n) {
        _variant_t pixels;
        const HRESULT result = read([&] { allocations.Fail(n); }, pixels);
        const std::string failed = allocations.Failed();
        allocations.Fail(0);
        SCOPED_TRACE("failing allocation " + std::to_string(n) + " of " + std::to_string(count) + ", " +
                     failed);
        if (result == S_OK)
            EXPECT_TRUE(ValuesOf(pixels) == ValuesOf(expected)) << "the pixels were read otherwise";
        else
            EXPECT_EQ(result, E_OUTOFMEMORY) << testing::PrintToString(TakeErrorInfo().description);
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace test
