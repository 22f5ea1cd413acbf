// Bitmaps that hold the same pixels until one of them changes.

#include "Pictures.h"
#include "kit/BitmapDC.h"

#include <thread>
#include <utility>

namespace test {
namespace {

using kit::Bitmap;

// Reads through a const reference, because asking a bitmap that is not const for its pixels counts
// as writing and would end the sharing.
Bytes BytesOf(const Bitmap& bitmap)
{
    const auto pixels = bitmap.Pixels();
    return {pixels.begin(), pixels.end()};
}

// Small blocks come from the heap, large ones from the spare-keeping store of pages.
TEST(KitSharing, AWriteThroughEitherHolderLeavesTheOtherAsItWas)
{
    for (const int side : {3, 600}) {
        for (const bool writeCopy : {true, false}) {
            SCOPED_TRACE(testing::Message() << side << (writeCopy ? " copy" : " original"));
            Bitmap original = Noise(side, side, 24);
            const Bytes before = BytesOf(original);
            Bitmap copy;
            ASSERT_DONE(copy.ShareFrom(original));
            EXPECT_EQ(std::as_const(copy).Pixels().data(), std::as_const(original).Pixels().data());

            Bitmap& written = writeCopy ? copy : original;
            const Bitmap& kept = writeCopy ? original : copy;
            // Inverting the byte is certain to change it, whatever the noise put there.
            written.Row(side - 1)[2] ^= 0xFF;
            EXPECT_EQ(BytesOf(kept), before);
            Bytes changed = before;
            // The bytes are in stored order. These bitmaps are bottom-up, so the last row is
            // stored first and the changed byte is at index 2.
            changed[written.StoredRowNumber(side - 1) * written.BytesPerLine() + 2] ^= 0xFF;
            EXPECT_EQ(BytesOf(written), changed);
            EXPECT_EQ(written.Width(), side);
            EXPECT_EQ(written.BitsPerPixel(), 24);
        }
    }
}

TEST(KitSharing, TheLastHolderWritesInPlace)
{
    Bitmap original = Noise(600, 10, 8);
    const BYTE* const block = std::as_const(original).Pixels().data();
    {
        Bitmap copy;
        ASSERT_DONE(copy.ShareFrom(original));
        // Own separates the copy without any write; its new block goes when the scope ends, and
        // the original is the only holder again.
        ASSERT_DONE(copy.Own());
        EXPECT_NE(std::as_const(copy).Pixels().data(), block);
    }
    Bitmap copy;
    ASSERT_DONE(copy.ShareFrom(original));
    // Giving up a share must not cost the remaining holder a copy, so the next line asks for
    // writable pixels and expects the same block.
    copy.Free();
    EXPECT_EQ(original.Pixels().data(), block);
    EXPECT_EQ(original.Palette().size(), 256u);
}

// A device context can draw into a section unseen, so a bitmap in one is copied.
TEST(KitSharing, ASectionIsCopiedAtOnce)
{
    Bitmap original = Picture(4, 4, 24, [](int, int) { return kRed; });
    kit::BitmapDC dc;
    ASSERT_DONE(dc.Open(original));
    Bitmap copy;
    ASSERT_DONE(copy.ShareFrom(original));
    PatBlt(dc.Get(), 0, 0, 4, 4, BLACKNESS);
    // GDI may hold drawing back in a batch, so it is flushed before the section's memory is read.
    GdiFlush();
    EXPECT_EQ(ColorsOf(copy), Colors(16, kRed));
    EXPECT_EQ(ColorsOf(original), Colors(16, kBlack));
}

TEST(KitSharing, HoldersOnSeveralThreadsEachKeepTheirOwnPixels)
{
    const Bitmap original = Noise(300, 300, 24);
    const Bytes before = BytesOf(original);
    // Each round chains three holders: the original, a copy of it and a copy of that copy. The
    // write to the middle one must reach neither neighbour nor the other thread, which writes a
    // different mark into the same rows.
    const auto churn = [&](BYTE mark) {
        for (int i = 0; i < 200; ++i) {
            Bitmap copy;
            Bitmap second;
            if (Failed(copy.ShareFrom(original)) || Failed(second.ShareFrom(copy)))
                ADD_FAILURE() << "no share";
            copy.Row(i)[0] = mark;
            const std::size_t at = second.StoredRowNumber(i) * second.BytesPerLine();
            if (copy.Row(i)[0] != mark || std::as_const(second).Row(i)[0] != before[at])
                ADD_FAILURE() << "a write reached another holder";
        }
    };
    {
        // The threads are joined at the end of this scope, so the original is compared only after
        // both have finished.
        const std::jthread a(churn, BYTE{1});
        const std::jthread b(churn, BYTE{2});
    }
    EXPECT_EQ(BytesOf(original), before);
}

} // namespace
} // namespace test
