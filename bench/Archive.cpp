#include "bench/framework/Bench.h"
#include "support/Archives.h"
#include "support/TempFolder.h"
#include "targets/Elements.h"

namespace {

using namespace test;

std::wstring Wide(const std::string& ascii)
{
    return {ascii.begin(), ascii.end()};
}

std::wstring AlbumPath()
{
    return Wide(bench::DataFile("album.stg"));
}

double AlbumBytes()
{
    return ReadFileBytes(bench::DataFile("album.stg")).size();
}

void Store(const std::vector<Image>& pages, const ComPtr<IStorage>& storage = CreateCompoundFile(AlbumPath()))
{
    const Archive archive = ArchiveIn(storage);
    for (std::size_t i = 0; i < pages.size(); ++i)
        Must(archive->AddImage(Named(std::to_wstring(i).c_str()), pages[i].Get(), nullptr));
}

const bench::Case photograph("archive: a JPEG is stored as it is", [] {
    const auto photo = Create<IQelBitmap>(CLSID_QelBitmap);
    Must(photo->SetDraftEnabled(VARIANT_FALSE));
    Must(photo->LoadFile(_bstr_t(Wide(bench::DataFile("photo.jpg")).c_str()), 0));
    // Printing needs the pixels, which must not cost the file its own bytes in the archive.
    const Canvas paper(600, 400);
    const RECT whole{0, 0, 6000, 4000};
    const RECT shown{0, 0, 600, 400};
    Must(photo->Print(paper, &shown, &whole, SRCCOPY));
    bench::Against(bench::Time([&] { Store({ImageOf(photo)}); }), bench::Time([] { bench::Photo(); }), {},
                   "time, against loading it");
    bench::Figure(AlbumBytes() / ReadFileBytes(bench::DataFile("photo.jpg")).size(), "x", {1, 1.02},
                  "size, against its file");
});

const bench::Case mask("archive: 100 images share a mask", [] {
    const Canvas noise(500, 500);
    for (unsigned i = 0; i < 500 * 500; ++i)
        SetPixelV(noise, i % 500, i / 500, std::rand() % 256 * 0x010101);
    const auto sizeOf = [&](std::size_t count) {
        std::vector<Image> images;
        while (images.size() < count)
            Must(As<IQelImageMask>(images.emplace_back(SolidImage(kRed)))->PutMask(BitmapOf(noise).Get()));
        Store(images);
        return AlbumBytes();
    };
    bench::Figure(sizeOf(100) / sizeOf(1), "x", bench::AtMost(2), "size, against one image");
});

/// `create` answers an empty storage, and `open` the one that was created last. Neither is timed, nor is the
/// freeing of what an earlier run stored: they are the host's work. The two sizes take turns, `runs` times.
void TimeGrowth(auto create, auto open, bench::Goal savingGoal, bench::Goal reopeningGoal, int runs)
{
    constexpr std::size_t kCounts[] = {100, 1000};
    std::vector<std::vector<Image>> pages(std::size(kCounts));
    for (std::size_t size = 0; size < pages.size(); ++size) {
        while (pages[size].size() < kCounts[size])
            Place(pages[size].emplace_back(Composite(8, 8)), SolidImage(kRed), PixelFrame({0, 0, 8, 8}));
    }
    ComPtr<IStorage> storage;
    std::vector<std::function<void()>> saving, reopening;
    for (const std::vector<Image>& few : pages) {
        saving.push_back([&] { Store(few, std::exchange(storage, {})); });
        reopening.push_back([&] {
            const Archive archive = ArchiveIn(std::exchange(storage, {}));
            for (std::size_t i = 0; i < few.size(); ++i)
                ImageIn(archive, Named(std::to_wstring(i).c_str()));
        });
    }
    const std::vector<bench::Timing> saved = bench::TimeByTurns(
        saving,
        [&](std::size_t) {
            storage = nullptr;
            storage = create();
        },
        runs);
    // Each run reads what was stored just before it.
    const std::vector<bench::Timing> reopened = bench::TimeByTurns(
        reopening,
        [&](std::size_t size) {
            storage = nullptr;
            Store(pages[size], create());
            storage = open();
        },
        runs);
    bench::Against(saved[1], saved[0], savingGoal, "saving");
    bench::Against(reopened[1], reopened[0], reopeningGoal, "reopening");
}

const bench::Case inFile("archive: 1,000 pages against 100 in a file", [] {
    TimeGrowth([] { return CreateCompoundFile(AlbumPath()); },
               [] { return OpenCompoundFile(AlbumPath(), kReadOnly); }, {}, {}, bench::kRuns);
});

/// A save of 100 pages takes a few milliseconds, in which a spell of the machine moves a median of seven.
constexpr int kShortRuns = 21;

const bench::Case ownShare("archive: 1,000 pages against 100, our own share", [] {
    fuzz::Elements elements;
    TimeGrowth([&] { return fuzz::StorageOver(elements = {}); }, [&] { return fuzz::StorageOver(elements); },
               bench::AtMost(10.5), bench::AtMost(12), kShortRuns);
});

} // namespace
