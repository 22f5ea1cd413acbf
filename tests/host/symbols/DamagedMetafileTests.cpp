#include "Drawings.h"

#include <algorithm>
#include <cstring>

namespace test {
namespace {

using Vector = ComPtr<IQelVector>;

template <class Value>
void Patch(Bytes& bytes, std::size_t offset, Value value)
{
    std::memcpy(&bytes[offset], &value, sizeof(value));
}

template <class Value>
Value Read(const Bytes& bytes, std::size_t offset)
{
    Value value;
    std::memcpy(&value, &bytes[offset], sizeof(value));
    return value;
}

Bytes Emr(DWORD type, const Bytes& body)
{
    return Record().Put(type, static_cast<DWORD>(sizeof(EMR) + body.size()), body);
}

/// The flag, with records added before its end and its lengths made true.
Bytes EnhancedWith(const std::vector<Bytes>& records)
{
    Bytes bits = EnhancedBits();
    for (const Bytes& record : records)
        bits.insert(bits.end() - sizeof(EMREOF), record.begin(), record.end());
    Patch(bits, offsetof(ENHMETAHEADER, nBytes), static_cast<DWORD>(bits.size()));
    Patch(bits, offsetof(ENHMETAHEADER, nRecords),
          static_cast<DWORD>(Read<DWORD>(bits, offsetof(ENHMETAHEADER, nRecords)) + records.size()));
    return bits;
}

Bytes Meta(WORD function, const Bytes& parameters)
{
    return Record().Put(static_cast<DWORD>((offsetof(METARECORD, rdParm) + parameters.size()) / 2), function,
                        parameters);
}

/// The placeable flag, likewise.
Bytes PlaceableWith(const std::vector<Bytes>& records)
{
    Bytes file = PlaceableFile();
    constexpr std::size_t kHeader = 22;
    constexpr std::size_t kEnd = 6;
    for (const Bytes& record : records)
        file.insert(file.end() - kEnd, record.begin(), record.end());
    Patch(file, kHeader + offsetof(METAHEADER, mtSize), static_cast<DWORD>((file.size() - kHeader) / 2));
    Patch(file, kHeader + offsetof(METAHEADER, mtMaxRecord), static_cast<DWORD>(file.size() / 2));
    return file;
}

/// Four by four pixels of four bits, all of colour 1, which is green. Its count of colours is left at 0.
Bytes GreenDib()
{
    Record colors;
    for (int i = 0; i < 16; ++i)
        colors.Put(static_cast<DWORD>(i == 1 ? 0x00FF00 : 0x000000));
    const BITMAPINFOHEADER header = {sizeof(header), 4, 4, 1, 4, BI_RGB};
    return Record().Put(header, colors, Hex("11110000 11110000 11110000 11110000"));
}

using Case = std::pair<const char*, std::vector<Bytes>>;

class DamagedMetafiles : public HostTest
{
protected:
    HRESULT Load(const Bytes& file)
    {
        WriteFileBytes(folder.Path("drawing"), file);
        return vector->LoadFile(_bstr_t(folder.WidePath("drawing").c_str()));
    }

    std::vector<COLORREF> Drawn()
    {
        const Canvas canvas(40, 20);
        const RECT all = canvas.Rect();
        Must(vector->Draw(canvas, &all));
        return canvas.Pixels();
    }

    /// Each file with the records added loads and draws as the flag does without them.
    void ExpectLeftOut(std::span<const Case> cases, const Bytes& flag,
                       Bytes (*with)(const std::vector<Bytes>&))
    {
        ASSERT_OK(Load(flag));
        const std::vector<COLORREF> pixels = Drawn();
        for (const auto& [what, records] : cases) {
            ASSERT_OK(Load(with(records))) << what;
            EXPECT_EQ(Drawn(), pixels) << what;
        }
    }

    TempFolder folder;
    Vector vector = Create<IQelVector>(CLSID_QelVector);
};

constexpr XFORM kIdentity = {1, 0, 0, 1, 0, 0};
constexpr DWORD kFarHandle = 0x7FFFFFF0;
constexpr DWORD kFarOffset = 0x7FFFFFF0;

TEST_F(DamagedMetafiles, EnhancedRecordsThatBreakTheirLayoutAreLeftOut)
{
    const EXTLOGPEN widePen = {PS_GEOMETRIC, 0x7FFFFFFF, BS_SOLID, kRed};
    const Case cases[] = {
        {"a pen beyond the table of handles",
         {Emr(EMR_CREATEPEN, Record().Put(kFarHandle, LOGPEN{PS_SOLID}))}},
        {"an object beyond it", {Emr(EMR_SELECTOBJECT, Record().Put(kFarHandle))}},
        {"a deletion beyond it", {Emr(EMR_DELETEOBJECT, Record().Put(kFarHandle))}},
        {"points beyond the record", {Emr(EMR_POLYLINE16, Record().Put(RECTL{}, DWORD{0x20000000}))}},
        {"polygons that share out more points than there are",
         {Emr(EMR_POLYPOLYGON16, Record().Put(RECTL{}, DWORD{1}, DWORD{1}, DWORD{0x10000000}, POINTS{}))}},
        {"a string beyond the record",
         {Emr(EMR_EXTTEXTOUTW, Record().Put(RECTL{}, DWORD{GM_COMPATIBLE}, 1.0f, 1.0f, POINTL{}, DWORD{4},
                                            kFarOffset, DWORD{0}, RECTL{}, DWORD{0}))}},
        {"a bitmap beyond the record",
         {Emr(EMR_BITBLT, Record().Put(RECTL{}, LONG{0}, LONG{0}, LONG{10}, LONG{10}, DWORD{SRCCOPY}, LONG{0},
                                       LONG{0}, XFORM{1, 0, 0, 1}, DWORD{0}, DWORD{DIB_RGB_COLORS},
                                       kFarOffset, DWORD{0}, kFarOffset, DWORD{0}))}},
        {"a brush whose pattern is an address",
         {Emr(EMR_CREATEBRUSHINDIRECT, Record().Put(DWORD{1}, LOGBRUSH32{BS_DIBPATTERNPT, 0, kFarOffset})),
          Emr(EMR_SELECTOBJECT, Record().Put(DWORD{1}))}},
        {"a pen wider than any device",
         {Emr(EMR_EXTCREATEPEN, Record().Put(DWORD{1}, DWORD{0}, DWORD{0}, DWORD{0}, DWORD{0}, widePen)),
          Emr(EMR_SELECTOBJECT, Record().Put(DWORD{1})), Emr(EMR_MOVETOEX, Record().Put(POINTL{0, 0})),
          Emr(EMR_LINETO, Record().Put(POINTL{100, 100}))}},
    };
    ExpectLeftOut(cases, EnhancedBits(), EnhancedWith);
}

// Its bound lies on the drawing, but its rectangle a billion units away: played, it clips all that follows
// away, and under a turn the system builds it row by row, hundreds of megabytes.
TEST_F(DamagedMetafiles, AClipRegionWhoseRectangleLiesFarBeyondItsBoundIsLeftOut)
{
    constexpr LONG kFar = 1 << 30;
    const RGNDATAHEADER header = {sizeof(header), RDH_RECTANGLES, 1, sizeof(RECT), {0, 0, 10, 10}};
    const Bytes farClip =
        Emr(EMR_EXTSELECTCLIPRGN, Record().Put(DWORD{sizeof(header) + sizeof(RECT)}, DWORD{RGN_COPY}, header,
                                               RECT{-kFar, -kFar, -kFar / 2, -kFar / 2}));
    const Bytes black = Emr(EMR_SELECTOBJECT, Record().Put(DWORD{ENHMETA_STOCK_OBJECT | BLACK_BRUSH}));
    const Bytes cover = Emr(EMR_RECTANGLE, Record().Put(RECTL{-10, -10, 210, 110}));

    ASSERT_OK(Load(EnhancedWith({black, cover})));
    const std::vector<COLORREF> covered = Drawn();
    ASSERT_EQ(std::ranges::count(covered, kBlack), std::ssize(covered));
    ASSERT_OK(Load(EnhancedWith({farClip, black, cover})));
    EXPECT_EQ(Drawn(), covered);
}

// Over the whole flag, from a source some two billion pixels wide or high of which the bitmap is the first
// four: the system's stepping through the stretch overflows, and it writes past the rows of its buffer into
// its own heap, which the next drawing or any later one trips over.
TEST_F(DamagedMetafiles, ABlitFromASourceTooLongForTheSystemsStretchIsLeftOut)
{
    constexpr LONG kLong = 0x7FFFFFFF;
    const Bytes dib = GreenDib();
    const DWORD dibAt = sizeof(EMRSTRETCHDIBITS);
    const DWORD infoSize = sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD);
    const auto stretchDib = [&](LONG width, LONG height) {
        return Emr(EMR_STRETCHDIBITS,
                   Record().Put(RECTL{0, 0, 199, 99}, LONG{0}, LONG{0}, LONG{0}, LONG{0}, width, height,
                                dibAt, infoSize, dibAt + infoSize, DWORD(dib.size() - infoSize),
                                DWORD{DIB_RGB_COLORS}, DWORD{SRCCOPY}, LONG{200}, LONG{100}, dib));
    };
    const DWORD blitDibAt = sizeof(EMRSTRETCHBLT);
    const auto stretchBlit = [&](LONG width, LONG height, XFORM toPixels = kIdentity) {
        return Emr(EMR_STRETCHBLT,
                   Record().Put(RECTL{0, 0, 199, 99}, LONG{0}, LONG{0}, LONG{200}, LONG{100}, DWORD{SRCCOPY},
                                LONG{0}, LONG{0}, toPixels, DWORD{0}, DWORD{DIB_RGB_COLORS}, blitDibAt,
                                infoSize, blitDibAt + infoSize, DWORD(dib.size() - infoSize), width, height,
                                dib));
    };

    // Held to the size that the system's stretch can step through, the same record draws.
    ASSERT_OK(Load(EnhancedWith({stretchDib(4, 4), stretchBlit(4, 4)})));
    const std::vector<COLORREF> green = Drawn();
    ASSERT_EQ(std::ranges::count(green, kGreen), std::ssize(green));

    const Case cases[] = {
        {"a bitmap stretched from a source too wide", {stretchDib(kLong, 4)}},
        {"a blit from a source too wide", {stretchBlit(kLong, 4)}},
        {"a blit from a source too high", {stretchBlit(4, kLong)}},
        {"a blit whose transform takes its source too wide", {stretchBlit(4, 4, {4e8f, 0, 0, 1, 0, 0})}},
        {"a blit whose transform takes its source too high", {stretchBlit(4, 4, {1, 0, 0, 4e8f, 0, 0})}},
    };
    ExpectLeftOut(cases, EnhancedBits(), EnhancedWith);
}

// Some writers count no objects, or fewer than they number. The system's player stores the metafile at place
// 0 and every object at its number, past the table that the header counts or not.
TEST_F(DamagedMetafiles, AnEnhancedHeaderThatCountsTooFewObjectsIsGivenRoomForThem)
{
    ASSERT_OK(Load(EnhancedBits()));
    const std::vector<COLORREF> flag = Drawn();
    for (const WORD handles : {0, 1}) {
        Bytes file = EnhancedBits();
        ASSERT_GT(Read<WORD>(file, offsetof(ENHMETAHEADER, nHandles)), handles);
        Patch(file, offsetof(ENHMETAHEADER, nHandles), handles);
        ASSERT_OK(Load(file)) << handles;
        EXPECT_EQ(Drawn(), flag) << handles;
    }
}

// The system plays a drawing in a mode and transform of its own, which a state saved and never restored keeps
// on the host's device: all that the host draws there next comes out moved, and a drawing of it as well.
TEST_F(DamagedMetafiles, ADrawingLeavesTheCallersDeviceAsItWas)
{
    const Bytes save = Emr(EMR_SAVEDC, {});
    ASSERT_OK(Load(EnhancedBits()));
    const std::vector<COLORREF> flag = Drawn();

    const Canvas canvas(40, 20);
    const RECT all = canvas.Rect();
    SetBkMode(canvas, TRANSPARENT);
    FLOAT miterLimit = 0;
    ASSERT_TRUE(GetMiterLimit(canvas, &miterLimit));
    // Which the system's saving of a state leaves out.
    const Bytes miter = Emr(EMR_SETMITERLIMIT, Record().Put(2.0f));
    ASSERT_OK(Load(EnhancedWith({save, save, save, miter})));
    Must(vector->Draw(canvas, &all));
    FLOAT miterLimitAfter = 0;
    GetMiterLimit(canvas, &miterLimitAfter);
    EXPECT_EQ(miterLimitAfter, miterLimit);
    XFORM transform = {};
    GetWorldTransform(canvas, &transform);
    EXPECT_EQ(GetGraphicsMode(canvas), GM_COMPATIBLE);
    EXPECT_EQ(std::memcmp(&transform, &kIdentity, sizeof(transform)), 0);
    EXPECT_EQ(GetBkMode(canvas), TRANSPARENT);
    EXPECT_EQ(SaveDC(canvas), 1) << "levels left saved";
    RestoreDC(canvas, -1);

    ASSERT_OK(Load(EnhancedBits()));
    Must(vector->Draw(canvas, &all));
    EXPECT_EQ(canvas.Pixels(), flag);
}

TEST_F(DamagedMetafiles, WindowsRecordsThatBreakTheirLayoutAreLeftOut)
{
    const Case cases[] = {
        {"an object beyond the table", {Meta(META_SELECTOBJECT, Record().Put(WORD{0x7FFF}))}},
        {"a deletion beyond it", {Meta(META_DELETEOBJECT, Record().Put(WORD{0x7FFF}))}},
        // The system reads a bitmap here even when the blit has none.
        {"a stretched blit without a bitmap",
         {Meta(META_DIBSTRETCHBLT, Record().Put(DWORD{PATCOPY}, WORD{4}, WORD{4}, WORD{0}, WORD{0}, WORD{0},
                                                WORD{100}, WORD{100}, WORD{0}, WORD{0}))}},
        {"a polygon of points beyond the record", {Meta(META_POLYGON, Record().Put(WORD{0x7FFF}))}},
    };
    ExpectLeftOut(cases, PlaceableFile(), PlaceableWith);
}

TEST_F(DamagedMetafiles, BitmapsThatCountNoColoursAreConverted)
{
    // Both blits cover the flag: to the window's extent of 200 by 100, from all four pixels.
    const Record place =
        Record().Put(WORD{4}, WORD{4}, WORD{0}, WORD{0}, WORD{100}, WORD{200}, WORD{0}, WORD{0});
    ASSERT_OK(Load(PlaceableWith(
        {Meta(META_DIBSTRETCHBLT, Record().Put(DWORD{SRCCOPY}, place, GreenDib())),
         Meta(META_STRETCHDIB, Record().Put(DWORD{SRCCOPY}, WORD{DIB_RGB_COLORS}, place, GreenDib()))})));
    const std::vector<COLORREF> pixels = Drawn();
    EXPECT_EQ(std::ranges::count(pixels, kGreen), std::ssize(pixels));
}

// Drawing programs write the solid and dithered hatches for plain fills: they are sound, and drawn in the
// brush's colour.
TEST_F(DamagedMetafiles, TheSolidHatchesAreDrawn)
{
    // The formats' solid and dithered hatches of the brush's colour, which the headers do not name.
    constexpr ULONG kSolidHatch = 6;
    constexpr ULONG kDitheredHatch = 7;
    for (const ULONG hatch : {kSolidHatch, kDitheredHatch}) {
        SCOPED_TRACE(hatch);
        const Bytes brush =
            Emr(EMR_CREATEBRUSHINDIRECT, Record().Put(DWORD{1}, LOGBRUSH32{BS_HATCHED, kGreen, hatch}));
        ASSERT_OK(
            Load(EnhancedWith({brush, Emr(EMR_SELECTOBJECT, Record().Put(DWORD{1})),
                               Emr(EMR_SELECTOBJECT, Record().Put(DWORD{ENHMETA_STOCK_OBJECT | NULL_PEN})),
                               Emr(EMR_RECTANGLE, Record().Put(RECTL{-10, -10, 210, 110}))})));
        std::vector<COLORREF> pixels = Drawn();
        EXPECT_EQ(std::ranges::count(pixels, kGreen), std::ssize(pixels));

        const Bytes oldBrush =
            Meta(META_CREATEBRUSHINDIRECT, Record().Put(WORD{BS_HATCHED}, kGreen, WORD(hatch)));
        const Bytes nullPen = Meta(META_CREATEPENINDIRECT, Record().Put(WORD{PS_NULL}, POINTS{}, kBlack));
        ASSERT_OK(Load(PlaceableWith(
            {oldBrush, Meta(META_SELECTOBJECT, Record().Put(WORD{0})), nullPen,
             Meta(META_SELECTOBJECT, Record().Put(WORD{1})),
             Meta(META_RECTANGLE, Record().Put(SHORT{110}, SHORT{210}, SHORT{-10}, SHORT{-10}))})));
        pixels = Drawn();
        EXPECT_EQ(std::ranges::count(pixels, kGreen), std::ssize(pixels));
    }
}

// Metafiles record a transform set outright as a mode of its change, which the system's call does not take:
// it is drawn as the same transform set by its own record.
TEST_F(DamagedMetafiles, ATransformSetOutrightIsDrawn)
{
    constexpr XFORM kHalfAsWide = {0.5F, 0, 0, 1, 0, 0};
    const auto drawing = [](const Bytes& transform) {
        const Bytes brush =
            Emr(EMR_CREATEBRUSHINDIRECT, Record().Put(DWORD{1}, LOGBRUSH32{BS_SOLID, kGreen, 0}));
        return EnhancedWith({transform, brush, Emr(EMR_SELECTOBJECT, Record().Put(DWORD{1})),
                             Emr(EMR_SELECTOBJECT, Record().Put(DWORD{ENHMETA_STOCK_OBJECT | NULL_PEN})),
                             Emr(EMR_RECTANGLE, Record().Put(RECTL{-10, -10, 210, 110}))});
    };
    ASSERT_OK(Load(drawing(Emr(EMR_SETWORLDTRANSFORM, Record().Put(kHalfAsWide)))));
    const std::vector<COLORREF> set = Drawn();
    const auto green = std::ranges::count(set, kGreen);
    EXPECT_GT(green, 0);
    EXPECT_LT(green, std::ssize(set));

    constexpr DWORD kSetOutright = 4;
    ASSERT_OK(Load(drawing(Emr(EMR_MODIFYWORLDTRANSFORM, Record().Put(kHalfAsWide, kSetOutright)))));
    EXPECT_EQ(Drawn(), set);
}

} // namespace
} // namespace test
