// All classes together, as an application uses them.

#include "Page.h"
#include "support/Archives.h"
#include "support/HostStorage.h"
#include "support/Registry.h"
#include "support/Streams.h"
#include "support/Threads.h"
#include "support/Usage.h"

#include <algorithm>
#include <future>

namespace test {
namespace {

using System = HostTest;

/// The table of a host that knows one colour space, under the same identifier in every run.
struct StudioTable final : HostObject<IQelColorSpaceTable>
{
    static constexpr GUID kIdentifier = QelGuid("5D1C7A70-3E0B-4F57-9B52-0C0105ACE000");

    STDMETHODIMP Lookup(const GUID*, IUnknown** object) override { return colorSpace.CopyTo(object); }
    STDMETHODIMP Add(IUnknown*, GUID* identifier) override { return *identifier = kIdentifier, S_OK; }
    STDMETHODIMP Contains(const GUID* identifier) override
    {
        return *identifier == kIdentifier ? S_OK : S_FALSE;
    }
    STDMETHODIMP Remove(const GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP Clear() override { return E_NOTIMPL; }

    ComPtr<IUnknown> colorSpace = Create<IUnknown>(CLSID_QelColorSpace);
};

ComPtr<IQelColorSpaceHolder> LookupOf(const Image& page)
{
    Image lookup;
    Must(As<IQelCompositeImage>(page)->GetLookupObject(_variant_t(0L), &lookup));
    return As<IQelColorSpaceHolder>(lookup);
}

Bytes AsBytes(const std::vector<COLORREF>& pixels)
{
    const auto* first = reinterpret_cast<const BYTE*>(pixels.data());
    return {first, first + pixels.size() * sizeof(COLORREF)};
}

/// One whole life of a page: made from a file, edited, stored, loaded and drawn.
std::vector<COLORREF> StoreAndDraw(const Bytes& jpeg)
{
    const auto storage = MemoryStorage();
    Must(ArchiveIn(storage)->AddImage(Named(L"page"), FullPage(jpeg).Get(), SolidBitmap(kRed).Get()));
    return PixelsOf(ImageIn(ArchiveIn(storage), Named(L"page")));
}

// A host that ends while a thread of its own is still starting would crash under Wine, so the module adds
// none.
TEST_F(System, ThePageStartsNoThread)
{
    const int before = OtherThreadsOfThisProcess();
    StoreAndDraw(SmallJpeg());
    EXPECT_EQ(OtherThreadsOfThisProcess(), before);
}

TEST_F(System, AnotherProcessDrawsTheSamePageFromTheArchiveInOneBandAndInSeveral)
{
    constexpr wchar_t kAlbum[] = L"QEL_TEST_ALBUM";
    StudioTable table;
    Disk disk;

    if (wchar_t value[MAX_PATH]; GetEnvironmentVariableW(kAlbum, value, MAX_PATH)) {
        const auto file = OpenCompoundFile(value + 1, kReadOnly);
        const Image page = ImageIn(ArchiveIn(HostStorage(file, disk, &table)), Named(L"page"));
        ComPtr<IUnknown> colorSpace;
        ASSERT_OK(LookupOf(page)->GetColorSpace(&colorSpace));
        EXPECT_EQ(colorSpace, table.colorSpace);

        const Image wide = SolidImage(kRed);
        const ImageFlag bands("RenderBands", value[0] - L'0');
        EXPECT_TRUE(AsBytes(PixelsOf(page)) == ReadElement(file.Get(), L"Expected"));

        // The switch has taken effect if an image that spans the page is drawn once for each band.
        Listener listener(wide);
        PixelsOf(wide);
        EXPECT_EQ(std::ranges::count(listener.heard, 'B'), value[0] - L'0') << listener.heard;
        return;
    }

    const TempFolder folder;
    const std::wstring path = folder.WidePath("album.stg");
    {
        const Image page = FullPage(SmallJpeg());
        Must(LookupOf(page)->PutColorSpace(table.colorSpace.Get()));
        const auto file = CreateCompoundFile(path);
        ASSERT_OK(ArchiveIn(HostStorage(file, disk, &table))->AddImage(Named(L"page"), page.Get(), nullptr));
        WriteElement(file.Get(), L"Expected", AsBytes(PixelsOf(page)));
    }
    for (const wchar_t bands : {L'1', L'7'})
        EXPECT_TRUE(SucceedsInAnotherProcess(kAlbum, bands + path)) << "in " << char(bands) << " bands";
}

TEST_F(System, EveryItemShowsAndAMetafileGetsTheSamePage)
{
    const Image page = FullPage(SmallJpeg());
    const Canvas played(kPageSide, kPageSide);
    Recording metafile;
    ASSERT_OK(PrintPage(page, metafile));
    metafile.PlayOnto(played);
    std::vector<COLORREF> pixels = PixelsOf(page);
    EXPECT_TRUE(played.Pixels() == pixels);

    const auto items = As<IQelCompositeImage>(page);
    long count = 0;
    Must(items->GetItemCount(&count));
    while (count-- > 0) {
        Must(items->RemoveItem(_variant_t(count)));
        EXPECT_FALSE(std::exchange(pixels, PixelsOf(page)) == PixelsOf(page)) << "item " << count;
    }
}

TEST_F(System, FourApartmentsGetWhatOneGets)
{
    const Bytes jpeg = SmallJpeg();
    const auto work = [&] {
        Must(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        std::vector<std::vector<COLORREF>> pages;
        while (pages.size() < 10)
            pages.push_back(StoreAndDraw(jpeg));
        CoUninitialize();
        return pages;
    };
    // They come first, so that they also meet in whatever the module sets up on its first use.
    std::vector<std::future<std::vector<std::vector<COLORREF>>>> threads;
    while (threads.size() < 4)
        threads.push_back(std::async(std::launch::async, work));
    for (const auto& thread : threads)
        thread.wait();

    const std::vector<COLORREF> alone = StoreAndDraw(jpeg);
    for (auto& thread : threads)
        EXPECT_EQ(std::ranges::count(thread.get(), alone), 10);
}

/// The kinds of resource of which the rounds have kept more than a process's caches and heaps account for.
std::string Leaks(int rounds, const std::function<void()>& round)
{
    constexpr int kWarmUpRounds = 10;
    for (int i = 0; i < kWarmUpRounds; ++i)
        round();
    const Usage before = Usage::Now();
    for (int i = 0; i < rounds; ++i)
        round();
    const Usage growth = Usage::Now() - before;
    return std::string(growth.heapBlocks > 20 ? "heap " : "") +
           (growth.committedBytes > (1 << 20) ? "pages " : "") + (growth.gdiObjects > 0 ? "GDI" : "");
}

TEST_F(System, AThousandPagesLeaveNothingBehind)
{
    const Bytes jpeg = SmallJpeg();
    EXPECT_EQ(Leaks(1000, [&] { StoreAndDraw(jpeg); }), "");

    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_EQ(GetModuleHandleA("qelImage.dll"), nullptr);
}

TEST_F(System, TheLeakCheckFindsAPlantedLeak)
{
    EXPECT_EQ(Leaks(1000, [] { [[maybe_unused]] const void* volatile lost = new char; }), "heap ");
    EXPECT_EQ(Leaks(1000, [] { VirtualAlloc(nullptr, 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE); }),
              "pages ");
    EXPECT_TRUE(Leaks(1, [] { CreateSolidBrush(kRed); }).ends_with("GDI"));
}

} // namespace
} // namespace test
