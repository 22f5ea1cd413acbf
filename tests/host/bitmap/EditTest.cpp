// Recorded edits, masks and the two stored lists that they end up in.

#include "Bitmaps.h"
#include "support/HostStorage.h"

#include <algorithm>

namespace test {
namespace {

using Editing = HostTest;
using Storing = HostTest;
using Edit = std::function<HRESULT(const Bitmap&)>;

constexpr CQelBalanceParameters kWarmer = {1.4f, 1, 0.8f, 1.2f, 0.25f};

Bytes Table(const std::function<int(int)>& level)
{
    Bytes table;
    for (int i = 0; i < 256; ++i)
        table.push_back(static_cast<BYTE>(level(i)));
    return table;
}

const Bytes kIdentity = Table([](int i) { return i; });
const Bytes kNegative = Table([](int i) { return 255 - i; });
const Bytes kHalved = Table([](int i) { return i / 2; });

HRESULT ApplyLUT(const Bitmap& bitmap, const std::vector<Bytes>& tables, LONG firstNumber = 0,
                 VARTYPE type = VT_UI1)
{
    SAFEARRAYBOUND bounds[] = {{tables[0].size(), 0}, {tables.size(), firstNumber}};
    _variant_t array;
    array.vt = VT_ARRAY | type;
    array.parray = SafeArrayCreate(type, 2, bounds);
    auto* next = static_cast<BYTE*>(array.parray->pvData);
    for (const Bytes& table : tables)
        next = std::ranges::copy(table, next).out;
    return As<IQelBitmapLUT>(bitmap)->ApplyLUT(&array);
}

Bytes Text(std::string_view text)
{
    return Record().Put(static_cast<BYTE>(text.size()), Bytes(text.begin(), text.end()));
}

Bytes ImageRecord(const Bytes& file)
{
    return Record().Put(Hex("00 01"), file.size(), file);
}

bool EndsWith(const Bytes& bytes, const Bytes& end)
{
    return bytes.size() >= end.size() && std::equal(end.rbegin(), end.rend(), bytes.rbegin());
}

/// A suspended bitmap without a draft, laid out by hand.
Bytes WithTasks(const Bitmap& picture, std::uint32_t count, const Bytes& tasks)
{
    return Record().Put(Hex("00 01  00 02  00 00"), 0, 0, 0, 0, 1, ImageRecord(FileOf(picture, QelFormatBmp)),
                        false, 524288, 24, false, 0, count, tasks);
}

TEST_F(Editing, EveryEditReachesTheDraftAtOnceAndTheFinalImageThroughItsStoredTask)
{
    const struct
    {
        Edit edit;
        Bytes task;
    } cases[] = {
        {[](auto& b) { return b->Rotate(0.25f); }, Record().Put(Text("Rotate"), 0.25f)},
        {[](auto& b) { return b->Rotate(-0.25f); }, Record().Put(Text("Rotate"), -0.25f)},
        {[](auto& b) { return b->Rotate(0.1f); }, Record().Put(Text("Rotate"), 0.1f)},
        {[](auto& b) { return b->Invert(); }, Text("Invert")},
        {[](auto& b) { return b->GreyScale(); }, Text("GreyScale")},
        {[](auto& b) { return b->BrightnessContrast(0.2f, 0.1f); },
         Record().Put(Text("BrightnessContrast"), 0.2f, 0.1f)},
        {[](auto& b) { return b->Saturation(-0.5f); }, Record().Put(Text("Saturation"), -0.5f)},
        {[](auto& b) { return b->Balance(&kWarmer); }, Record().Put(Text("Balance"), kWarmer)},
        {[](auto& b) {
             return ApplyLUT(b, {kNegative, kHalved, kIdentity});
         },
         Record().Put(Text("ApplyLUT"), false, kNegative, kHalved, kIdentity)},
        {[](auto& b) {
             return ApplyLUT(b, {kHalved, kNegative, kIdentity, kIdentity}, 1);
         },
         Record().Put(Text("ApplyLUT"), true, kNegative, kIdentity, kIdentity, kHalved)},
        {[](auto& b) { return b->FlipVertical(); }, Text("FlipV")},
        {[](auto& b) { return b->FlipHorizontal(); }, Text("FlipH")},
        {[](auto& b) { return b->UnsharpMask(5, 150); }, Record().Put(Text("UnsharpMark"), 5, 150)},
        {[](auto& b) { return b->SetChromaKeyMask(&kGreenScreen); },
         Record().Put(Text("ChromaKeyMask"), kGreenScreen)},
        {[](auto& b) { return b->SetColorMask(Pattern(3, 4)); },
         Record().Put(Text("ColorMask"), Pattern(3, 4))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const Bitmap bitmap = Painted(60, 80);
        ASSERT_OK(bitmap->SetSuspendTasks(1));
        ASSERT_OK(c.edit(bitmap));
        const Colors draft = Drawn(bitmap);
        EXPECT_NE(draft, Picture(60, 80));

        const Bytes stored = Stored(bitmap);
        EXPECT_TRUE(EndsWith(stored, Record().Put(1, c.task)));
        EXPECT_TRUE(Is(bitmap, &IQelBitmap::GetSuspendTasks));
        EXPECT_FALSE(Is(bitmap, &IQelBitmap::HasFinal));
        EXPECT_EQ(Printed(Loaded(stored)), draft);
        EXPECT_EQ(Printed(bitmap), draft);
        EXPECT_EQ(Drawn(bitmap), draft);
        EXPECT_FALSE(Is(bitmap, &IQelBitmap::GetSuspendTasks));
    }
}

TEST_F(Editing, TasksRunInTheirOrder)
{
    const Bitmap bitmap = Painted(5, 3);
    ASSERT_OK(bitmap->SetSuspendTasks(1));
    EXPECT_OK(bitmap->Rotate(0.25f));
    EXPECT_OK(bitmap->FlipVertical());
    EXPECT_OK(ApplyLUT(bitmap, {kHalved, kNegative, kIdentity, kIdentity}));
    EXPECT_OK(bitmap->Invert());
    EXPECT_EQ(SizeOf(bitmap), "3x5");

    _bstr_t text;
    EXPECT_OK(As<IQelBitmapText>(bitmap)->GetText(text.GetAddress()));
    EXPECT_EQ(text.length(), 0u);
    EXPECT_TRUE(Is(bitmap, &IQelBitmap::HasFinal));
    EXPECT_EQ(PixelsOf(bitmap), Picture(3, 5, [](int x, int y) {
                  const COLORREF c = Pattern(y, x);
                  return RGB((255 - GetRValue(c)) / 2, GetGValue(c) / 2, GetBValue(c) / 2) ^ kWhite;
              }));
}

TEST_F(Editing, OnlyTheFinalImageBearsTheMark)
{
    const auto grey = [](int, int) { return RGB(64, 64, 64); };
    const Bitmap bitmap = Painted(1, 300, grey);
    ASSERT_OK(bitmap->SetSuspendTasks(1));
    ASSERT_OK(As<IQelBitmapMark>(bitmap)->Mark(QelMarkTinted));
    const Bytes stored = Stored(bitmap);
    EXPECT_TRUE(EndsWith(stored, Record().Put(1, Text("!"))));
    EXPECT_NE(PixelsOf(bitmap), Picture(1, 300, grey));
    EXPECT_EQ(Drawn(bitmap), Picture(1, 300, grey));

    // The flags are not stored, so the bands come at their fixed heights.
    const Colors marked = PixelsOf(Loaded(stored));
    for (int y = 0; y < 300; ++y)
        EXPECT_EQ(marked[y] != grey(0, y), y >= 93 && y < 208 && (y - 93) % 50 < 15) << y;
}

TEST_F(Editing, RunsTheTasksThatOnlyAStoredListCanHold)
{
    const Bitmap picture = Painted(2, 1, [](int x, int) { return x ? kWhite : kBlack; });
    const CQelMonoToneParameters fullRed = {0, 1, 1, 0, 1, 0};
    const Bytes tasks =
        Record().Put(Text("MonoTone"), fullRed, Text("BitmapMask"),
                     ImageRecord(FileOf(picture, QelFormatBmp)), Text("UnsharpMask"), 5, 150, Text("Invert"));
    const Bitmap bitmap = Loaded(WithTasks(picture, 4, tasks));
    // The third name is not a task's, which ends the list.
    EXPECT_EQ(PixelsOf(bitmap), (Colors{kBlack, kRed}));
    EXPECT_EQ(MaskOf(bitmap), (Colors{kBlack, kWhite}));

    const Bytes keying = Record().Put(Text("PrimatteMask"), Text("key"), false, 0.5f, 0.0f, 0.0f);
    const Bitmap waiting = Loaded(WithTasks(picture, 1, keying));
    ASSERT_OK(waiting->SetSuspendTasks(1));
    EXPECT_TRUE(EndsWith(Stored(waiting), Record().Put(1, keying)));
}

TEST_F(Editing, ATaskThatCannotSucceedFailsOnce)
{
    const CQelChromaKeyParameters cyanScreen = {0.5f};
    const Edit hopeless[] = {[](auto& b) { return As<IQelBitmapMark>(b)->Mark(0); },
                             [&](auto& b) { return b->SetChromaKeyMask(&cyanScreen); }};
    for (const Edit& edit : hopeless) {
        for (const int setUp : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << &edit - hopeless << ", " << setUp);
            const Bitmap bitmap = Painted(10, 10);
            ASSERT_OK(bitmap->SetDraftEnabled(setUp & 1));
            ASSERT_OK(bitmap->SetSuspendTasks(setUp & 2));
            std::vector<int> errors = {KitError(edit(bitmap))};
            EXPECT_OK(bitmap->Invert());
            for (int i = 0; i < 2; ++i)
                errors.push_back(KitError(bitmap->Resize(10, 10, 0)));
            std::erase(errors, 0);
            EXPECT_EQ(errors, std::vector{-13});
            EXPECT_EQ(Printed(bitmap), Picture(10, 10, InvertedPattern));
        }
    }
}

TEST_F(Editing, ChecksTheShapeOfLookupTables)
{
    const Bitmap bitmap = Painted(4, 4);
    const std::vector<Bytes> three(3, kNegative);
    EXPECT_EQ(ApplyLUT(bitmap, three, 2), E_INVALIDARG);
    EXPECT_EQ(ApplyLUT(bitmap, {kNegative, kNegative}), E_INVALIDARG);
    EXPECT_EQ(ApplyLUT(bitmap, std::vector(3, Bytes(255))), E_FAIL);
    EXPECT_OK(ApplyLUT(bitmap, three, 0, VT_I4));

    const auto lut = As<IQelBitmapLUT>(bitmap);
    VARIANT value = {};
    EXPECT_EQ(lut->ApplyLUT(nullptr), E_POINTER);
    EXPECT_EQ(lut->ApplyLUT(&value), DISP_E_BADVARTYPE);
    value.vt = VT_ARRAY | VT_BYREF | VT_UI1;
    EXPECT_EQ(lut->ApplyLUT(&value), E_POINTER);
    EXPECT_EQ(PixelsOf(bitmap), Picture(4, 4));
}

TEST_F(Editing, MasksByKeyByColourAndByBitmap)
{
    const Colors row = {kGreen, RGB(100, 150, 100), kRed};
    const Bitmap bitmap = Painted(3, 1, [&](int x, int) { return row[x]; });

    ASSERT_OK(bitmap->SetChromaKeyMask(&kGreenScreen));
    EXPECT_EQ(MaskOf(bitmap), (Colors{kWhite, RGB(41, 41, 41), kBlack}));
    EXPECT_EQ(Drawn(bitmap, kBlue), (Colors{kBlue, RGB(83, 125, 124), kRed}));
    CQelChromaKeyParameters key;
    EXPECT_OK(bitmap->GetChromaKeyMask(&key));
    EXPECT_EQ(key.HueSoftness, kGreenScreen.HueSoftness);

    ASSERT_OK(bitmap->SetColorMask(kRed));
    COLORREF color = 0;
    EXPECT_OK(bitmap->GetMaskColor(&color));
    EXPECT_EQ(color, kRed);
    EXPECT_EQ(Printed(bitmap, kBlue), (Colors{row[0], row[1], kBlue}));
    ASSERT_OK(bitmap->SetMaskEnabled(0));
    EXPECT_EQ(Printed(bitmap, kBlue), row);

    ASSERT_OK(bitmap->SetBitmapMask(Painted(6, 2, [](int x, int) { return x < 2 ? kWhite : kBlack; }).Get()));
    EXPECT_TRUE(Is(bitmap, &IQelBitmap::GetMaskEnabled));
    ASSERT_OK(bitmap->FlipHorizontal());
    EXPECT_EQ(Drawn(bitmap, kBlue), (Colors{row[2], row[1], kBlue}));
    Bitmap source;
    ASSERT_OK(bitmap->GetMaskSource(&source));
    EXPECT_EQ(PixelsOf(source), Picture(6, 2, [](int x, int) { return x >= 4 ? kWhite : kBlack; }));
    ASSERT_OK(bitmap->RotateNow(0.25f, 1, kBlack));
    EXPECT_EQ(SizeOf(bitmap), "1x3");
    EXPECT_EQ(Printed(bitmap, kBlue), (Colors{kBlue, row[1], row[2]}));

    ASSERT_OK(bitmap->ClearMask());
    EXPECT_EQ(MaskTypeOf(bitmap), QelMaskNone);
    EXPECT_EQ(MaskOf(bitmap), Colors());
}

TEST_F(Editing, UnderAPrimatteMaskOnlyTheSavedCopyIsAdjusted)
{
    const Bitmap bitmap = Painted(6, 4);
    ASSERT_OK(As<IQelBitmapPrimatte>(bitmap)->SetPrimatteMask(_bstr_t(L"key")));
    ASSERT_OK(bitmap->SetMaskEnabled(0));
    EXPECT_OK(ApplyLUT(bitmap, {kNegative, kNegative, kHalved}));
    EXPECT_OK(ApplyLUT(bitmap, {kIdentity, kNegative, kIdentity, kIdentity}));
    EXPECT_OK(bitmap->BrightnessContrast(0.2f, 0.1f));
    EXPECT_OK(bitmap->BrightnessContrast(0.3f, 0));
    EXPECT_OK(bitmap->Saturation(0.5f));

    const Bitmap expected = Painted(6, 4);
    EXPECT_OK(ApplyLUT(expected, {kIdentity, kNegative, kHalved}));
    EXPECT_OK(expected->BrightnessContrast(0.3f, 0));
    EXPECT_OK(expected->Saturation(0.5f));
    EXPECT_EQ(FileOf(bitmap, QelFormatBmp), FileOf(expected, QelFormatBmp));
    EXPECT_EQ(PixelsOf(bitmap), Picture(6, 4));

    const Bytes stored = Stored(bitmap);
    EXPECT_EQ(stored[3], 4);
    EXPECT_TRUE(EndsWith(stored, Record().Put(false, 4, Text("key"), true, kIdentity, kNegative, kHalved,
                                              kIdentity, 0.3f, 0.0f, 0.5f, 0)));
    _bstr_t settings;
    EXPECT_OK(As<IQelBitmapPrimatte>(Loaded(stored))->GetPrimatteSettings(settings.GetAddress()));
    EXPECT_STREQ(static_cast<const wchar_t*>(settings), L"key");
}

TEST_F(Editing, AHandedOutMaskIsAPictureOfItsOwn)
{
    const Colors row = {kGreen, RGB(100, 150, 100), kRed};
    const Bitmap bitmap = Painted(3, 1, [&](int x, int) { return row[x]; });
    ASSERT_OK(bitmap->SetChromaKeyMask(&kGreenScreen));
    const Colors keyed = {kWhite, RGB(41, 41, 41), kBlack};
    const Colors drawn = Drawn(bitmap, kBlue);

    // Editing the mask handed out leaves the bitmap's own as it was, and the other way round.
    Bitmap mask;
    ASSERT_OK(bitmap->GetMask(&mask));
    ASSERT_OK(mask->FlipHorizontal());
    EXPECT_EQ(MaskOf(bitmap), keyed);
    EXPECT_EQ(Drawn(bitmap, kBlue), drawn);
    ASSERT_OK(bitmap->FlipHorizontal());
    EXPECT_EQ(MaskOf(bitmap), (Colors{kBlack, RGB(41, 41, 41), kWhite}));
    ASSERT_OK(bitmap->FlipHorizontal());
    EXPECT_EQ(PixelsOf(mask), (Colors{kBlack, RGB(41, 41, 41), kWhite}));
    mask = nullptr;
    EXPECT_EQ(MaskOf(bitmap), keyed);
}

TEST_F(Editing, TheFirstDrawingThroughAStoredPrimatteMaskIsMasked)
{
    const Bitmap bitmap = Painted(20, 20);
    ASSERT_OK(As<IQelBitmapPrimatte>(bitmap)->SetPrimatteMask(nullptr));
    const _bstr_t leftHalf(L"0 0 0 500 1000"), rightHalf(L"0 500 0 1000 1000");
    ASSERT_OK(As<IQelBitmapPrimatteSamples>(bitmap)->SetPrimatteSamples(leftHalf, rightHalf, 0));
    const Canvas canvas(20, 20, kRed);
    const RECT whole = canvas.Rect();
    ASSERT_OK(bitmap->Draw(canvas, &whole, &whole, SRCCOPY | QelDrawStoredMask));
    EXPECT_EQ(canvas.At(5, 10), Pattern(5, 10));
    EXPECT_EQ(canvas.At(15, 10), kRed);
}

TEST_F(Storing, WritesTheRecordByteForByte)
{
    EXPECT_EQ(Stored(NewBitmap()), Hex("0001 0001 0000 00000000 00000000 00000000 00000000 00000000"
                                       "01 00000800 18000000 00 00000000"));

    const Bitmap bitmap = Painted(5, 3);
    ASSERT_OK(bitmap->SetChromaKeyMask(&kGreenScreen));
    Bitmap mask;
    ASSERT_OK(bitmap->GetMask(&mask));
    const struct
    {
        VARIANT_BOOL compress;
        long quality, imageFormat, maskFormat;
    } cases[] = {{0, 0, QelFormatBmp, QelFormatBmp},
                 {1, 0, QelFormatPng, QelFormatPng},
                 {1, 2, QelFormatJpeg, QelFormatPng}};
    for (const auto& c : cases) {
        ASSERT_OK(bitmap->SetSaveOptions(c.compress, c.quality));
        const Bytes image = ImageRecord(FileOf(Painted(5, 3), c.imageFormat));
        const Bytes maskImage = ImageRecord(FileOf(mask, c.maskFormat));
        const Bytes stored = Stored(bitmap);
        EXPECT_EQ(stored,
                  Bytes(Record().Put(Hex("0001 0001 0000"), 5, 3, 5, 3, 15, image, image, maskImage,
                                     maskImage, true, 524288, 24, true, 1, Hex("0002"), kGreenScreen)));
        ULARGE_INTEGER size = {};
        EXPECT_OK(As<IPersistStream>(bitmap)->GetSizeMax(&size));
        EXPECT_EQ(size.QuadPart, stored.size());
    }
}

TEST_F(Storing, GivesBackWhatWasStoredWithoutDecodingTheFinalImage)
{
    const Bitmap bitmap = Painted(40, 30);
    ASSERT_OK(bitmap->SetDraftParameters(900, 8));
    ASSERT_OK(bitmap->SetBitmapMask(Painted(7, 5, InvertedPattern).Get()));
    Bytes stored = Stored(bitmap);
    stored[4] = 0x5A; // the reserved word

    const Bitmap loaded = Loaded(stored);
    EXPECT_EQ(Stored(loaded), stored);
    EXPECT_EQ(Drawn(loaded), Drawn(bitmap));
    EXPECT_TRUE(Is(loaded, &IQelBitmap::IsDeferred));
    EXPECT_EQ(Printed(loaded), Printed(bitmap));
    EXPECT_EQ(Stored(loaded), stored);
    ASSERT_OK(loaded->Invert());
    EXPECT_FALSE(Is(loaded, &IQelBitmap::IsDeferred));
}

TEST_F(Storing, KeepsSampleRegionsOnTheirPixels)
{
    const Bitmap bitmap = Painted(100, 100);
    const _bstr_t keep(L"0 125 250 500 750\n2 5 5 5 5 1 0 0 10 10"), remove(L" 1 -250 +0 1000 500 0 1 2");
    ASSERT_OK(As<IQelBitmapPrimatteSamples>(bitmap)->SetPrimatteSamples(keep, remove, 0.25f));
    ASSERT_OK(bitmap->Rotate(0.5f));
    const auto regions = [](double left, double right, double removeLeft, double removeRight) {
        return Record().Put(0, Hex("0001"), 0.75, 1, 0, 0, left, right, 0.25, 0.75, 1, 1, 0, removeLeft,
                            removeRight, 0.0, 0.5);
    };
    const Bytes stored = Stored(bitmap);
    EXPECT_EQ(stored[3], 5);
    EXPECT_TRUE(EndsWith(stored, regions(0.125, 0.5, -0.25, 1)));

    const Bitmap cropped = Loaded(stored);
    const RECT half = {25, 0, 75, 100};
    ASSERT_OK(cropped->CropFrom(cropped.Get(), &half));
    EXPECT_TRUE(EndsWith(Stored(cropped), regions(-0.25, 0.5, -1, 1.5)));
    ASSERT_OK(bitmap->PasteFrom(cropped.Get(), &half));
    EXPECT_TRUE(EndsWith(Stored(bitmap), regions(0.125, 0.5, -0.25, 1)));
}

TEST_F(Storing, RefusesDamagedRecords)
{
    const Bitmap bitmap = Painted(3, 2);
    ASSERT_OK(As<IQelBitmapPrimatteSamples>(bitmap)->SetPrimatteSamples(_bstr_t(L"0 1 2 3 4"), nullptr, 0));
    ASSERT_OK(bitmap->SetSuspendTasks(1));
    ASSERT_OK(bitmap->SetChromaKeyMask(&kGreenScreen));
    const Bytes stored = Stored(bitmap);
    const auto load = [target = NewBitmap()](const Bytes& bytes) {
        return target->LoadFromStream(MemoryStream(bytes).Get(), 0);
    };
    const auto endsEarly = [&](const Bytes& bytes) {
        return load(bytes) == E_FAIL && TakeErrorInfo().description == L"EndOfFile";
    };
    const auto patched = [&](std::size_t offset, const Bytes& patch) {
        Bytes bytes = stored;
        std::ranges::copy(patch, bytes.begin() + offset);
        return bytes;
    };

    for (std::size_t size = 0; size < stored.size(); ++size)
        EXPECT_TRUE(endsEarly(Bytes(stored.begin(), stored.begin() + size))) << size;
    const std::size_t imageBytes = 28, taskCount = stored.size() - 38, regionCount = taskCount - 48;
    for (const std::size_t count : {imageBytes, taskCount, regionCount})
        EXPECT_TRUE(endsEarly(patched(count, Hex("F0FFFFFF")))) << count;

    EXPECT_EQ(load(patched(0, Hex("0002"))), E_UNEXPECTED);
    EXPECT_EQ(load(patched(2, Hex("0506"))), E_UNEXPECTED);
    EXPECT_EQ(load(patched(regionCount - 10, Hex("0002"))), E_UNEXPECTED);
    EXPECT_EQ(load(patched(regionCount - 36, Hex("0001"))), E_UNEXPECTED);
    EXPECT_OK(load(patched(0, Hex("FF01 FF05"))));
}

IUnknown* ColorSpaceOf(const Bitmap& bitmap)
{
    ComPtr<IUnknown> held;
    Must(As<IQelColorSpaceHolder>(bitmap)->GetColorSpace(&held));
    return held.Get();
}

TEST_F(Storing, AColourSpaceTravelsThroughTheStreamsTable)
{
    const auto table = Create<IQelColorSpaceTable>(CLSID_QelColorSpaceTable);
    const auto space = Create<IUnknown>(CLSID_QelColorSpace);
    const Bitmap bitmap = Painted(3, 2);
    ASSERT_OK(As<IQelColorSpaceHolder>(bitmap)->PutColorSpace(space.Get()));
    ASSERT_OK(bitmap->Assign(bitmap.Get()));
    EXPECT_EQ(ColorSpaceOf(CopyOf(bitmap)), space.Get());

    ASSERT_OK(bitmap->SetSuspendTasks(1));
    ASSERT_OK(bitmap->Invert());
    const auto saved = StreamWithTable(MemoryStream(), table);
    ASSERT_OK(As<IPersistStream>(bitmap)->Save(saved.Get(), TRUE));
    GUID identifier = {};
    ASSERT_OK(table->Add(space.Get(), &identifier));
    const Bytes stored = StreamBytes(saved.Get());
    EXPECT_EQ(stored[3], 3);
    EXPECT_TRUE(EndsWith(stored, Record().Put(3, 1, Text("Invert"), identifier)));

    const Bitmap loaded = NewBitmap();
    const auto persist = As<IPersistStream>(loaded);
    const auto known = StreamWithTable(MemoryStream(stored), table);
    const auto unknown =
        StreamWithTable(MemoryStream(stored), Create<IQelColorSpaceTable>(CLSID_QelColorSpaceTable));
    EXPECT_OK(persist->Load(known.Get()));
    EXPECT_EQ(ColorSpaceOf(loaded), space.Get());
    EXPECT_EQ(persist->Load(unknown.Get()), E_INVALIDARG);
    EXPECT_EQ(ColorSpaceOf(loaded), nullptr);
    EXPECT_OK(persist->Load(MemoryStream(stored).Get()));
    EXPECT_EQ(PixelsOf(loaded), Picture(3, 2, InvertedPattern));
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    // Without a colour space the identifier goes too.
    const auto plain = MemoryStream();
    ASSERT_OK(persist->Save(plain.Get(), FALSE));
    EXPECT_EQ(StreamBytes(plain.Get())[3], 1);
}

} // namespace
} // namespace test
