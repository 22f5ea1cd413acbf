// The storage form, and loading without the final image, which hosts reach only through a bitmap image.

#include "bitmap/Bitmap.h"

#include "foundation/ArchiveStream.h"
#include "support/Canvas.h"
#include "support/Streams.h"

namespace test {
namespace {

using qel::CQelBitmap;

// Counts the notices, so that a test can tell a load that finished from one that failed.
struct Owner final : qel::LoadListener
{
    void FireLoaded() override { ++notices; }
    int notices = 0;
};

/// Black, 3 by 2 and masked, with a turn and an inversion waiting.
void Prepare(CQelBitmap& bitmap)
{
    bitmap.Create(3, 2, 24);
    bitmap.SetColorMask(kRed);
    // Suspending comes before the two edits, so that they wait in the list and can be stored as
    // tasks.
    bitmap.SetSuspendTasks(true);
    bitmap.Rotate(0.25f);
    bitmap.Record<&qel::CQelBitmapHandle::Invert>();
}

HRESULT FrameworkResultOf(const std::function<void()>& work)
try {
    work();
    return S_OK;
} catch (const qel::FrameworkException& failure) {
    return failure.StandardResult();
}

TEST(StorageForm, HoldsTheAttributesAndTheWaitingTasksByteForByte)
{
    CQelBitmap bitmap;
    Prepare(bitmap);
    const auto storage = MemoryStorage();
    // The size is stored as 2 by 3, as the waiting quarter turn will leave the 3 by 2 image.
    const Bytes fields = Record().Put(0, 0, 0, WORD{0}, 2, 3, 2, 3, 15, true, 524288, 24, true, 2, kRed);
    bitmap.SaveToStorage(storage.Get());
    EXPECT_EQ(ReadElement(storage.Get(), L"Bitmap@Attributes"), Bytes(Record().Put(Hex("0002"), fields)));
    // A count of 2 as four bytes, low byte first, then each task: the length of its name, the name
    // and its parameters. The turn of 0.25 is 0000803E.
    EXPECT_EQ(ReadElement(storage.Get(), L"Tasks"), Hex("02000000 06 526F74617465 0000803E 06 496E76657274"));

    // With a colour space set, the leading 0002 becomes 0003 and the identifier follows the same
    // fields. The second save replaces the elements of the first.
    bitmap.SetColorSpaceGuid(IID_IStream);
    bitmap.SaveToStorage(storage.Get());
    EXPECT_EQ(ReadElement(storage.Get(), L"Bitmap@Attributes"),
              Bytes(Record().Put(Hex("0003"), fields, 3, IID_IStream)));

    Owner owner;
    CQelBitmap loaded;
    loaded.LoadFromStorage(storage.Get(), owner, true);
    EXPECT_EQ(owner.notices, 1);
    EXPECT_EQ(loaded.GetColorSpaceGuid(), IID_IStream);
    EXPECT_EQ(loaded.GetMask().GetSize().cy, 3);
    // The request is cut to the turned image, 2 by 3, and the inversion has made its black pixels
    // white.
    const qel::CQelPixelBlock pixels = loaded.GetPixels(0, 0, 9, 9);
    EXPECT_EQ(pixels.width, 2);
    EXPECT_EQ(pixels.values, std::vector(6, kWhite));
}

TEST(StorageForm, WithoutTheFinalImageBothFormsLiveOnTheDraft)
{
    CQelBitmap bitmap;
    Prepare(bitmap);
    const auto storage = MemoryStorage();
    const auto stream = MemoryStream();
    qel::CQelArchiveStream archive(stream.Get());
    bitmap.SaveToStorage(storage.Get());
    bitmap.Save(archive);
    // The storage now has no final image at all, while the stream still holds one that the load is
    // told to leave out. Both must give the same draft.
    ASSERT_OK(storage->DestroyElement(L"Bitmap@Final"));
    ASSERT_OK(storage->DestroyElement(L"Bitmap@FinalMask"));

    Owner owner;
    CQelBitmap loaded[2];
    loaded[0].LoadFromStorage(storage.Get(), owner, false);
    Rewind(stream.Get());
    loaded[1].Load(archive, false);
    for (const CQelBitmap& draft : loaded) {
        EXPECT_FALSE(draft.HasFinal());
        EXPECT_FALSE(draft.GetKeepFinal());
        EXPECT_TRUE(draft.IsValid());
        EXPECT_EQ(draft.GetSize().cy, 3);
        const Canvas canvas(2, 3, kBlue);
        draft.Draw(canvas, canvas.Rect(), canvas.Rect(), 0, SRCCOPY);
        EXPECT_EQ(canvas.Pixels(), std::vector(6, kWhite));
    }

    // Asking for the final image makes its absence an error.
    EXPECT_EQ(FrameworkResultOf([&] { bitmap.LoadFromStorage(storage.Get(), owner, true); }),
              STG_E_FILENOTFOUND);
    EXPECT_EQ(FrameworkResultOf([&] { bitmap.LoadFromStorage(stream.Get(), owner, true); }), E_NOINTERFACE);
    EXPECT_EQ(FrameworkResultOf([&] { bitmap.SaveToStorage(nullptr); }), E_NOINTERFACE);
    // Only the first load from the storage has given notice; the failed ones must not.
    EXPECT_EQ(owner.notices, 1);
}

} // namespace
} // namespace test
