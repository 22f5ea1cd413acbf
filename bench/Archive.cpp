#include "bench/framework/Bench.h"
#include "framework/Strings.h"
#include "support/Images.h"
#include "support/Streams.h"

#include <algorithm>

namespace bench {
namespace {

using test::ComPtr;
using test::Image;
using test::Must;

ComPtr<IQelImageArchive> Open(const ComPtr<IStorage>& storage)
{
    const auto archive = test::Create<IQelImageArchive>(CLSID_QelImageArchive);
    Must(archive->AttachStorage(storage.Get()));
    return archive;
}

Timing TimeSave(const std::vector<Image>& pages, ComPtr<IStorage>& storage)
{
    const auto save = [&] {
        const auto archive = Open(storage);
        long position = 0;
        for (const Image& page : pages)
            Must(archive->AddImage(_variant_t(position++), page.Get(), nullptr));
    };
    return Time(save, [&] { storage = test::MemoryStorage(); });
}

/// Answers the times of saving and of reopening.
std::pair<Timing, Timing> TimeAlbum(long count)
{
    std::vector<Image> pages(count);
    std::ranges::generate(pages, [] { return test::ContainerOf(test::SolidImage(test::kRed)); });
    ComPtr<IStorage> storage;
    const Timing save = TimeSave(pages, storage);
    return {save, Time([&] {
                const auto archive = Open(storage);
                for (long position = 0; position < count; ++position) {
                    Image page;
                    Must(archive->GetImage(_variant_t(position), &page));
                }
            })};
}

// The times include those of the system's compound files, so the ratios are only reported.
const Case growth("archive: 1,000 pages against 100", [] {
    const auto few = TimeAlbum(100), many = TimeAlbum(1000);
    Against(many.first, few.first, {}, "save");
    Against(many.second, few.second, {}, "reopen");
});

const Case photograph("archive: storing a JPEG against copying its bytes", [] {
    const std::string path = DataFile("photo.jpg");
    const auto bitmap = test::Create<IQelBitmap>(CLSID_QelBitmap);
    Must(bitmap->SetDraftEnabled(VARIANT_FALSE));
    Must(bitmap->LoadFile(_bstr_t(qel::ToWide(path).c_str()), 0));
    ComPtr<IStorage> storage;
    const Timing stored = TimeSave({test::ImageOf(bitmap)}, storage);
    const test::Bytes bytes = test::ReadFileBytes(path);
    Against(stored, Time([&] { test::WriteElement(test::MemoryStorage().Get(), L"Photo", bytes); }),
            AtMost(2));
});

} // namespace
} // namespace bench
