// An album of camera photographs in one 32-bit process: loaded with their drafts, shown together, then each
// printed at full size.

#include "bench/framework/Bench.h"
#include "framework/Strings.h"
#include "support/Canvas.h"
#include "support/Host.h"

#include <psapi.h>

namespace bench {
namespace {

constexpr int kPhotographs = 200;
constexpr SIZE kPhoto{6000, 4000};
constexpr SIZE kThumbnail{150, 100};
constexpr int kAcross = 20;
/// The draft's default budget.
constexpr double kDraftBytes = 512 * 1024;

double CommittedBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.PagefileUsage);
}

const Case album("album: 200 camera photographs", [] {
    const std::string original = DataFile("photo.jpg");
    const std::string copy = DataFile("album-photo.jpg");
    const _bstr_t path(qel::ToWide(copy).c_str());
    // Loading the module and starting COM take some megabytes once, which belong to no photograph.
    std::vector photographs{test::Create<IQelBitmap>(CLSID_QelBitmap)};
    photographs.clear();
    const double before = CommittedBytes();
    while (photographs.size() < kPhotographs) {
        if (!CopyFileA(original.c_str(), copy.c_str(), FALSE))
            throw std::runtime_error("the photograph cannot be copied");
        test::Must(photographs.emplace_back(test::Create<IQelBitmap>(CLSID_QelBitmap))->LoadFile(path, 0));
        // The host may let its file go at once.
        DeleteFileA(copy.c_str());
    }
    const double loaded = CommittedBytes() - before;

    const test::Canvas sheet(kAcross * kThumbnail.cx, kPhotographs / kAcross * kThumbnail.cy);
    const RECT whole{0, 0, kPhoto.cx, kPhoto.cy};
    for (int i = 0; i < kPhotographs; ++i) {
        const RECT cell{i % kAcross * kThumbnail.cx, i / kAcross * kThumbnail.cy, 0, 0};
        const RECT place{cell.left, cell.top, cell.left + kThumbnail.cx, cell.top + kThumbnail.cy};
        test::Must(photographs[i]->Draw(sheet, &place, &whole, SRCCOPY));
    }
    const test::Canvas paper(kPhoto.cx / 10, kPhoto.cy / 10);
    const RECT page = paper.Rect();
    for (const auto& photograph : photographs)
        test::Must(photograph->Print(paper, &page, &whole, SRCCOPY));

    WIN32_FILE_ATTRIBUTE_DATA file{};
    GetFileAttributesExA(original.c_str(), GetFileExInfoStandard, &file);
    const double fileBytes = file.nFileSizeLow;
    Figure(loaded / kPhotographs / (fileBytes + kDraftBytes), "x", AtMost(1),
           "memory of each against file and draft");
    Figure((CommittedBytes() - before) / (1 << 20), "MiB", {}, "memory after printing them all");
});

} // namespace
} // namespace bench
