// A page that was fetched without its final images is saved over the only copy of them.

#include "support/Archives.h"
#include "support/Streams.h"

namespace test {
namespace {

using Bitmap = ComPtr<IQelBitmap>;
using Storage = ComPtr<IStorage>;

// Stores one bitmap image in an in-memory album, fetches it without its final pixels, changes it
// and saves it back, then reads the album afresh to see what survived. The fixture owns the
// storage, and its helpers open a new archive over it for each call, so the checks see stored
// content and not live objects. The tests cover saves that keep the stored final image, saves that
// must be refused, and a final image replaced or given up on request.
constexpr int kSide = 16;
const _variant_t kFirst(0L), kAgain(L"again");

/// Half one colour and half masked out, with a draft of a few pixels and an inversion still waiting.
Bitmap Photograph(COLORREF color)
{
    Canvas picture(kSide, kSide, color);
    // Seven of the 16 columns, 112 of 256 pixels, get the colour that the mask takes out below.
    // The uneven split makes a mirrored picture differ from this one.
    picture.Fill({0, 0, 7, kSide}, kGreen);
    const Bitmap bitmap = BitmapOf(picture);
    Must(bitmap->SetDraftParameters(48, 24));
    Must(bitmap->SetColorMask(kGreen));
    // Has to come before Invert, which would otherwise not be left waiting.
    Must(bitmap->SetSuspendTasks(VARIANT_TRUE));
    Must(bitmap->Invert());
    return bitmap;
}

Bitmap BitmapIn(const Image& image)
{
    Bitmap bitmap;
    Must(As<IQelBitmapImage>(image)->GetBitmap(&bitmap));
    return bitmap;
}

/// Empty when there is no final image.
std::vector<COLORREF> Printed(const Bitmap& bitmap)
{
    const Canvas canvas(kSide, kSide);
    const RECT all = canvas.Rect();
    return bitmap->Print(canvas, &all, &all, SRCCOPY) == S_OK ? canvas.Pixels() : std::vector<COLORREF>();
}

Storage AlbumOf(const Image& image)
{
    const Storage album = MemoryStorage();
    Must(ArchiveIn(album)->AddImage(kFirst, image.Get(), nullptr));
    return album;
}

Image Fetch(const Storage& album, long flags = 0)
{
    return ImageIn(ArchiveIn(album), kFirst, flags);
}

class DraftsOnly : public HostTest
{
protected:
    /// Puts a changed image in the place of the album's only item.
    HRESULT SaveAgain(const Image& image)
    {
        // Counts attempts, not successes: the tag changes on the image even if the save then
        // fails, so the stored number tells which save the album last took.
        Must(image->SetTag(_bstr_t(L"saves"), _variant_t(++m_saves)));
        const Archive archive = ArchiveIn(album);
        const HRESULT result = archive->AddImage(kAgain, image.Get(), nullptr);
        if (SUCCEEDED(result))
            Must(archive->RemoveImage(kAgain));
        return result;
    }

    long StoredSaves() const
    {
        _variant_t saves;
        Must(Fetch(album)->GetTag(_bstr_t(L"saves"), &saves));
        // An empty variant converts to 0, the value expected of an album that no later save has
        // reached.
        return saves;
    }

    std::vector<COLORREF> StoredPicture() const { return Printed(BitmapIn(Fetch(album))); }

    const Storage album = AlbumOf(ImageOf(Photograph(kRed)));
    const std::vector<COLORREF> picture = Printed(Photograph(kRed));

private:
    long m_saves = 0;
};

TEST_F(DraftsOnly, SavingKeepsTheFinalImageItsMaskAndItsTasks)
{
    const Image image = Fetch(album, QelArchiveDraftsOnly);
    ASSERT_TRUE(Printed(BitmapIn(image)).empty());
    ASSERT_OK(Draw(image, Canvas(kSide, kSide)));
    ASSERT_OK(SaveAgain(image));
    EXPECT_EQ(StoredPicture(), picture);

    {
        const Archive archive = ArchiveIn(album);
        // The only full pixels belong to the item removed here, and the same archive must still
        // have them for the next call.
        ASSERT_OK(archive->RemoveImage(kFirst));
        ASSERT_OK(archive->AddImage(kFirst, image.Get(), nullptr));
    }
    EXPECT_EQ(StoredPicture(), picture);

    Must(BitmapIn(image)->MakeUnique());
    Must(BitmapIn(image)->SetMaskEnabled(VARIANT_FALSE));
    ASSERT_OK(SaveAgain(image));
    EXPECT_EQ(StoredSaves(), 2);
    const Bitmap unmasked = Photograph(kRed);
    Must(unmasked->SetMaskEnabled(VARIANT_FALSE));
    EXPECT_EQ(StoredPicture(), Printed(unmasked));
}

TEST_F(DraftsOnly, ASaveThatWouldCostTheFinalImageFailsAndWritesNothing)
{
    const auto edited = [&](long flags, const std::function<void(IQelBitmap&)>& edit) {
        const Image image = Fetch(album, flags);
        edit(*BitmapIn(image).Get());
        return image;
    };
    const Bitmap anotherDraft = BitmapIn(Fetch(AlbumOf(ImageOf(Photograph(kBlue))), QelArchiveDraftsOnly));
    // The second album never held the final image, so storing the draft there costs nothing and
    // succeeds. Saving it back into the first would.
    const Image throughAnotherAlbum = Fetch(AlbumOf(Fetch(album, QelArchiveDraftsOnly)));
    const Image images[] = {
        edited(QelArchiveDraftsOnly, [](IQelBitmap& bitmap) { bitmap.FlipHorizontal(); }),
        edited(QelArchiveDraftsOnly,
               [](IQelBitmap& bitmap) { As<IQelBitmapMark>(Bitmap(&bitmap))->Mark(0); }),
        edited(QelArchiveDraftsOnly, [&](IQelBitmap& bitmap) { bitmap.Assign(anotherDraft.Get()); }),
        edited(0, [](IQelBitmap& bitmap) { bitmap.LoadFile(_bstr_t(L"missing.jpg"), 0); }),
        throughAnotherAlbum,
    };
    for (const Image& image : images) {
        // ComPtr overloads the & operator, so std::addressof gets the element's real address; the
        // difference is its index, 0 to 4.
        SCOPED_TRACE(std::addressof(image) - images);
        EXPECT_EQ(SaveAgain(image), QelErrorFinalImageMissing);
        EXPECT_EQ(StoredSaves(), 0);
        EXPECT_EQ(StoredPicture(), picture);
    }
}

TEST_F(DraftsOnly, TheHostMayReplaceTheFinalImageOrGiveItUp)
{
    const Image replaced = Fetch(album, QelArchiveDraftsOnly);
    Must(BitmapIn(replaced)->Create(kSide, kSide, 24, nullptr));
    ASSERT_OK(SaveAgain(replaced));
    EXPECT_EQ(StoredPicture(), std::vector(kSide * kSide, kBlack));

    // Fetched after the save above, so its draft is of the black picture.
    const Image givenUp = Fetch(album, QelArchiveDraftsOnly);
    Must(BitmapIn(givenUp)->SetKeepFinal(VARIANT_FALSE));
    ASSERT_OK(SaveAgain(givenUp));
    EXPECT_TRUE(StoredPicture().empty());

    // What is left is still a picture, and can be edited and saved.
    const Image draft = Fetch(album);
    Must(BitmapIn(draft)->Invert());
    ASSERT_OK(SaveAgain(draft));
    // Starts blue so that pixels the draft fails to cover show up; black inverted gives the white
    // expected.
    const Canvas canvas(kSide, kSide, kBlue);
    ASSERT_OK(Draw(Fetch(album), canvas));
    EXPECT_EQ(canvas.Pixels(), std::vector(kSide * kSide, kWhite));
}

} // namespace
} // namespace test
