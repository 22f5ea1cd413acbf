// The interfaces, sharing, the draft, the exchange with Windows, reshaping and drawing.

#include "Bitmaps.h"

#include <cstring>
#include <thread>

namespace test {
namespace {

using BitmapObject = HostTest;
using Reshaping = HostTest;

/// Another maker's bitmap object. It knows three methods, by their slots.
class ForeignBitmap
{
public:
    // Slots count from the table's start: the three methods of IUnknown take 0 to 2, so method
    // number 1 sits at 3 and number n at 2 + n. Slots left null, AddRef and Release among them,
    // can't be called, so a user of this object gets by with the three set here.
    explicit ForeignBitmap(Bitmap picture) : m_picture(std::move(picture))
    {
        m_slots[0] = reinterpret_cast<void*>(&QueryInterface);
        m_slots[2 + 4] = reinterpret_cast<void*>(&GetNativeBitmap);
        m_slots[2 + 15] = reinterpret_cast<void*>(&GetDIB);
    }

    // Works only because m_table is the first member, which makes the object's address look like
    // that of a COM object. No references are counted, so the object must outlive each call it is
    // passed to.
    IQelBitmap* Get() { return reinterpret_cast<IQelBitmap*>(this); }

private:
    static HRESULT WINAPI QueryInterface(ForeignBitmap*, REFIID, void**) { return E_NOINTERFACE; }
    static HRESULT WINAPI GetNativeBitmap(ForeignBitmap*, void**) { return E_NOTIMPL; }
    static HRESULT WINAPI GetDIB(ForeignBitmap* self, HGLOBAL* dib) { return self->m_picture->GetDIB(dib); }

    // Must stay the first member, as a caller reads the table's address from the start of the
    // object.
    void** m_table = m_slots;
    // The highest method number is 78, at index 2 + 78 = 80, so 81 entries hold the whole table.
    void* m_slots[3 + 78] = {};
    Bitmap m_picture;
};

/// Calls a method by its number, as a host that has never seen our header does.
template <class... Arguments>
HRESULT CallSlot(const Bitmap& bitmap, int number, Arguments... arguments)
{
    using Method = HRESULT(WINAPI*)(IQelBitmap*, Arguments...);
    // The object's first word points to its table of methods. The signature is deduced from the
    // arguments given, so these must have the very types the slot expects: 0.25f rather than 0.25,
    // and a pointer to long for a long result.
    return (*reinterpret_cast<Method**>(bitmap.Get()))[2 + number](bitmap.Get(), arguments...);
}

TEST_F(BitmapObject, AnswersItsInterfacesAndKeepsItsSlots)
{
    const Bitmap bitmap = NewBitmap();
    for (const IID& iid :
         {QelGuid("916CFD01-2A0A-11D3-BD11-00608C84C060"), QelGuid("916CFD04-2A0A-11D3-BD11-00608C84C060"),
          QelGuid("51965FFE-61C7-42D7-BCFB-A440B6FFE625"), QelGuid("A0AC3036-5123-4F4B-9F31-2B8400989726"),
          QelGuid("6643C860-5C77-49EF-A0BA-63B50CE33852")}) {
        Bitmap older;
        EXPECT_OK(bitmap->QueryInterface(iid, &older));
        // The same pointer answers each of the older identifiers, so one table has to suit hosts
        // built against any of them.
        EXPECT_EQ(older.Get(), bitmap.Get());
    }

    long value = 0;
    // A picture 30 wide and 20 high, turned by a quarter, is 20 wide. Reading 20 from slot 2 thus
    // shows that slots 12, 34 and 2 all reached the methods meant.
    EXPECT_OK(CallSlot(bitmap, 12, 30, 20, 24, 0));
    EXPECT_OK(CallSlot(bitmap, 34, 0.25f));
    EXPECT_OK(CallSlot(bitmap, 2, &value));
    EXPECT_EQ(value, 20);
    EXPECT_OK(CallSlot(bitmap, 46, kBlack));
    EXPECT_OK(CallSlot(bitmap, 72, &value));
    EXPECT_EQ(value, QelMaskColor);
    // These methods do nothing but still hold their places, which keeps the numbers after them
    // from moving.
    EXPECT_EQ(CallSlot(bitmap, 54, 0, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(CallSlot(bitmap, 57, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(CallSlot(bitmap, 63, 0), E_NOTIMPL);
    EXPECT_EQ(CallSlot(bitmap, 67, 0), E_NOTIMPL);
    Bitmap mask;
    EXPECT_OK(CallSlot(bitmap, 78, mask.GetAddressOf()));
    EXPECT_EQ(SizeOf(mask), "20x30");
}

TEST_F(BitmapObject, StartsEmptyAndDescribesItsFailures)
{
    const Bitmap bitmap = NewBitmap();
    EXPECT_FALSE(Is(bitmap, &IQelBitmap::IsValid));
    EXPECT_TRUE(Is(bitmap, &IQelBitmap::GetKeepFinal));
    EXPECT_TRUE(Is(bitmap, &IQelBitmap::GetDraftEnabled));
    EXPECT_EQ(SizeOf(bitmap), "0x0");
    EXPECT_OK(bitmap->Invert());

    Bitmap result;
    // S_FALSE counts as success, so a caller has to look at the pointer, which stays null, and not
    // only at the result.
    EXPECT_EQ(bitmap->GetMask(&result), S_FALSE);
    EXPECT_EQ(bitmap->GetMaskSource(&result), S_FALSE);
    EXPECT_FALSE(result);
    HDC dc = nullptr;
    EXPECT_EQ(bitmap->GetDC(&dc), E_FAIL);
    ComPtr<IQelBitmapInformation> information;
    EXPECT_EQ(bitmap->GetInformation(&information), E_FAIL);
    const Canvas canvas(4, 4);
    const RECT rect = canvas.Rect();
    // The pointers are good here and only the picture is missing. With a null rectangle the same
    // empty bitmap answers E_POINTER below, so pointers are checked first.
    EXPECT_EQ(bitmap->Draw(canvas, &rect, &rect, SRCCOPY), E_INVALIDARG);

    for (const HRESULT answer :
         {bitmap->IsValid(nullptr), bitmap->GetWidth(nullptr), bitmap->Assign(nullptr),
          bitmap->ChangeToDIB(nullptr), bitmap->Draw(canvas, nullptr, &rect, SRCCOPY),
          bitmap->CropFrom(nullptr, &rect), bitmap->PasteFrom(bitmap.Get(), nullptr),
          bitmap->Balance(nullptr), bitmap->SetBitmapMask(nullptr), bitmap->Process(nullptr, 1),
          bitmap->SaveToStream(nullptr, 0), bitmap->LoadFileFromStream(nullptr, 0),
          bitmap->CopyRect(&rect, 0, nullptr), bitmap->GetPixels(&rect, nullptr),
          As<IPersistStream>(bitmap)->Save(nullptr, TRUE)})
        EXPECT_EQ(answer, E_POINTER);
    // A thread keeps one error object, which a later one replaces, so this reads the latest that
    // was set.
    const ErrorInfo error = TakeErrorInfo();
    EXPECT_EQ(error.source, L"Larkspire.Bitmap");
    EXPECT_EQ(error.guid, IID_IQelBitmap);
}

TEST_F(BitmapObject, AChangeNeverReachesABitmapThatSharedTheData)
{
    // Inverted, because a patch in the usual pattern would leave the corner as it was, and the
    // test would see no change.
    const Bitmap patch = Painted(2, 2, InvertedPattern);
    const RECT corner = {0, 0, 2, 2};
    const std::function<HRESULT(const Bitmap&)> changes[] = {
        [](auto& b) { return b->Invert(); },
        [](auto& b) { return b->Create(3, 3, 8, nullptr); },
        [](auto& b) { return b->Resize(4, 4, 0); },
        [](auto& b) { return b->RotateNow(0.1f, 1, kRed); },
        [](auto& b) { return b->SetColorMask(Pattern(1, 1)); },
        [](auto& b) { return b->SetKeepFinal(0); },
        [&](auto& b) { return b->CropFrom(b.Get(), &corner); },
        [&](auto& b) { return b->PasteFrom(patch.Get(), &corner); },
        [](auto& b) {
            // PatBlt writes through GDI and not through a method of the bitmap, so it is up to
            // GetDC and ReleaseDC to part the shared data.
            HDC dc = nullptr;
            Must(b->GetDC(&dc));
            PatBlt(dc, 0, 0, 5, 5, BLACKNESS);
            return b->ReleaseDC(dc);
        },
    };
    const Bitmap first = Painted(9, 7);
    // Serves as the reference for each bitmap painted 9 by 7 below, as the same pattern stores the
    // same bytes.
    const Bytes before = Stored(first);
    for (const auto& change : changes) {
        SCOPED_TRACE(&change - changes);
        const Bitmap second = CopyOf(first);
        EXPECT_OK(change(second));
        EXPECT_NE(Stored(second), before);
        EXPECT_EQ(Stored(first), before);
        // Nor the other way round, where the copy holds the same pixels.
        const Bitmap original = Painted(9, 7);
        const Bitmap copy = CopyOf(original);
        // From here the two hold equal pixels in separate data, so a change to the original has
        // nothing shared to reach.
        ASSERT_OK(copy->MakeUnique());
        EXPECT_OK(change(original));
        EXPECT_NE(Stored(original), before);
        EXPECT_EQ(Stored(copy), before);
    }

    const Bitmap second = CopyOf(first);
    // The suspension belongs to the shared data: set through one holder, it shows in the other.
    // MakeUnique gives the second its own data, with equal pixels but without the suspension.
    EXPECT_OK(second->SetSuspendTasks(VARIANT_TRUE));
    EXPECT_TRUE(Is(first, &IQelBitmap::GetSuspendTasks));
    EXPECT_OK(second->MakeUnique());
    EXPECT_FALSE(Is(second, &IQelBitmap::GetSuspendTasks));
    EXPECT_EQ(Stored(second), before);
}

TEST_F(BitmapObject, ThreadsMayTakeAndDropHoldsOnTheSameData)
{
    const Bitmap first = Painted(9, 7);
    const Bitmap empty = NewBitmap();
    const auto churn = [&](const Bitmap& source, const Bitmap& holder) {
        // Even rounds take a hold on the source's data and odd ones drop it for the empty bitmap.
        // The last round, 19999, is odd, so each holder ends without a hold.
        for (int i = 0; i < 20000; ++i)
            holder->Assign((i % 2 ? empty : source).Get());
    };
    {
        // The threads are joined at the end of this block, so their holds are gone before the data
        // is edited.
        const std::jthread a(churn, CopyOf(first), NewBitmap());
        const std::jthread b(churn, CopyOf(first), NewBitmap());
    }
    // Only the last holder edits in place, and so keeps the suspension.
    EXPECT_OK(first->SetSuspendTasks(1));
    EXPECT_OK(first->Invert());
    // A hold that was counted but never dropped would make Invert work on a copy, and the
    // suspension would read as false.
    EXPECT_TRUE(Is(first, &IQelBitmap::GetSuspendTasks));
    EXPECT_EQ(PixelsOf(first), Picture(9, 7, InvertedPattern));
}

TEST_F(BitmapObject, TakesAForeignBitmapOnlyThroughItsDib)
{
    ForeignBitmap foreign(Painted(5, 4, InvertedPattern));
    const Bitmap bitmap = Painted(9, 7);
    const RECT rect = {0, 0, 5, 4};
    EXPECT_EQ(bitmap->CropFrom(foreign.Get(), &rect), E_FAIL);
    EXPECT_EQ(bitmap->SetBitmapMask(foreign.Get()), E_NOINTERFACE);
    // Both refusals must leave the picture untouched.
    EXPECT_EQ(PixelsOf(bitmap), Picture(9, 7));
    // Assign needs no more than GetDIB, the one of the three slots that hands out a picture.
    EXPECT_OK(bitmap->Assign(foreign.Get()));
    EXPECT_EQ(PixelsOf(bitmap), Picture(5, 4, InvertedPattern));
}

TEST_F(BitmapObject, TheDraftKeepsToItsBudget)
{
    const struct
    {
        // The last case puts the limit at 174762 pixels: 418 by 418 is 174724 and stays whole, 419
        // by 418 is 175142 and shrinks. Both sides take one factor and round down: for 1000 by 800
        // it is the root of 174762 / 800000, about 0.467, which gives 467 and 373. A side never
        // falls below 1, so the strip loses width alone.
        long width, height, draftWidth, draftHeight;
    } cases[] = {{418, 418, 418, 418}, {419, 418, 418, 417}, {1000, 800, 467, 373}, {400000, 1, 174762, 1}};
    for (const auto& c : cases) {
        const Bitmap bitmap = NewBitmap();
        ASSERT_OK(bitmap->Create(c.width, c.height, 24, nullptr));
        EXPECT_TRUE(Is(bitmap, &IQelBitmap::HasDraft));
        const Bytes stored = Stored(bitmap);
        // Bytes 6 to 21 of the stored form hold four longs: the draft's size, then the full size.
        EXPECT_EQ(Bytes(&stored[6], &stored[22]),
                  Bytes(Record().Put(c.draftWidth, c.draftHeight, c.width, c.height)));
    }
}

TEST_F(BitmapObject, DrawsTheDraftAndPrintsTheFinalImage)
{
    // The red quarter survives the reduction; the single green pixel does not.
    const Bitmap bitmap = Painted(400, 200, [](int x, int y) {
        return x == 301 && y == 151 ? kGreen : x < 200 && y < 100 ? kRed : kBlue;
    });
    // Room for 20 by 10 pixels of three bytes, so one draft pixel stands for a block of 20 by 20.
    // The green pixel is lost in a blue block.
    ASSERT_OK(bitmap->SetDraftParameters(20 * 10 * 3, 24));
    EXPECT_EQ(Drawn(bitmap)[151 * 400 + 301], kBlue);
    EXPECT_EQ(Printed(bitmap)[151 * 400 + 301], kGreen);

    const Canvas canvas(40, 40);
    // 200 source pixels go onto 40, five to one. Canvas column 17 shows source column 185, still
    // red, and column 22 shows 210, already blue; the rows likewise show 85 and 110. These points
    // keep clear of the colour edge at 20.
    const RECT destination = canvas.Rect(), middle = {100, 0, 300, 200};
    ASSERT_OK(bitmap->Draw(canvas, &destination, &middle, NOTSRCCOPY));
    EXPECT_EQ((Colors{canvas.At(17, 17), canvas.At(22, 17), canvas.At(17, 22)}),
              (Colors{kRed ^ kWhite, kBlue ^ kWhite, kBlue ^ kWhite}));
    // Its width doesn't fit in a LONG. Any answer but E_UNEXPECTED will do.
    const RECT huge = {LONG_MIN, LONG_MIN, LONG_MAX, LONG_MAX};
    EXPECT_NE(bitmap->Draw(canvas, &destination, &huge, SRCCOPY), E_UNEXPECTED);

    ASSERT_OK(bitmap->SetDraftEnabled(0));
    EXPECT_EQ(Drawn(bitmap), Printed(bitmap));
    ASSERT_OK(bitmap->SetDraftEnabled(1));
    // Drops the full image, and the draft alone keeps the bitmap valid. The size still reads as
    // the full one, while printing, which needs the full image, is refused.
    ASSERT_OK(bitmap->SetKeepFinal(0));
    EXPECT_FALSE(Is(bitmap, &IQelBitmap::HasFinal));
    EXPECT_TRUE(Is(bitmap, &IQelBitmap::IsValid));
    EXPECT_OK(bitmap->Rotate(0.25f));
    EXPECT_EQ(SizeOf(bitmap), "200x400");
    // The turn is counterclockwise: the red top left corner ends at the bottom left, the first
    // pixel of row 399.
    EXPECT_EQ(Drawn(bitmap)[399 * 200], kRed);
    EXPECT_EQ(bitmap->Print(canvas, &destination, &middle, SRCCOPY), E_INVALIDARG);
}

TEST_F(BitmapObject, ExchangesPicturesWithWindows)
{
    const Bitmap bitmap = Painted(9, 7);
    HGLOBAL dib = nullptr;
    ASSERT_OK(bitmap->ChangeToDIB(&dib));
    EXPECT_EQ(SizeOf(bitmap), "0x0");
    EXPECT_FALSE(Is(bitmap, &IQelBitmap::HasDraft));
    ASSERT_OK(bitmap->SetWindowsBitmap(dib));

    const Canvas canvas(1, 1);
    // The order matters: GetDDB leaves the picture in place, whereas ChangeToDDB gives it away, so
    // it comes last.
    for (const auto give : {&IQelBitmap::GetDDB, &IQelBitmap::ChangeToDDB}) {
        HBITMAP ddb = nullptr;
        ASSERT_OK((bitmap.Get()->*give)(canvas, &ddb));
        const Bitmap other = NewBitmap();
        ASSERT_OK(other->SetDDB(canvas, ddb, nullptr));
        // Deleted before the pixels are read, so SetDDB must have made its own copy.
        DeleteObject(ddb);
        EXPECT_EQ(PixelsOf(other), Picture(9, 7));
    }
    EXPECT_FALSE(Is(bitmap, &IQelBitmap::HasFinal));

    // A positive height stores the bottom row first, a negative one the top row. The first byte is
    // the blue of the first stored pixel, so blue ends up at the bottom for 2 and at the top for
    // -2.
    for (const LONG height : {2, -2}) {
        const BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), 1, height, 1, 24}};
        void* bits = nullptr;
        const HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        static_cast<BYTE*>(bits)[0] = 255;
        ASSERT_OK(bitmap->SetWindowsBitmap(section));
        EXPECT_EQ(PixelsOf(bitmap), (height < 0 ? Colors{kBlue, kBlack} : Colors{kBlack, kBlue}));
        // The handle no longer names an object: the bitmap took it over, and the caller must not
        // use or delete it again.
        EXPECT_EQ(GetObjectType(section), 0u);
    }

    HDC dc = nullptr;
    ASSERT_OK(bitmap->GetDC(&dc));
    // The last section was stored top down, so the pixels are blue over black, and this turns the
    // lower one red.
    SetPixel(dc, 0, 1, kRed);
    ASSERT_OK(bitmap->ReleaseDC(dc));
    EXPECT_EQ(Drawn(bitmap), (Colors{kBlue, kRed}));
}

TEST_F(BitmapObject, RefusesADibThatClaimsMorePixelsThanItsBlockHolds)
{
    // Its header claims 30 gigabytes of pixels; the block holds 16 bytes of them.
    const BITMAPINFOHEADER header = {sizeof header, 100'000, 100'000, 1, 24};
    const HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, sizeof header + 16);
    std::memcpy(GlobalLock(dib), &header, sizeof header);
    GlobalUnlock(dib);

    const Bitmap bitmap = Painted(9, 7);
    EXPECT_EQ(KitError(bitmap->SetWindowsBitmap(dib)), -9);
    // The earlier picture is gone too, unlike after a refused crop, paste or resize.
    EXPECT_EQ(SizeOf(bitmap), "0x0");
}

TEST_F(BitmapObject, IndexesPixelsByTheirOwnCoordinates)
{
    const Bitmap bitmap = Painted(40, 40);
    // Right and bottom are exclusive, and the array's bounds are the rectangle's own: columns 10
    // to 12 and rows 20 to 21. So column 12 is found and 13 is a bad index.
    const RECT rect = {10, 20, 13, 22}, empty = {5, 5, 5, 9};
    _variant_t pixels;
    EXPECT_EQ(bitmap->GetPixels(&empty, &pixels), S_FALSE);
    EXPECT_EQ(pixels.vt, VT_EMPTY);
    ASSERT_OK(bitmap->GetPixels(&rect, &pixels));
    ASSERT_EQ(pixels.vt, VT_ARRAY | VT_UI4);
    LONG inside[] = {12, 21}, outside[] = {13, 21};
    COLORREF color = 0;
    EXPECT_OK(SafeArrayGetElement(pixels.parray, inside, &color));
    EXPECT_EQ(color, Pattern(12, 21));
    EXPECT_EQ(SafeArrayGetElement(pixels.parray, outside, &color), DISP_E_BADINDEX);
}

TEST_F(Reshaping, LandsOnTheExactPixelAtEveryDepth)
{
    // Black and white alone survive even one bit a pixel, and the pattern changes under a shift by
    // one pixel either way, so an offset by one can't pass.
    const auto speckled = [](int x, int y) { return (x * x + y) % 3 ? kWhite : kBlack; };
    for (const long depth : {1, 4, 8, 24}) {
        SCOPED_TRACE(depth);
        const Bitmap source = Painted(21, 6, speckled);
        // The size stays the same; only the depth changes.
        ASSERT_OK(source->Resize(21, 6, depth));

        const Bitmap cropped = NewBitmap();
        const RECT inner = {3, 1, 14, 5};
        ASSERT_OK(cropped->CropFrom(source.Get(), &inner));
        EXPECT_EQ(Printed(cropped), Picture(11, 4, [&](int x, int y) { return speckled(x + 3, y + 1); }));

        Bitmap copied;
        // Starts three columns left of the picture and one row above it, so source pixel (0, 0)
        // lands at (3, 1) and the uncovered margin takes the fill colour.
        const RECT around = {-3, -1, 10, 4};
        ASSERT_OK(source->CopyRect(&around, kWhite, &copied));
        EXPECT_EQ(Printed(copied), Picture(13, 5, [&](int x, int y) {
                      return x < 3 || y < 1 ? kWhite : speckled(x - 3, y - 1);
                  }));

        // The crop began at (3, 1) and is laid at (5, 2), so a pasted pixel (x, y) shows the
        // source's (x - 2, y - 1).
        const RECT place = {5, 2, 16, 6};
        ASSERT_OK(source->PasteFrom(cropped.Get(), &place));
        EXPECT_EQ(Drawn(source), Picture(21, 6, [&](int x, int y) {
                      return PtInRect(&place, {x, y}) ? speckled(x - 2, y - 1) : speckled(x, y);
                  }));
    }
}

TEST_F(Reshaping, ARefusalLeavesThePictureAsItWas)
{
    const Bitmap bitmap = Painted(9, 7);
    const Bitmap patch = Painted(2, 2), grey = Painted(2, 2);
    ASSERT_OK(grey->GreyScale());
    const Bytes before = Stored(bitmap);
    // Each rectangle breaks one rule for the 2 by 2 patch: the first has the right size but passes
    // the right edge at 9, the second lies inside but is a row too high. The third is right in
    // both, leaving only the grey patch's format to refuse.
    const RECT beyond = {8, 0, 10, 2}, tall = {0, 0, 2, 3}, fitting = {0, 0, 2, 2};
    const RECT huge = {LONG_MIN, LONG_MIN, LONG_MAX, LONG_MAX};
    EXPECT_EQ(KitError(bitmap->CropFrom(bitmap.Get(), &beyond)), QelKitResult::BadParameter);
    EXPECT_EQ(KitError(bitmap->CropFrom(bitmap.Get(), &huge)), QelKitResult::BadParameter);
    EXPECT_EQ(KitError(bitmap->PasteFrom(patch.Get(), &beyond)), QelKitResult::BadParameter);
    EXPECT_EQ(KitError(bitmap->PasteFrom(patch.Get(), &huge)), QelKitResult::BadParameter);
    EXPECT_EQ(KitError(bitmap->PasteFrom(patch.Get(), &tall)), QelKitResult::SizeMismatch);
    EXPECT_EQ(KitError(bitmap->PasteFrom(grey.Get(), &fitting)), QelKitResult::BadFormat);
    EXPECT_EQ(KitError(bitmap->Resize(0, 5, 0)), QelKitResult::BadParameter);
    EXPECT_EQ(bitmap->Resample(LONG_MAX, LONG_MAX, 0), E_OUTOFMEMORY);
    EXPECT_EQ(Stored(bitmap), before);
}

TEST_F(Reshaping, ScalesToASizeOrToABudget)
{
    const Bitmap stripes = Painted(4, 2, [](int x, int) { return x % 2 ? kWhite : kBlack; });
    const Bitmap resized = CopyOf(stripes), resampled = CopyOf(stripes);
    ASSERT_OK(resized->Resize(8, 1, 0));
    // Resize repeats whole pixels and mixes none; Resample averages, so equal parts of black and
    // white come to 127.5, hence the tolerance of 1.
    EXPECT_EQ(PixelsOf(resized), (Colors{kBlack, kBlack, kWhite, kWhite, kBlack, kBlack, kWhite, kWhite}));
    ASSERT_OK(resampled->Resample(1, 1, 8));
    EXPECT_LE(Distance(PixelsOf(resampled)[0], RGB(128, 128, 128)), 1);

    for (const auto scale : {&IQelBitmap::ResizeToMemorySize, &IQelBitmap::ResampleToMemorySize}) {
        const Bitmap bitmap = Painted(100, 80);
        // 100 by 80 at three bytes a pixel takes 24000 bytes. The budget of 6000 is a quarter of
        // that, so each side halves.
        ASSERT_OK((bitmap.Get()->*scale)(50 * 40 * 3, 0));
        EXPECT_EQ(SizeOf(bitmap), "50x40");
    }
}

TEST_F(Reshaping, ABitmapMaskStaysOnItsPixels)
{
    const auto rightHalf = [](int width) {
        return [=](int x, int) { return x < width / 2 ? kBlack : kWhite; };
    };
    const Bitmap bitmap = Painted(8, 4);
    // The mask has half the picture's size, so one of its pixels covers 2 by 2 of the picture, and
    // each step below has to convert coordinates between the two.
    ASSERT_OK(bitmap->SetBitmapMask(Painted(4, 2, rightHalf(4)).Get()));

    const Bitmap cropped = NewBitmap();
    // Columns 2 to 5 fall on mask columns 1 and 2, one black and one white, so the crop's mask is
    // again half and half. The last pixel falls on the mask's last, which is white.
    const RECT middle = {2, 0, 6, 4}, lastPixel = {7, 3, 8, 4};
    ASSERT_OK(cropped->CropFrom(bitmap.Get(), &lastPixel));
    EXPECT_EQ(MaskOf(cropped), Colors{kWhite});
    ASSERT_OK(cropped->CropFrom(bitmap.Get(), &middle));
    EXPECT_EQ(MaskOf(cropped), Picture(4, 4, rightHalf(4)));

    Bitmap copied;
    const RECT beyond = {4, 0, 12, 4};
    ASSERT_OK(bitmap->CopyRect(&beyond, kRed, &copied));
    // Columns 0 to 3 come from the masked half and let the blue background through; the red fill
    // beyond the edge is opaque.
    EXPECT_EQ(Printed(copied, kBlue), Picture(8, 4, [](int x, int) { return x < 4 ? kBlue : kRed; }));

    const Bitmap page = Painted(12, 4);
    const RECT place = {4, 0, 8, 4};
    ASSERT_OK(page->PasteFrom(cropped.Get(), &place));
    // The page had no mask and gains one. The crop's white columns 2 and 3, laid at 4, become 6
    // and 7, and the rest stays opaque.
    EXPECT_EQ(MaskOf(page), Picture(12, 4, [](int x, int) { return x == 6 || x == 7 ? kWhite : kBlack; }));

    ASSERT_OK(bitmap->Resize(16, 2, 0));
    EXPECT_EQ(MaskOf(bitmap), Picture(16, 2, rightHalf(16)));
}

} // namespace
} // namespace test
