// Many photographs in one process: while a picture is unedited it costs its file and its draft.

#include "Bitmaps.h"

#include <psapi.h>

#include <algorithm>
#include <cmath>

namespace test {
namespace {

using Album = HostTest;

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr int kPhotographs = 40;
/// The draft's default budget.
constexpr double kDraftBytes = 512 * 1024;
constexpr double kPictureBytes = 3.0 * kWidth * kHeight;

/// Smooth light, edges and grain, so that the file is about as small against its pixels as a photograph's.
COLORREF Scene(int x, int y)
{
    const auto grain = [&](int salt) {
        return static_cast<int>((x * 7919u + y * 104729u + salt) * 2654435761u >> 30);
    };
    const int light = static_cast<int>(96 + 80 * std::sin(x / 150.0) * std::cos(y / 110.0));
    const int edge = (x / 200 + y / 160) % 2 * 40;
    return RGB(light + edge + grain(1), light / 2 + 60 + grain(2), 200 - light / 2 + grain(3));
}

double CommittedBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.PagefileUsage);
}

Bitmap LoadAndDelete(const TempFolder& folder, const Bytes& jpeg, int number)
{
    const std::string name = "photo" + std::to_string(number) + ".jpg";
    WriteFileBytes(folder.Path(name), jpeg);
    const Bitmap bitmap = NewBitmap();
    Must(bitmap->LoadFile(PathIn(folder, name), 0));
    // The host may let the file go at once.
    EXPECT_TRUE(DeleteFileA(folder.Path(name).c_str()));
    return bitmap;
}

TEST_F(Album, HoldsEachUneditedPhotographAsItsFileAndItsDraftAndShowsTheSamePixels)
{
    const TempFolder folder;
    const Bytes jpeg = FileOf(Painted(kWidth, kHeight, Scene), QelFormatJpeg);
    const Bitmap whole = LoadAndDelete(folder, jpeg, -1);
    const Colors pixels = PixelsOf(whole);
    const Colors printed = Printed(whole);

    // What one photograph leaves behind for good, such as the block kept for the next picture, is not its
    // own.
    std::vector<Bitmap> album{LoadAndDelete(folder, jpeg, 0)};
    const double before = CommittedBytes();
    while (album.size() < kPhotographs)
        album.push_back(LoadAndDelete(folder, jpeg, static_cast<int>(album.size())));
    const double each = (CommittedBytes() - before) / (kPhotographs - 1);
    EXPECT_LE(each, jpeg.size() + kDraftBytes * 1.1) << "a file of " << jpeg.size() << " bytes";
    for (const Bitmap& photograph : album)
        EXPECT_TRUE(Is(photograph, &IQelBitmap::IsDeferred));

    // Printed one after another, only the last few keep their pixels.
    for (const Bitmap& photograph : album)
        EXPECT_TRUE(Printed(photograph) == printed);
    EXPECT_LE(CommittedBytes() - before, (kPhotographs - 1) * each + 5 * kPictureBytes);
    EXPECT_TRUE(PixelsOf(album.front()) == pixels);
    EXPECT_TRUE(PixelsOf(album.back()) == pixels);
    for (const Bitmap& photograph : album)
        EXPECT_TRUE(Is(photograph, &IQelBitmap::IsDeferred));
}

TEST_F(Album, AStoredPhotographStaysItsFileWhateverWasShown)
{
    const TempFolder folder;
    const Bytes jpeg = FileOf(Painted(320, 240, Scene), QelFormatJpeg);
    const Bitmap photograph = LoadAndDelete(folder, jpeg, 0);
    Drawn(photograph);
    Printed(photograph);
    PixelsOf(photograph);
    const Bytes stored = Stored(photograph);
    EXPECT_NE(std::ranges::search(stored, jpeg).begin(), stored.end());
}

TEST_F(Album, APhotographLoadedWhereAnotherWasHeldIsStoredAsItsOwnFile)
{
    const TempFolder folder;
    const Bytes jpeg = FileOf(Painted(2 * kWidth, 2 * kHeight, Scene), QelFormatJpeg);
    // Readers stop at the end marker. The longer file's room is kept once it goes, and the shorter one,
    // loaded next, fits into it.
    const Bytes tail(40000, 0x55);
    Bytes longer = jpeg;
    longer.insert(longer.end(), tail.begin(), tail.end());
    ASSERT_GT(jpeg.size(), 512u * 1024);
    Drawn(LoadAndDelete(folder, longer, 0));

    const Bitmap photograph = LoadAndDelete(folder, jpeg, 1);
    const Bytes stored = Stored(photograph);
    EXPECT_NE(std::ranges::search(stored, jpeg).begin(), stored.end());
    EXPECT_EQ(std::ranges::search(stored, tail).begin(), stored.end());
}

/// The mean difference of two pictures' samples, in levels.
double MeanDifference(const Colors& first, const Colors& second)
{
    double sum = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        for (const int shift : {0, 8, 16})
            sum += std::abs(static_cast<int>(first[i] >> shift & 0xFF) -
                            static_cast<int>(second[i] >> shift & 0xFF));
    }
    return sum / (3.0 * first.size());
}

TEST_F(Album, ADraftFromAReducedDecodeShowsWhatOneFromAllPixelsShows)
{
    const TempFolder folder;
    const Bitmap photograph =
        LoadAndDelete(folder, FileOf(Painted(kWidth, kHeight, Scene), QelFormatJpeg), 0);
    HGLOBAL dib = nullptr;
    Must(photograph->GetDIB(&dib));
    const Bitmap decoded = NewBitmap();
    Must(decoded->SetWindowsBitmap(dib));

    const Colors reduced = Drawn(photograph);
    const Colors full = Drawn(decoded);
    ASSERT_EQ(reduced.size(), full.size());
    // The reduced decode averages what the full one samples, so they differ by about the grain.
    EXPECT_LE(MeanDifference(reduced, full), 4.0);
}

} // namespace
} // namespace test
