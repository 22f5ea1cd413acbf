/*
 * Replaces the index of an archive's cache with bytes made by hand and checks what an archive
 * attached afterwards refuses to read or write. Each test first fills a storage through one
 * archive and lets go of it, then writes the index stream directly, and only then attaches the
 * archive under test, so that this one meets the altered index. The images themselves stay as they
 * were stored.
 */
#include "support/Archives.h"
#include "support/Streams.h"

namespace test {
namespace {

using DamagedIndex = HostTest;

constexpr GUID kFirst = {0, 0, 0, {1}};
constexpr GUID kSecond = {0, 0, 0, {2}};

ComPtr<IStorage> CacheOf(const ComPtr<IStorage>& storage)
{
    ComPtr<IStorage> cache;
    Must(storage->OpenStorage(L"Archive@Cache", nullptr, kWritable, nullptr, 0, &cache));
    return cache;
}

Bytes IndexOf(const ComPtr<IStorage>& storage)
{
    return ReadElement(CacheOf(storage).Get(), L"Cache@Index");
}

COLORREF DrawnBy(const Archive& archive, long item)
{
    const Canvas canvas(4, 4);
    Must(Draw(ImageIn(archive, _variant_t(item)), canvas));
    return canvas.At(2, 2);
}

TEST_F(DamagedIndex, ListedImagesThatItLacksAreReportedAndNothingIsWrittenOverThem)
{
    const ComPtr<IStorage> storage = MemoryStorage();
    {
        const Image red = SolidImage(kRed), blue = SolidImage(kBlue);
        Must(red->PutObjectID(&kFirst));
        Must(blue->PutObjectID(&kSecond));
        const Archive archive = ArchiveIn(storage);
        Must(archive->AddImage(_variant_t(0L), red.Get(), nullptr));
        Must(archive->AddImage(_variant_t(1L), blue.Get(), nullptr));
    }
    // Kept to be put back at the end, which shows that the images were still there and only the
    // index was at fault.
    const Bytes whole = IndexOf(storage);

    // Cut where it begins, as when the attachment that made it never wrote it, and one that lists the
    // first image alone.
    const std::pair<Bytes, const wchar_t*> indexes[] = {
        {{}, L"EndOfFile"},
        {Record().Put(Hex("0001"), 0, 1, kFirst, 0), L"BadIndex"},
    };
    for (const auto& [index, description] : indexes) {
        WriteElement(CacheOf(storage).Get(), L"Cache@Index", index);
        {
            const Archive archive = ArchiveIn(storage);
            // Item 0 fails too with the second index, although its image is listed there: one
            // missing image makes the whole index bad.
            for (const long item : {0L, 1L}) {
                Image image;
                EXPECT_EQ(archive->GetImageEx(_variant_t(item), 0, 0, &image), E_FAIL);
                EXPECT_EQ(TakeErrorInfo().description, description);
                EXPECT_FALSE(image);
            }
            // Storing or removing would write an index without the images that it lacks.
            EXPECT_EQ(archive->AddImage(_variant_t(2L), SolidImage(kGreen).Get(), nullptr), E_FAIL);
            EXPECT_EQ(archive->RemoveImage(_variant_t(1L)), E_FAIL);
        }
        // Compared after the archive is gone, so that neither the refused calls nor its release
        // can have written the index.
        EXPECT_EQ(IndexOf(storage), index);
    }

    WriteElement(CacheOf(storage).Get(), L"Cache@Index", whole);
    const Archive archive = ArchiveIn(storage);
    EXPECT_EQ(DrawnBy(archive, 0), kRed);
    EXPECT_EQ(DrawnBy(archive, 1), kBlue);
}

TEST_F(DamagedIndex, OfTwoListedIdentitiesThatGiveOneElementNameOnlyTheFirstInOrderMayBeWritten)
{
    // Both give "Image#0000000KJ4WHWVFIHTHRRA000", and the index lists the second first: 00 00 01 00 before
    // F0 FF 00 00.
    constexpr GUID kLater = {0x0000FFF0};
    // The greater number, but its bytes lie lowest first in memory, so it comes first in byte
    // order. It hides the kFirst above.
    constexpr GUID kFirst = {0x00010000};
    // Changed, so that they are written though the index lists them.
    const auto identified = [](const GUID& identity, COLORREF color) {
        const Image image = SolidImage(color);
        Must(image->PutObjectID(&identity));
        Must(image->SetTag(_bstr_t(L"changed"), _variant_t(1L)));
        return image;
    };
    const ComPtr<IStorage> storage = MemoryStorage();
    Must(ArchiveIn(storage)->AddImage(_variant_t(0L), identified(kLater, kRed).Get(), nullptr));
    // Only kLater has been stored; the index is made to list both.
    WriteElement(CacheOf(storage).Get(), L"Cache@Index",
                 Record().Put(Hex("0001"), 0, 2, kFirst, 0, kLater, 0));

    const Archive archive = ArchiveIn(storage);
    // Refused even though the element in the storage was written for this very identity.
    EXPECT_EQ(archive->AddImage(_variant_t(1L), identified(kLater, kBlue).Get(), nullptr),
              QelErrorElementNameTaken);
    EXPECT_EQ(archive->AddImage(_variant_t(1L), identified(kFirst, kGreen).Get(), nullptr), S_OK);
}

} // namespace
} // namespace test
